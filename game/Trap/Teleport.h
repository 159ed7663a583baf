#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

class ArcMovement;
class Portal;

// A pair of portals. The player entering either one vanishes, the marker flies an arc to the
// other portal, and teleDuration + 0.1 s later the player comes out there. A one-time teleport
// closes both portals behind the trip and is spent; a reusable one re-arms 0.2 s after something
// leaves one of its portals once the flight is over.
class Teleport : public engine::Behaviour {
public:
    // The player comes out this long after the flight ends.
    static constexpr float REAPPEAR_AFTER_FLIGHT = 0.1f;
    // A reusable teleport is ready again this long after a leave.
    static constexpr float REARM_DELAY = 0.2f;

    engine::Ref<Portal> portal0;
    engine::Ref<Portal> portal1;
    float teleDuration = 2;
    bool isOneTimeUse = true;
    // Stops the player's body on entry; otherwise it comes out moving as it went in.
    bool isResetVelocity = true;
    engine::Ref<ArcMovement> arcMovement;
    // The entry portal of the current or last trip.
    int indexPortal = 0;
    // Where the player comes out: the exit portal's position, followed each frame.
    glm::vec3 teleportDestination{0.0f};
    // Raised by a portal the player enters: (portal index, the player's transform).
    engine::Event<int, engine::Transform*> onPortalTrigger;
    bool isTeleportReady = true;
    // A trip is in flight; nothing re-arms the teleport meanwhile.
    bool isOnteleDuration = false;

    // Starts a trip from portal `index` (0 or 1).
    void OnTeleport(int index, engine::Transform* playerTransform);
    // Refreshes teleportDestination from indexPortal; the argument is not read.
    void UpdateEndPoint(int index);
    // The portal at the other end from portal `index`; null for an index other than 0 or 1.
    Portal* OtherPortal(int index) const;

    // Load check: two different portals and the marker.
    bool CheckParts(std::string& error);

    void Start() override;
    void Update() override;
};

}  // namespace game
