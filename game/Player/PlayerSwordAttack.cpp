/*
 * Two paths meet in the `attacking` flag: Update turns the key into an animation trigger, and both
 * contact callbacks feed Hit, which ignores them while the flag is down. Awake and Start gather
 * what Update needs. Update also mirrors the sword every frame, whether or not a swing is running.
 */
#include "game/Player/PlayerSwordAttack.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/Animator.h"
#include "game/Camera/CameraShaker.h"
#include "game/Enemy/EnemyDamage.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerMovement.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(PlayerSwordAttack) {
    type.Field("animator", &PlayerSwordAttack::animator)
        .Field("attacking", &PlayerSwordAttack::attacking)
        .Field("sword", &PlayerSwordAttack::sword)
        .Method("SetAttacking", &PlayerSwordAttack::SetAttacking);
}

void PlayerSwordAttack::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    m_movement = GetComponent<PlayerMovement>();
    m_life = GetComponent<PlayerLife>();
}

void PlayerSwordAttack::Start() {
    m_input = world().FindSubsystem<engine::InputSystem>();
}

void PlayerSwordAttack::Update() {
    // The key itself, not an input action: the pad and the on-screen controls have no sword.
    if (m_input && m_input->devices().KeyPressed(engine::Key::K)) Attack();
    FaceSword();
}

void PlayerSwordAttack::Attack() {
    // A dead character is invisible; a swing would draw a sword in the air where it died.
    if (const PlayerLife* life = m_life.Get(); life && life->IsDying()) return;
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(attackAnim);
}

// Sets the sign of the x scale and keeps its size, so repeated calls cannot flip it back and
// forth: 0.8 becomes -0.8 when facing left and stays there next frame.
void PlayerSwordAttack::FaceSword() {
    engine::Transform* t = sword.Get();
    const PlayerMovement* movement = m_movement.Get();
    if (!t || !movement) return;
    glm::vec3 scale = t->localScale();
    const float x = movement->FacingLeft() ? -std::abs(scale.x) : std::abs(scale.x);
    // An exact comparison is enough, since only the sign can differ; the transform is written only
    // on a turn.
    if (x == scale.x) return;
    scale.x = x;
    t->SetLocalScale(scale);
}

void PlayerSwordAttack::OnCollisionEnter2D(const engine::Collision2D& collision) {
    Hit(collision.gameObject);
}

void PlayerSwordAttack::OnTriggerEnter2D(engine::Collider2D& other) {
    Hit(other.gameObject());
}

// The tag decides whether the camera shakes, the component whether anything dies: a tagged object
// without EnemyDamage only shakes it, and a world without a shaker still gets the kill.
void PlayerSwordAttack::Hit(engine::GameObject* other) {
    if (!attacking || !other || !other->CompareTag(Constants::TAG_ENEMY)) return;
    if (CameraShaker* shaker = CameraShaker::Instance(world()))
        shaker->ShakeCamera(HIT_SHAKE_INTENSITY, HIT_SHAKE_TIME);
    if (EnemyDamage* enemy = other->GetComponent<EnemyDamage>()) enemy->Die();
}

}  // namespace game
