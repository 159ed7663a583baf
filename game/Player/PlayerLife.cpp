#include "game/Player/PlayerLife.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/Audio/AudioManager.h"
#include "game/Camera/CameraShaker.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Manager/TransitionSceneManager.h"
#include "game/Manager/UserManager.h"
#include "game/Player/PlayerContext.h"
#include "game/Player/PlayerMovement.h"
#include "game/Player/PlayerTutorial.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(PlayerLife) {
    type.Field("rb", &PlayerLife::rb)
        .Field("boxCollider", &PlayerLife::boxCollider)
        .Field("playerMovement", &PlayerLife::playerMovement)
        .Field("dieEffect", &PlayerLife::dieEffect)
        .Field("currentGravity", &PlayerLife::currentGravity)
        .Method("Die", &PlayerLife::Die)
        .Method("Respawn", &PlayerLife::Respawn)
        .Method("UpdateGravity", &PlayerLife::UpdateGravity)
        .Method("GiveLife", &PlayerLife::GiveLife);
}

void PlayerLife::Awake() {
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (!boxCollider) boxCollider = GetComponent<engine::BoxCollider2D>();
    if (!playerMovement) playerMovement = GetComponent<PlayerMovement>();
}

void PlayerLife::OnEnable() {
    // The next death's PlayParticleEffect brings it back.
    if (engine::ParticleSystem* effect = dieEffect.Get()) effect->gameObject()->SetActive(false);
}

void PlayerLife::Die() {
    if (m_context && m_context->CheatModeEnabled()) {
        engine::Log::Info("cheat is enabling");
        return;
    }
    if (m_isDying) return;
    engine::Rigidbody2D* body = rb.Get();
    // Frozen at the finish, the level is over: a shot still in flight does not undo it.
    if (body && body->bodyType == engine::RigidbodyType2D::Static) return;
    engine::Log::Info("Die here");

    m_isDying = true;
    if (body) body->SetGravityScale(0);
    PlayerMovement* movement = playerMovement.Get();
    if (movement) movement->SetEnabled(false);
    if (engine::BoxCollider2D* collider = boxCollider.Get()) collider->SetEnabled(false);

    if (CameraShaker* shaker = CameraShaker::Instance(world())) {
        shaker->ShakeCamera(DEATH_SHAKE_INTENSITY, DEATH_SHAKE_TIME);
    }
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::characterDeath);
    if (movement) movement->PlayParticleEffect(dieEffect.Get());
    // With no gravity the body hangs where it died.
    if (body) body->SetVelocity({0.0f, 0.0f});

    if (UserManager* user = UserManager::Instance(world())) user->AddLives(-1);

    if (movement) {
        movement->SetCanMove(false);
        movement->SetCurrentCharacterAction(CharacterActionState::die);
    }

    // Tied to the player: a scene left during the second takes the restart with it.
    m_restart = engine::DelayedCall(world(), REPLAY_DELAY, [this] {
                    if (m_context) m_context->Replay();
                }).SetTarget(this);
}

void PlayerLife::CancelRestart() {
    m_restart.Kill();
}

void PlayerLife::Respawn() {
    // Back in play whatever took the character out: a teleport's trip cut short by the level load
    // leaves it hidden, and a hidden object can start no routine.
    gameObject()->SetActive(true);
    if (engine::BoxCollider2D* collider = boxCollider.Get()) collider->SetEnabled(true);

    PlayerMovement* movement = playerMovement.Get();
    if (movement) {
        if (engine::SpriteRenderer* sprite = movement->charSprite.Get()) {
            sprite->flipX = false;
            sprite->color = {1.0f, 1.0f, 1.0f, 1.0f};
        }
        movement->SetCurrentCharacterAction(CharacterActionState::idle);
        // A dash the death or the load cut short ends here rather than going on from the spawn.
        movement->isDashing = false;
        movement->dashTimer = 0;
        // Undoes the upside-down turn of a gravity flip.
        movement->transform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    if (LevelManagerNew* level = m_context ? m_context->level() : nullptr) {
        if (engine::Transform* spawn = level->PlayerSpawnTransform.Get())
            transform()->SetPosition(spawn->position());
    }
    // The character stands at the spawn point behind the curtain: a body still running from
    // before the load would otherwise slide on across the level while the movement is off.
    if (engine::Rigidbody2D* body = rb.Get()) body->SetVelocity({0.0f, 0.0f});

    m_isDying = false;
    if (movement) movement->SetEnabled(false);
    StopCoroutine(m_waitRoutine);
    m_waitRoutine = StartCoroutine(IEWaitForSceneLoad());

    if (currentGravity != 0) {
        if (engine::Rigidbody2D* body = rb.Get()) body->SetGravityScale(currentGravity);
    }

    if (PlayerTutorial* tutorial = ActiveTutorial()) {
        tutorial->ResetTutorial();
        engine::DelayedCall(world(), TUTORIAL_START_DELAY, [this] {
            if (PlayerTutorial* later = ActiveTutorial()) later->StartFirstStep();
        }).SetTarget(this);
    }
}

PlayerTutorial* PlayerLife::ActiveTutorial() const {
    PlayerTutorial* tutorial = m_context ? m_context->tutorial() : nullptr;
    return tutorial && tutorial->isShowing() ? tutorial : nullptr;
}

engine::Routine PlayerLife::IEWaitForSceneLoad() {
    for (TransitionSceneManager* t = TransitionSceneManager::Instance(world()); t && t->IsActivating();
         t = TransitionSceneManager::Instance(world())) {
        co_await engine::NextFrame();
    }
    // A death behind the curtain keeps the movement off until the next respawn.
    if (m_isDying) co_return;
    if (PlayerMovement* movement = playerMovement.Get()) movement->SetEnabled(true);
}

void PlayerLife::UpdateGravity() {
    if (engine::Rigidbody2D* body = rb.Get()) currentGravity = body->gravityScale;
}

void PlayerLife::GiveLife(int count) {
    if (UserManager* user = UserManager::Instance(world())) user->AddLives(count);
}

}  // namespace game
