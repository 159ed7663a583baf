/*
 * Kills a player who hits this part of a wall, reading the linked trap's enableDeadTouch at the
 * moment of contact, so the part follows whichever step is armed; without a linked trap the
 * contact does nothing.
 */
#include "game/Trap/ZuderPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collision2D.h"
#include "game/Objects/KillPlayer.h"
#include "game/Trap/WallTrap.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(ZuderPlatform) {
    type.Field("wallTrap", &ZuderPlatform::wallTrap);
}

void ZuderPlatform::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag(Constants::TAG_PLAYER)) return;
    WallTrap* trap = wallTrap.Get();
    if (!trap || !trap->enableDeadTouch) return;
    engine::Log::Info("collion enter");
    KillPlayer(collision.gameObject);
}

}  // namespace game
