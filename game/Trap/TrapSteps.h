#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/Trap/TriggerTrapWork.h"

namespace game {

// What the two multi-step traps (MoveTrap, WallTrap) share about their steps.

class TrapBase;

// A load check of the level data: each step's trigger area must spring `trap` (its customTrapBase,
// else its automatic choice), or entering it would never start the step.
bool StepAreasSpring(const TrapBase& trap, const std::vector<TriggerTrapWork>& steps, std::string& error);
// Switches the step's trigger area (its object) on or off.
void SetStepTriggerActive(const TriggerTrapWork& step, bool active);
// Only step 0's area on; the trap is deadly as step 0 says. The list must not be empty.
void ArmFirstStep(const std::vector<TriggerTrapWork>& steps, bool& enableDeadTouch);
// The velocity that covers from -> to (x and y) in `seconds`; zero for points less than 1e-5
// apart and for a move without time, which simply lands at its end.
glm::vec2 TravelVelocity(glm::vec3 from, glm::vec3 to, float seconds);

}  // namespace game
