#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Trap/SpringCue.h"

namespace engine {
class Collider2D;
}

namespace game {

class ArcMovement;
class Teleport;

// One end of a teleport: a trigger area that starts a trip when the player enters it while the
// teleport is ready, and lets a reusable teleport re-arm when something leaves it.
class Portal : public engine::Behaviour {
public:
    // How long a one-time portal takes to shrink away.
    static constexpr float SHRINK_TIME = 0.4f;

    // Looked up on this object on creation.
    engine::Ref<engine::Collider2D> collider2d;
    // The Teleport on the parent object when the level data names none.
    engine::Ref<Teleport> teleport;
    // The teleport's own marker when the level data names none.
    engine::Ref<ArcMovement> arcMovement;
    // 0 or 1; the teleport sets it.
    int portalIndex = 0;
    // When a trip leaves through this portal, and when the player comes out of it.
    SpringCue enterCue;
    SpringCue exitCue;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

private:
    void Enter(engine::Collider2D& other);
    // The flight time the routines wait: the marker's, or the teleport's without a marker.
    float FlightTime() const;
    // Reusable: once the flight is over, the marker goes home and the teleport may re-arm.
    engine::Routine IEReusableCleanUp();
    // One-time: the entry portal shrinks away at once, the exit portal once the player is out.
    engine::Routine IEOneTimeShrink();
};

}  // namespace game
