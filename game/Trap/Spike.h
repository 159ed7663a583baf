#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Trap/SpringCue.h"
#include "game/Trap/TrapBase.h"

namespace engine {
class Rigidbody2D;
class Transform;
}  // namespace engine

namespace game {

// A spike that slides to a target point when sprung, at a steady speed. It kills on every
// touch, resting or sliding.
class Spike : public TrapBase {
public:
    static constexpr float ARRIVAL_DISTANCE = 0.1f;

    // Kept with the level data; nothing reads it.
    engine::Ref<engine::Rigidbody2D> rigid;
    engine::Ref<engine::Transform> targetPosition;
    float speed = 2;
    bool isMoving = false;
    // When a slide starts.
    SpringCue springCue;

    void TouchToPlayer() override {}
    void SetupTrap() override {}
    // Each call starts a slide of its own toward where the target stands now.
    void OnPlayerTouchTrigger() override;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    engine::Routine IESlide();
};

}  // namespace game
