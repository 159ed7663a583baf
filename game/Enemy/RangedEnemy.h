#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/physics/Bounds2D.h"

namespace engine {
class Animator;
class BoxCollider2D;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class EnemyMovement;

// An enemy that watches a box in front of itself (below itself when aerial) for the player and
// shoots the projectiles of its own pool at it, at most once per attackCooldown; the first
// sighting shoots at once. While it sees the player its patrol, if it has one, stands still.
class RangedEnemy : public engine::Behaviour {
public:
    static constexpr const char* rangedAttackAnim = "RangedAttack";

    // Looked up on this object at creation when empty.
    engine::Ref<engine::Animator> animator;
    // Looked up on this object or its parents at creation when empty; may be absent.
    engine::Ref<EnemyMovement> enemyMovement;
    // The sight box lies below the enemy instead of in front of it.
    bool isAerial = false;
    float attackCooldown = 0;
    // Length of the sight box in collider widths (heights when aerial).
    float range = 0;
    engine::Ref<engine::Transform> bulletPoint;
    // The pool; each carries an EnemyProjectile.
    std::vector<engine::Ref<engine::GameObject>> bullets;
    // How far ahead the sight box is centred, as a fraction of range.
    float colliderDistance = 0;
    // The enemy's collider; its bounds size the sight box.
    engine::Ref<engine::BoxCollider2D> boxCollider;
    engine::LayerMask playerLayer;
    // Seconds since the last shot; infinity lets the first sighting shoot at once.
    float cooldownTimer = std::numeric_limits<float>::infinity();

    // The world box the enemy watches now; empty without a collider.
    engine::Bounds2D SightBox() const;
    // Whether anything on playerLayer overlaps the sight box; never once its collider is off.
    bool PlayerInSight() const;
    // Shoots the projectile FindBullet picks from bulletPoint.
    void RangedAttack();
    // The first projectile not in flight; 0 when all are, so the first is taken back. -1 when
    // the pool is empty.
    int FindBullet() const;

    // Missing pieces are load errors of the template: without a collider it sees nothing, without
    // a bullet point it shoots from its own position, an entry that is no projectile is skipped.
    bool CheckPieces(std::string& error);
    void Awake() override;
    void Update() override;
};

}  // namespace game
