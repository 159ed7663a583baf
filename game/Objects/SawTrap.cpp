/*
 * Registers the saw on top of Trap, whose contact handling it inherits unchanged.
 */
#include "game/Objects/SawTrap.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(SawTrap) {
    type.Base<Trap>();
}

}  // namespace game
