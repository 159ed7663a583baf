/*
 * Filters the touched object by null, then tag, then PlayerLife, and calls Die only when all three
 * pass.
 */
#include "game/Objects/KillPlayer.h"

#include "engine/core/GameObject.h"
#include "game/Player/PlayerLife.h"
#include "game/Utilities/Constants.h"

namespace game {

void KillPlayer(engine::GameObject* other) {
    if (!other || !other->CompareTag(Constants::TAG_PLAYER)) return;
    if (PlayerLife* life = other->GetComponent<PlayerLife>()) life->Die();
}

}  // namespace game
