/*
 * Moves a trap through its list of steps, one for each trigger. SetupTrap arms the first step,
 * OnPlayerTouchTrigger waits out the delay and calls StartStep, and IEMove carries the body to the
 * marker and then arms the next step or, with none left, clears enableDeadTouch. StartStep
 * advances triggerWorkIndex as soon as a move begins, so during the travel it already names the
 * following step.
 */
#include "game/Trap/MoveTrap.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tweens.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(MoveTrap) {
    type.Field("listTriggerTrapWork", &MoveTrap::listTriggerTrapWork)
        .Field("trapObjectRigidBody", &MoveTrap::trapObjectRigidBody)
        .Field("enableDeadTouch", &MoveTrap::enableDeadTouch)
        .Field("triggerWorkIndex", &MoveTrap::triggerWorkIndex)
        .Field("springCue", &MoveTrap::springCue)
        .Check(&MoveTrap::CheckSteps);
}

// Enabling the object again starts the chain over from step 0.
void MoveTrap::OnEnable() {
    SetupTrap();
}

void MoveTrap::SetupTrap() {
    if (listTriggerTrapWork.empty()) return;
    triggerWorkIndex = 0;
    ArmFirstStep();
}

void MoveTrap::OnPlayerTouchTrigger() {
    if (!HasStep(triggerWorkIndex)) return;
    const float delay = listTriggerTrapWork[static_cast<std::size_t>(triggerWorkIndex)].delayAfterTrigger;
    engine::DelayedCall(world(), delay, [this] { StartStep(); }).SetTarget(this);
}

void MoveTrap::StartStep() {
    if (!HasStep(triggerWorkIndex)) return;
    const TriggerTrapWork& step = listTriggerTrapWork[static_cast<std::size_t>(triggerWorkIndex)];
    engine::Rigidbody2D* body = trapObjectRigidBody.Get();
    engine::GameObject* marker = step.targetMoveTo.Get();
    if (body && marker) {
        // Position comes from the body but scale from this object, both read as the step starts,
        // so a move begins from wherever the trap is now.
        StartCoroutine(IEMove(body->transform()->position(), marker->transform()->position(),
                              transform()->localScale(), marker->transform()->localScale(), step.duration));
        springCue.Play(world());
    } else {
        engine::Log::Warning("MoveTrap {}: step {} needs the trap's body and the step's marker",
                             gameObject()->Path(), triggerWorkIndex);
    }
    // Moves on even when the step could not run. `step` was bound before this, so the next line
    // still switches off the area of the step just handled.
    ++triggerWorkIndex;
    SetStepTriggerActive(step, false);
}

engine::Routine MoveTrap::IEMove(glm::vec3 from, glm::vec3 to, glm::vec3 initialScale, glm::vec3 finalScale,
                                 float moveTime) {
    if (engine::Rigidbody2D* body = trapObjectRigidBody.Get()) {
        body->SetPosition(glm::vec2(from));
        body->SetVelocity(TravelVelocity(from, to, moveTime));
    }
    transform()->SetLocalScale(initialScale);
    float elapsed = 0;
    // Velocity carries the body while this loop only scales: halfway through the time, a scale
    // going from 1 to 3 is 2. A moveTime of 0 skips it and goes straight to the end state.
    while (elapsed < moveTime) {
        elapsed += world().time().deltaTime();
        transform()->SetLocalScale(
            glm::mix(initialScale, finalScale, std::clamp(elapsed / moveTime, 0.0f, 1.0f)));
        co_await engine::NextFrame();
    }
    if (engine::Rigidbody2D* body = trapObjectRigidBody.Get()) {
        // Stops the body before placing it on the marker, since the loop ends on a frame and the
        // travel may be slightly off.
        body->SetVelocity({0.0f, 0.0f});
        body->SetPosition(glm::vec2(to));
    }
    transform()->SetLocalScale(finalScale);

    if (!HasStep(triggerWorkIndex)) {
        enableDeadTouch = false;
        co_return;
    }
    // Captured by value, so the delayed call arms the step chosen here even if the index changes
    // before it runs.
    const int next = triggerWorkIndex;
    const float delay = listTriggerTrapWork[static_cast<std::size_t>(next)].delayAfterTrigger;
    engine::DelayedCall(world(), delay, [this, next] { ArmStep(next); }).SetTarget(this);
}

}  // namespace game
