/*
 * Binds the fields of a step record to the string names under which the registry knows them; the
 * strings have to match the level data that uses them.
 */
#include "game/Trap/TriggerTrapWork.h"

#include "engine/core/Registry.h"
#include "game/Trap/TriggerTrap.h"

namespace game {

TRICKSTEP_REGISTER_RECORD(TriggerTrapWork) {
    type.Field("targetMoveTo", &TriggerTrapWork::targetMoveTo)
        .Field("triggerTrap", &TriggerTrapWork::triggerTrap)
        .Field("duration", &TriggerTrapWork::duration)
        .Field("delayAfterTrigger", &TriggerTrapWork::delayAfterTrigger)
        .Field("isDeadTouch", &TriggerTrapWork::isDeadTouch)
        .Field("hideTrapAfterDone", &TriggerTrapWork::hideTrapAfterDone);
}

}  // namespace game
