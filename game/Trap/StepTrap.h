#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/Trap/SpringCue.h"
#include "game/Trap/TrapBase.h"
#include "game/Trap/TriggerTrapWork.h"

namespace game {

// What the two multi-step traps (MoveTrap, WallTrap) share: steps started each by its own
// trigger area, only the armed step's area on, and a touch that kills while the armed step is
// deadly.
class StepTrap : public TrapBase {
public:
    static constexpr float MIN_TRAVEL = 1e-5f;

    bool enableDeadTouch = false;
    // When a step sets off.
    SpringCue springCue;

    void TouchToPlayer() override {}
    // A load check of the level data: each step's area must spring this trap (its
    // customTrapBase, else its automatic choice), or entering it would never start the step.
    bool CheckSteps(std::string& error);

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

protected:
    virtual const std::vector<TriggerTrapWork>& steps() const = 0;
    bool HasStep(int index) const;
    // Only step 0's area on, and as deadly as step 0 says. The list must not be empty.
    void ArmFirstStep();
    // Switches the step's area on and makes the trap as deadly as the step says.
    void ArmStep(int index);
    static void SetStepTriggerActive(const TriggerTrapWork& step, bool active);
    // The velocity that covers from -> to (x and y) in `seconds`; zero for points less than
    // MIN_TRAVEL apart and for a move without time, which simply lands at its end.
    static glm::vec2 TravelVelocity(glm::vec3 from, glm::vec3 to, float seconds);
};

}  // namespace game
