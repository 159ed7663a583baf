/*
 * Lets an enemy watch a box and shoot from a fixed pool of projectiles. Each Update advances the
 * cooldown, tests the box from SightBox through PlayerInSight, fires through RangedAttack when
 * both allow it, and holds the patrol while the player is seen. Projectiles are reused rather than
 * created: FindBullet picks one by whether it is active.
 */
#include "game/Enemy/RangedEnemy.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Animator.h"
#include "game/Enemy/EnemyMovement.h"
#include "game/Enemy/EnemyProjectile.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(RangedEnemy) {
    type.Field("animator", &RangedEnemy::animator)
        .Field("enemyMovement", &RangedEnemy::enemyMovement)
        .Field("isAerial", &RangedEnemy::isAerial)
        .Field("attackCooldown", &RangedEnemy::attackCooldown)
        .Field("range", &RangedEnemy::range)
        .Field("bulletPoint", &RangedEnemy::bulletPoint)
        .Field("bullets", &RangedEnemy::bullets)
        .Field("colliderDistance", &RangedEnemy::colliderDistance)
        .Field("boxCollider", &RangedEnemy::boxCollider)
        .Field("playerLayer", &RangedEnemy::playerLayer)
        .Field("cooldownTimer", &RangedEnemy::cooldownTimer)
        .Method("RangedAttack", &RangedEnemy::RangedAttack)
        .Check(&RangedEnemy::CheckPieces);
}

namespace {

EnemyProjectile* ProjectileOf(const engine::Ref<engine::GameObject>& bullet) {
    engine::GameObject* object = bullet.Get();
    return object ? object->GetComponent<EnemyProjectile>() : nullptr;
}

}  // namespace

void RangedEnemy::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!enemyMovement) enemyMovement = gameObject()->GetComponentInParent<EnemyMovement>();
}

// Reports only the first problem, in the order collider, bullet point, pool entries. An empty pool
// passes, and RangedAttack then shoots nothing.
bool RangedEnemy::CheckPieces(std::string& error) {
    if (!boxCollider) {
        error = "RangedEnemy needs its boxCollider: without it the enemy sees nothing";
        return false;
    }
    if (!bulletPoint) {
        error = "RangedEnemy needs a bulletPoint: without it the enemy shoots from its own position";
        return false;
    }
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        if (!ProjectileOf(bullets[i])) {
            error = "bullets[" + std::to_string(i) + "] carries no EnemyProjectile and is never shot";
            return false;
        }
    }
    return true;
}

void RangedEnemy::Update() {
    // Adding to the initial infinity leaves it infinite, so any finite attackCooldown is already
    // met at the first sighting.
    cooldownTimer += world().time().deltaTime();
    // One sight test serves both steps: shooting moves only projectiles, which the box ignores.
    const bool inSight = PlayerInSight();
    if (inSight && cooldownTimer >= attackCooldown) {
        cooldownTimer = 0;
        if (engine::Animator* anim = animator.Get()) anim->SetTrigger(rangedAttackAnim);
        RangedAttack();
    }
    // Set every frame, so a patrol enabled or disabled elsewhere is overruled at the next Update.
    if (EnemyMovement* patrol = enemyMovement.Get()) patrol->SetEnabled(!inSight);
}

engine::Bounds2D RangedEnemy::SightBox() const {
    const engine::BoxCollider2D* collider = boxCollider.Get();
    if (!collider) return {};
    const engine::Bounds2D bounds = collider->bounds();
    const engine::Transform* t = transform();
    if (isAerial) {
        // Up is subtracted to put the box below; only its height grows with range, while the width
        // stays the collider's.
        const glm::vec2 up(t->up());
        return {bounds.center - up * range * t->localScale().y * colliderDistance,
                {bounds.size.x, bounds.size.y * range}};
    }
    const glm::vec2 right(t->right());
    // With a collider 1 wide, range 4, colliderDistance 0.5 and scale 1, the centre moves 2 along
    // right and the box is 4 wide, so it reaches from the collider's centre to 4 ahead. The sign
    // of localScale().x enters the offset, but the collider's width does not.
    return {bounds.center + right * range * t->localScale().x * colliderDistance,
            {bounds.size.x * range, bounds.size.y}};
}

bool RangedEnemy::PlayerInSight() const {
    // Its collider goes off when it dies: a corpse playing its death neither kills nor shoots.
    const engine::BoxCollider2D* collider = boxCollider.Get();
    if (!collider || !collider->enabled()) return false;
    const engine::Bounds2D box = SightBox();
    const glm::vec2 direction = isAerial ? glm::vec2(0, -1) : glm::vec2(-1, 0);
    // The cast distance is 0, so this is an overlap test at the box's place and the direction
    // moves nothing.
    return static_cast<bool>(
        world().physics().BoxCast(box.center, box.size, 0.0f, direction, 0.0f, playerLayer));
}

void RangedEnemy::RangedAttack() {
    // Reset here as well because RangedAttack is registered as a method and can be called without
    // Update. The cooldown restarts even when no projectile is found.
    cooldownTimer = 0;
    const int index = FindBullet();
    if (index < 0) return;
    EnemyProjectile* projectile = ProjectileOf(bullets[static_cast<std::size_t>(index)]);
    if (!projectile) return;
    const engine::Transform* from = bulletPoint ? bulletPoint.Get() : transform();
    // ActivateProjectile sets no position, so the projectile is placed first. Its rotation is left
    // alone, and that rotation aims the flight.
    projectile->transform()->SetPosition(from->position());
    projectile->ActivateProjectile();
}

int RangedEnemy::FindBullet() const {
    if (bullets.empty()) return -1;
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        const engine::GameObject* bullet = bullets[i].Get();
        // A projectile under an inactive parent also counts as free; empty references are passed
        // over.
        if (bullet && !bullet->activeInHierarchy()) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace game
