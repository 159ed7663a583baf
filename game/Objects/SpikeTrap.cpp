/*
 * Passes whatever begins touching the spikes to KillPlayer, which does the null and tag checks
 * itself.
 */
#include "game/Objects/SpikeTrap.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collision2D.h"
#include "game/Objects/KillPlayer.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(SpikeTrap) {}

void SpikeTrap::OnCollisionEnter2D(const engine::Collision2D& collision) {
    KillPlayer(collision.gameObject);
}

}  // namespace game
