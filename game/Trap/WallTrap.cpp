/*
 * Moves a wall through a list of steps, one for each entry into the armed area. OnEnable arms step
 * 0; OnPlayerTouchTrigger starts IEMove, advances triggerIndex and switches the used area off;
 * IEMove arms the following step on arrival. Until then enableDeadTouch keeps the value of the
 * step under way, so a deadly wall stays deadly while it moves.
 */
#include "game/Trap/WallTrap.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(WallTrap) {
    type.Field("listTriggerObstacles", &WallTrap::listTriggerObstacles)
        .Field("zuderObject", &WallTrap::zuderObject)
        .Field("rb", &WallTrap::rb)
        .Field("enableDeadTouch", &WallTrap::enableDeadTouch)
        .Field("triggerIndex", &WallTrap::triggerIndex)
        .Field("springCue", &WallTrap::springCue)
        .Check(&WallTrap::CheckSteps);
}

void WallTrap::OnEnable() {
    // A wall trap without steps has nothing to arm; the level data is expected to give one.
    if (listTriggerObstacles.empty()) {
        engine::Log::Warning("WallTrap {}: no steps", gameObject()->Path());
        return;
    }
    // Enabling the trap again starts the list over from step 0, wherever the wall stands.
    triggerIndex = 0;
    ArmFirstStep();
}

void WallTrap::SetupTrap() {
    throw std::logic_error("WallTrap.SetupTrap is not implemented");
}

void WallTrap::OnPlayerTouchTrigger() {
    if (!HasStep(triggerIndex)) return;
    const TriggerTrapWork& step = listTriggerObstacles[static_cast<std::size_t>(triggerIndex)];
    engine::GameObject* wall = zuderObject.Get();
    engine::GameObject* marker = step.targetMoveTo.Get();
    if (wall && marker) {
        StartCoroutine(IEMove(wall->transform()->position(), marker->transform()->position(), step.duration));
        springCue.Play(world());
    } else {
        engine::Log::Warning("WallTrap {}: step {} needs the wall and the step's marker",
                             gameObject()->Path(), triggerIndex);
    }
    // Advanced now so that IEMove finds the next step when it ends: with two steps, the first move
    // ends at index 1 and arms it, the second ends at index 2, which HasStep refuses, and the wall
    // stops being deadly.
    ++triggerIndex;
    SetStepTriggerActive(step, false);
    if (wall) {
        const glm::vec3 at = wall->transform()->position();
        engine::Log::Info("({:.2f}, {:.2f}, {:.2f})", at.x, at.y, at.z);
    }
}

engine::Routine WallTrap::IEMove(glm::vec3 from, glm::vec3 to, float duration) {
    if (engine::Rigidbody2D* body = rb.Get()) {
        body->SetPosition(glm::vec2(from));
        body->SetVelocity(TravelVelocity(from, to, duration));
    }
    co_await engine::WaitForSeconds(duration);
    if (engine::Rigidbody2D* body = rb.Get()) {
        body->SetVelocity({0.0f, 0.0f});
        // Snapping to the end removes any drift from the timed motion, and with a duration of 0,
        // where the velocity is zero, it makes the whole jump.
        body->SetPosition(glm::vec2(to));
    }
    if (HasStep(triggerIndex)) {
        ArmStep(triggerIndex);
    } else {
        enableDeadTouch = false;
    }
}

}  // namespace game
