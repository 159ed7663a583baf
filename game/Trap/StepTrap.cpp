/*
 * Arms the steps that a subclass supplies through steps(), and holds the load check, deadly touch
 * and velocity sum that go with them. ArmStep copies the step's isDeadTouch into enableDeadTouch,
 * and OnCollisionEnter2D reads that flag at each contact, so arming a step also decides whether a
 * touch kills.
 */
#include "game/Trap/StepTrap.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "game/Objects/KillPlayer.h"
#include "game/Trap/TriggerTrap.h"

namespace game {

bool StepTrap::CheckSteps(std::string& error) {
    const std::vector<TriggerTrapWork>& list = steps();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TriggerTrap* area = list[i].triggerTrap.Get();
        if (!area) continue;
        // Repeats the choice made by TriggerTrap's Awake and Start, so the two have to change
        // together. A step without an area was passed over above.
        const engine::GameObject* owner =
            area->triggerToParent ? area->gameObject()->parent() : area->gameObject();
        const TrapBase* springs = area->customTrapBase ? area->customTrapBase.Get()
                                  : owner              ? owner->GetComponent<TrapBase>()
                                                       : nullptr;
        if (springs == this) continue;
        error = "step " + std::to_string(i) + ": the trigger area " + area->gameObject()->Path() +
                " does not spring this trap (set its customTrapBase)";
        return false;
    }
    return true;
}

void StepTrap::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (enableDeadTouch) KillPlayer(collision.gameObject);
}

bool StepTrap::HasStep(int index) const {
    return index >= 0 && index < static_cast<int>(steps().size());
}

void StepTrap::ArmFirstStep() {
    // Switching off comes first, so an area that step 0 shares with a later step still ends up on.
    for (const TriggerTrapWork& step : steps()) SetStepTriggerActive(step, false);
    ArmStep(0);
}

void StepTrap::ArmStep(int index) {
    if (!HasStep(index)) return;
    const TriggerTrapWork& step = steps()[static_cast<std::size_t>(index)];
    SetStepTriggerActive(step, true);
    enableDeadTouch = step.isDeadTouch;
}

void StepTrap::SetStepTriggerActive(const TriggerTrapWork& step, bool active) {
    if (TriggerTrap* trigger = step.triggerTrap.Get()) trigger->gameObject()->SetActive(active);
}

glm::vec2 StepTrap::TravelVelocity(glm::vec3 from, glm::vec3 to, float seconds) {
    const glm::vec2 travel = glm::vec2(to) - glm::vec2(from);
    const float distance = glm::length(travel);
    if (distance < MIN_TRAVEL || seconds <= 0) return {0.0f, 0.0f};
    // From (0, 0) to (3, 4) in 2 s the distance is 5, the direction (0.6, 0.8) and the speed 2.5,
    // giving (1.5, 2).
    return travel / distance * (distance / seconds);
}

}  // namespace game
