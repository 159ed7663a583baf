/*
 * Registers the flame's two references on top of what Trap registers; its contact handling is
 * inherited from Trap.
 */
#include "game/Objects/FireTrap.h"

#include "engine/core/Registry.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(FireTrap) {
    type.Base<Trap>().Field("animator", &FireTrap::animator).Field("spriteRend", &FireTrap::spriteRend);
}

}  // namespace game
