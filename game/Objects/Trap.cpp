/*
 * Checks the trap's own tag at the start of each contact, then leaves the test of the other object
 * to KillPlayer.
 */
#include "game/Objects/Trap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collision2D.h"
#include "game/Objects/KillPlayer.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Trap) {}

void Trap::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!gameObject()->CompareTag(Constants::TAG_TRAP)) return;
    KillPlayer(collision.gameObject);
}

}  // namespace game
