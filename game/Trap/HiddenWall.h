#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Trap/SpringCue.h"

namespace engine {
class PlatformEffector2D;
class Rigidbody2D;
class Tilemap;
class Transform;
}  // namespace engine

namespace game {

// An invisible wall that shows itself when something strikes it from one side: it turns opaque,
// bounces like a struck block, becomes solid from every side and, as a spiked wall, then grows
// deadly spikes. It never hides again.
//
// While hidden the wall sits on a layer the player neither stands on nor grabs (else an
// invisible wall it passes through would give it a jump); it takes `revealedLayer` when it shows.
//
// The side is fixed by the `direction` marker, which must sit exactly 1 unit from the wall's
// origin along the contact normal that springs it (the normal points from the striker into the
// wall, so the marker sits on the far side from the striker).
class HiddenWall : public engine::Behaviour {
public:
    static constexpr float REST_BEFORE_SPIKES = 0.05f;
    static constexpr float NORMAL_TOLERANCE_SQUARED = 1e-10f;

    float bounceHeight = 2;
    float duration = 0.2f;
    engine::Ref<engine::Tilemap> tilemap;
    engine::Ref<engine::Tilemap> spike;
    engine::Ref<engine::PlatformEffector2D> platformEffector2D;
    engine::Ref<engine::Rigidbody2D> rigidbody2d;
    engine::Ref<engine::Transform> direction;
    bool isSpikeWall = false;
    float timeToEmerge = 0.1f;
    bool isTriggered = false;
    glm::vec3 incomingDirection{0.0f};
    // The layer the wall takes when it shows itself; empty keeps its own.
    std::string revealedLayer;
    // When the wall shows itself, and when its spikes come out.
    SpringCue springCue;
    SpringCue spikeCue;

    bool CheckRevealedLayer(std::string& error);

    void Start() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    void Reveal();
    engine::Routine IEBounce();
};

}  // namespace game
