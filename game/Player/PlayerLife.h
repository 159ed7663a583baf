#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class BoxCollider2D;
class ParticleSystem;
class Rigidbody2D;
}  // namespace engine

namespace game {

class PlayerContext;
class PlayerMovement;
class PlayerTutorial;

// Kills the player's character (every hazard calls Die), takes one life per death and hands the
// restart to the level loop one second later; Respawn puts the character back at the level's
// spawn point after each level load, still until the transition curtain is gone.
class PlayerLife : public engine::Behaviour {
public:
    static constexpr float REPLAY_DELAY = 1.0f;
    static constexpr float DEATH_SHAKE_INTENSITY = 10.0f;
    static constexpr float DEATH_SHAKE_TIME = 0.5f;
    static constexpr float TUTORIAL_START_DELAY = 1.0f;

    // Looked up on the same object on creation when empty.
    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<engine::BoxCollider2D> boxCollider;
    engine::Ref<PlayerMovement> playerMovement;
    // The death burst (template data).
    engine::Ref<engine::ParticleSystem> dieEffect;
    // The gravity scale the level gave last; 0 until one did.
    float currentGravity = 0;

    // The level and scene it plays in (PlayerController hands it on at every spawn): the spawn
    // point, the restart, the cheat panel's god mode and the tutorial.
    void SetContext(std::shared_ptr<PlayerContext> context) { m_context = std::move(context); }

    bool IsDying() const { return m_isDying; }
    void SetIsDying(bool dying) { m_isDying = dying; }

    // Repeated calls while dying, and every call in god mode, are ignored.
    void Die();
    // Drops the restart a death is waiting to ask for: a level change made meanwhile (the pause
    // menu's restart, the skip, a level chosen) takes its place.
    void CancelRestart();
    void Respawn();
    // currentGravity = the body's gravity scale now.
    void UpdateGravity();
    void GiveLife(int count);

    void Awake() override;
    void OnEnable() override;

private:
    // Gives the movement back once the transition curtain is gone.
    engine::Routine IEWaitForSceneLoad();
    // The tutorial when it exists and its object is active.
    PlayerTutorial* ActiveTutorial() const;

    std::shared_ptr<PlayerContext> m_context;
    bool m_isDying = false;
    engine::Coroutine m_waitRoutine;
    engine::Tween m_restart;
};

}  // namespace game
