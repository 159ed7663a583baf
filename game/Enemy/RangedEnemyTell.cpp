/*
 * Shows the player a ranged enemy's sight box and reload time. Start fits the marker over the box
 * once, and LateUpdate passes the remaining cooldown to the animator each frame.
 */
#include "game/Enemy/RangedEnemyTell.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "game/Enemy/RangedEnemy.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(RangedEnemyTell) {
    type.Field("enemy", &RangedEnemyTell::enemy)
        .Field("animator", &RangedEnemyTell::animator)
        .Field("sight", &RangedEnemyTell::sight);
}

void RangedEnemyTell::Awake() {
    if (!enemy) enemy = GetComponent<RangedEnemy>();
}

void RangedEnemyTell::Start() {
    // Done in Start because RangedEnemy may fill its own animator only in Awake.
    if (!animator && enemy) animator = enemy->animator;
    engine::Transform* marker = sight.Get();
    const engine::Transform* parent = marker ? marker->parent() : nullptr;
    if (!enemy || !parent) return;
    const engine::Bounds2D box = enemy->SightBox();
    const glm::vec3 parentScale = glm::abs(parent->lossyScale());
    marker->SetLocalPosition(parent->InverseTransformPoint(glm::vec3(box.center, marker->position().z)));
    // Dividing by the parent's scale cancels it: a box 4 wide under a parent scaled 2 needs local
    // 2. A zero scale gives size 0 instead of a division by zero.
    marker->SetLocalScale({parentScale.x > 0 ? box.size.x / parentScale.x : 0.0f,
                           parentScale.y > 0 ? box.size.y / parentScale.y : 0.0f, 1.0f});
}

void RangedEnemyTell::LateUpdate() {
    const RangedEnemy* watcher = enemy.Get();
    engine::Animator* anim = animator.Get();
    if (!watcher || !anim) return;
    // The clamp also turns the initial infinite timer into 0, meaning ready.
    anim->SetFloat(reloadParameter, std::max(0.0f, watcher->attackCooldown - watcher->cooldownTimer));
}

}  // namespace game
