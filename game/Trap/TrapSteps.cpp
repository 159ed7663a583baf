/*
 * Offers the step check, area switching, arming and velocity sum as free functions that keep no
 * state: the caller passes in its own step list and, for arming, its own deadly flag.
 */
#include "game/Trap/TrapSteps.h"

#include "engine/core/GameObject.h"
#include "game/Trap/TrapBase.h"
#include "game/Trap/TriggerTrap.h"

namespace game {

namespace {
// Shorter distances count as no travel, which keeps TravelVelocity from dividing by zero or nearly
// zero.
constexpr float MIN_TRAVEL = 1e-5f;
}

bool StepAreasSpring(const TrapBase& trap, const std::vector<TriggerTrapWork>& steps, std::string& error) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TriggerTrap* area = steps[i].triggerTrap.Get();
        // A step without an area cannot spring a wrong trap, so it passes.
        if (!area) continue;
        const engine::GameObject* owner =
            area->triggerToParent ? area->gameObject()->parent() : area->gameObject();
        const TrapBase* springs = area->customTrapBase ? area->customTrapBase.Get()
                                  : owner              ? owner->GetComponent<TrapBase>()
                                                       : nullptr;
        if (springs == &trap) continue;
        error = "step " + std::to_string(i) + ": the trigger area " + area->gameObject()->Path() +
                " does not spring this trap (set its customTrapBase)";
        return false;
    }
    return true;
}

void SetStepTriggerActive(const TriggerTrapWork& step, bool active) {
    if (TriggerTrap* trigger = step.triggerTrap.Get()) trigger->gameObject()->SetActive(active);
}

void ArmFirstStep(const std::vector<TriggerTrapWork>& steps, bool& enableDeadTouch) {
    // Clearing every area before switching on the first leaves exactly one on, even when the list
    // was left with several active.
    for (const TriggerTrapWork& step : steps) SetStepTriggerActive(step, false);
    SetStepTriggerActive(steps.front(), true);
    enableDeadTouch = steps.front().isDeadTouch;
}

glm::vec2 TravelVelocity(glm::vec3 from, glm::vec3 to, float seconds) {
    const glm::vec2 travel = glm::vec2(to) - glm::vec2(from);
    const float distance = glm::length(travel);
    if (distance < MIN_TRAVEL || seconds <= 0) return {0.0f, 0.0f};
    // Ten units along x in 4 s gives direction (1, 0) times 2.5, so (2.5, 0).
    return travel / distance * (distance / seconds);
}

}  // namespace game
