/*
 * Ends the level when the living player enters the trigger. The handler first rules out other
 * objects, a second finish and a dying player, then plays the effects, freezes the player, parents
 * it to the finish and asks PlaySceneManager to complete the level. The placement is repeated once
 * after REPLACE_DELAY.
 */
#include "game/Objects/Finish.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "game/Audio/AudioManager.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Objects/CheckpointManager.h"
#include "game/Player/PlayerController.h"
#include "game/Player/PlayerLife.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Finish) {
    type.Field("animator", &Finish::animator)
        .Field("confetti", &Finish::confetti)
        .Field("levelCompleted", &Finish::levelCompleted)
        .Field("checkpointManager", &Finish::checkpointManager)
        .Method("CompleteLevel", &Finish::CompleteLevel);
}

void Finish::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!checkpointManager) checkpointManager = world().FindObjectOfType<CheckpointManager>();
}

void Finish::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject* object = other.gameObject();
    if (object->name != "Player" || levelCompleted) return;
    PlayerController* controller = object->GetComponent<PlayerController>();
    if (!controller) {
        engine::Log::Info("cant get player controller");
        return;
    }
    // The early returns leave levelCompleted false, so a later entry can still finish the level.
    if (PlayerLife* life = controller->playerLife.Get(); life && life->IsDying()) return;

    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(onCompleteAnim);
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::levelFinish);
    if (engine::GameObject* effect = confetti.Get()) effect->SetActive(false);
    controller->SetActiveRigidBody(false);

    // Held as a Ref and not a raw pointer, because the player object may be gone when the delayed
    // call runs.
    engine::Ref<engine::Transform> player(object->transform());
    engine::DelayedCall(world(), REPLACE_DELAY, [this, player] {
        // Only while it still stands here: a level change in between has taken it back.
        if (engine::Transform* t = player.Get(); t && t->parent() == transform()) PlacePlayer(*t);
    }).SetTarget(this);
    PlacePlayer(*object->transform());

    // Set before CompleteLevel, so a trigger arriving during that call is already turned away.
    levelCompleted = true;
    CompleteLevel();
}

void Finish::PlacePlayer(engine::Transform& player) {
    // Parent first: the position that follows is local, so it means 0.4 above the finish's origin
    // only once the finish is the parent.
    player.SetParent(transform(), true);
    player.SetLocalPosition(PLAYER_LOCAL_POSITION);
}

void Finish::CompleteLevel() {
    if (PlaySceneManager* loop = PlaySceneManager::Instance(world())) loop->CompleteCurrentLevel();
}

}  // namespace game
