#include "game/Objects/DeathZone.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "game/Player/PlayerLife.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(DeathZone) {}

void DeathZone::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject* object = other.gameObject();
    if (!object->CompareTag(Constants::TAG_PLAYER)) return;
    if (PlayerLife* life = object->GetComponent<PlayerLife>()) life->Die();
}

}  // namespace game
