#pragma once

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class TriggerTrap;

// One step of a multi-step trap: the area that starts it and where the piece goes.
struct TriggerTrapWork {
    // Its world position (and for a MoveTrap its local scale) is where the step ends.
    engine::Ref<engine::GameObject> targetMoveTo;
    engine::Ref<TriggerTrap> triggerTrap;
    float duration = 0;
    // MoveTrap only: the wait between the trigger and the move, and between the arrival of the
    // step before and the arming of this one.
    float delayAfterTrigger = 0;
    // Touching the trap kills while this step is armed.
    bool isDeadTouch = false;
    // Kept with the level data; nothing reads it.
    bool hideTrapAfterDone = false;
};

}  // namespace game
