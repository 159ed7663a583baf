/*
 * Reacts to the player entering a checkpoint's trigger: the checkpoint hands its own transform to
 * the CheckpointManager, which finds it in its list and stores the index, then sound, animation
 * and collider follow. Each of these steps is skipped on its own when its object is not there.
 */
#include "game/Objects/Checkpoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "game/Audio/AudioManager.h"
#include "game/Objects/CheckpointManager.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Checkpoint) {
    type.Field("animator", &Checkpoint::animator)
        .Field("checkpointCollider", &Checkpoint::checkpointCollider);
}

void Checkpoint::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!checkpointCollider) checkpointCollider = GetComponent<engine::Collider2D>();
}

void Checkpoint::OnTriggerEnter2D(engine::Collider2D& other) {
    // The player is recognised by object name, not by tag, so renaming that object stops
    // checkpoints from firing.
    if (other.gameObject()->name != "Player") return;
    if (CheckpointManager* manager = gameObject()->GetComponentInParent<CheckpointManager>()) {
        manager->SetLatestCheckpoint(transform());
    }
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::checkpointPass);
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(onCompleteAnim);
    if (engine::Collider2D* collider = checkpointCollider.Get()) collider->SetEnabled(false);
}

}  // namespace game
