/*
 * Reparents the player on entering and leaving the trigger. Both handlers apply the same tag test,
 * so other objects keep their parent, and both pass true to SetParent so the player does not jump
 * when its parent changes.
 */
#include "game/Objects/StickyPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(StickyPlatform) {}

void StickyPlatform::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(Constants::TAG_PLAYER)) return;
    other.transform()->SetParent(transform(), true);
}

void StickyPlatform::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(Constants::TAG_PLAYER)) return;
    other.transform()->SetParent(nullptr, true);
}

}  // namespace game
