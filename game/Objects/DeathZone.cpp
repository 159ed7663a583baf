/*
 * Passes the object of each collider entering the trigger to KillPlayer, without filtering it
 * here.
 */
#include "game/Objects/DeathZone.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "game/Objects/KillPlayer.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(DeathZone) {}

void DeathZone::OnTriggerEnter2D(engine::Collider2D& other) {
    KillPlayer(other.gameObject());
}

}  // namespace game
