#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider2D;
class Transform;
struct Collision2D;
}  // namespace engine

namespace game {

// An enemy's body. A player touching it dies, unless the player comes down on it from above:
// then the enemy dies and the player bounces off at diePulse. The sword kills it through Die.
class EnemyDamage : public engine::Behaviour {
public:
    static constexpr const char* dieAnim = "Die";
    // How far below the player (as the cosine from straight down) the enemy must lie for a stomp.
    static constexpr float STOMP_DOT = 0.25f;
    static constexpr float STOMP_SHAKE_INTENSITY = 5.0f;
    static constexpr float STOMP_SHAKE_TIME = 0.25f;
    static constexpr float DESTROY_DELAY = 1.25f;

    // Looked up on this object at creation when empty.
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Collider2D> enemyCollider;
    // The vertical speed a stomping player bounces off with (level data).
    float diePulse = 0;

    // The sound, the "Die" animation, the collider off (the corpse neither blocks nor kills) and
    // the object gone 1.25 s later.
    void Die();

    // Whether `other` lies from `main` within the stomp cone around `testDirection`: the unit
    // vector between the two pivots dotted with it exceeds STOMP_DOT. Coinciding pivots are none.
    static bool DotTest(const engine::Transform& main, const engine::Transform& other,
                        glm::vec2 testDirection);

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
