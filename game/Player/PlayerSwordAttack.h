#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider2D;
class GameObject;
class InputSystem;
class Transform;
struct Collision2D;
}  // namespace engine

namespace game {

class PlayerLife;
class PlayerMovement;

// The character's sword: the K key plays the "attack" animation, and while the swing is live
// (`attacking`, raised and lowered by that animation) any enemy a contact begins with dies.
class PlayerSwordAttack : public engine::Behaviour {
public:
    static constexpr const char* attackAnim = "attack";
    static constexpr float HIT_SHAKE_INTENSITY = 3.0f;
    static constexpr float HIT_SHAKE_TIME = 0.35f;

    // Looked up on this object at creation when empty.
    engine::Ref<engine::Animator> animator;
    // The live part of the swing; only the animation changes it.
    bool attacking = false;
    // The sword's drawing and hit box, mirrored to the side the character faces (the character
    // faces by its sprite's mirror flag, which a child does not follow).
    engine::Ref<engine::Transform> sword;

    // The animation's call curve: above one half while the swing can kill.
    void SetAttacking(float live) { attacking = live > 0.5f; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    void Attack();
    void Hit(engine::GameObject* other);
    void FaceSword();

    engine::InputSystem* m_input = nullptr;
    engine::Ref<PlayerMovement> m_movement;
    engine::Ref<PlayerLife> m_life;
};

}  // namespace game
