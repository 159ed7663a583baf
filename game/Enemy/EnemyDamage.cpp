/*
 * Decides who dies when the player and an enemy collide. OnCollisionEnter2D ignores everything not
 * tagged as the player, then asks DotTest whether the enemy lies below: if not, the player dies;
 * if so, the camera shakes, the player is bounced and Die starts the enemy's end.
 */
#include "game/Enemy/EnemyDamage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "game/Audio/AudioManager.h"
#include "game/Camera/CameraShaker.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerMovement.h"
#include "game/Utilities/Constants.h"

namespace game {

namespace {
constexpr float MIN_PIVOT_DISTANCE = 0.00001f;
constexpr glm::vec2 DOWN{0.0f, -1.0f};
}  // namespace

TRICKSTEP_REGISTER_COMPONENT(EnemyDamage) {
    type.Field("animator", &EnemyDamage::animator)
        .Field("enemyCollider", &EnemyDamage::enemyCollider)
        .Field("diePulse", &EnemyDamage::diePulse)
        .Method("Die", &EnemyDamage::Die);
}

void EnemyDamage::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!enemyCollider) enemyCollider = GetComponent<engine::Collider2D>();
}

bool EnemyDamage::DotTest(const engine::Transform& main, const engine::Transform& other,
                          glm::vec2 testDirection) {
    // The vector runs from main to other, so the caller passes the player as main and the enemy as
    // other; swapped arguments would turn stomps into deaths.
    const glm::vec2 d = glm::vec2(other.position()) - glm::vec2(main.position());
    const float length = glm::length(d);
    if (length <= MIN_PIVOT_DISTANCE) return false;
    // An enemy 1 aside and 1 below gives about 0.71, a stomp; 1 aside and 0.2 below gives about
    // 0.20, which fails.
    return glm::dot(d / length, testDirection) > STOMP_DOT;
}

void EnemyDamage::OnCollisionEnter2D(const engine::Collision2D& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag(Constants::TAG_PLAYER)) return;
    if (!DotTest(*other->transform(), *transform(), DOWN)) {
        if (PlayerLife* life = other->GetComponent<PlayerLife>()) life->Die();
        return;
    }
    if (CameraShaker* shaker = CameraShaker::Instance(world()))
        shaker->ShakeCamera(STOMP_SHAKE_INTENSITY, STOMP_SHAKE_TIME);
    if (PlayerMovement* movement = other->GetComponent<PlayerMovement>()) movement->AddJumpForce(diePulse);
    Die();
}

void EnemyDamage::Die() {
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::enemyHit);
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(dieAnim);
    // RangedEnemy::PlayerInSight treats a disabled collider as blind, so an enemy sharing this
    // collider also stops shooting.
    if (engine::Collider2D* collider = enemyCollider.Get()) collider->SetEnabled(false);
    engine::GameObject* self = gameObject();
    engine::DelayedCall(world(), DESTROY_DELAY, [self] { engine::Destroy(self); }).SetTarget(this);
}

}  // namespace game
