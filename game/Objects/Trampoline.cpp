/*
 * Answers the start of a player contact with an animation trigger, a sound and one impulse. The
 * registered check and each bounce both go through TrampolineImpulseDirection, so they agree on
 * which directions are valid.
 */
#include "game/Objects/Trampoline.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "game/Audio/AudioManager.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Trampoline) {
    type.Field("animator", &Trampoline::animator)
        .Field("jumpForce", &Trampoline::jumpForce)
        .Field("jumpDirection", &Trampoline::jumpDirection)
        .Check(&Trampoline::CheckDirection);
}

void Trampoline::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

bool Trampoline::CheckDirection(std::string& error) {
    if (TrampolineImpulseDirection(jumpDirection)) return true;
    error = "jumpDirection " + std::to_string(static_cast<int>(jumpDirection)) +
            " is none of up, down, right, left (0..3)";
    return false;
}

void Trampoline::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag(Constants::TAG_PLAYER)) return;
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(activatedAnim);
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::trampoline);
    // Looked up after the trigger and the sound, so a bounce with a bad direction is still seen
    // and heard but gives no impulse.
    const std::optional<glm::vec2> direction = TrampolineImpulseDirection(jumpDirection);
    if (!direction) {
        engine::Log::Warning(IMPOSSIBLE_DIRECTION_MSG);
        return;
    }
    if (engine::Rigidbody2D* body = collision.rigidbody) {
        // With the defaults this is 20 * (0, 1) = (0, 20); a negative jumpForce would throw the
        // opposite way.
        body->AddForce(jumpForce * *direction, engine::ForceMode2D::Impulse);
    }
}

}  // namespace game
