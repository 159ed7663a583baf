#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace game {

class RangedEnemy;

// What a ranged enemy lets the player read: where it looks (a marker laid over its sight box)
// and when it can shoot again (the animator's "Reload", the seconds left of its cooldown, which
// the enemy's controller turns into a wind-up before the shot). It changes nothing of the enemy.
class RangedEnemyTell : public engine::Behaviour {
public:
    static constexpr const char* reloadParameter = "Reload";

    // Looked up on this object at creation when empty.
    engine::Ref<RangedEnemy> enemy;
    // The enemy's animator when empty.
    engine::Ref<engine::Animator> animator;
    // A child of the enemy drawn one unit square; it is stretched over the sight box and then
    // follows the enemy's moves and turns as a child does.
    engine::Ref<engine::Transform> sight;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
};

}  // namespace game
