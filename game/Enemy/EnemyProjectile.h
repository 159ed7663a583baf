#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Objects/MovementDirection.h"

namespace engine {
class Animator;
class BoxCollider2D;
class Collider2D;
}  // namespace engine

namespace game {

// One pooled enemy projectile. Activated at the shooter's bullet point, it flies straight along
// its own axes until it touches anything (it kills the player, then explodes where it hit) or its
// life time runs out; deactivating it returns it to the shooter's pool.
class EnemyProjectile : public engine::Behaviour {
public:
    static constexpr const char* explodeAnim = "Explode";

    // Looked up on this object at creation when empty; a projectile without an animator simply
    // stops where it hit.
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::BoxCollider2D> coll;
    // none, left and right fly along the local x axis, up and down along the local y axis; the
    // flight always goes toward the positive axis, so the projectile's rotation aims it.
    MovementDirection projectileDir = MovementDirection::left;
    float speed = 0;
    // Seconds of flight before it goes back to the pool.
    float resetTime = 0;
    float lifetime = 0;
    bool hit = false;

    // Launches it from where it stands.
    void ActivateProjectile();
    // Back to the pool; the explosion's clip calls it at its end.
    void Deactivate();

    // A direction outside the five is a load error of the template (it loads and does not move).
    bool CheckDirection(std::string& error);
    void Awake() override;
    // Flies by the physics step, so its body is drawn interpolated between steps.
    void FixedUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    void Move();
};

}  // namespace game
