/*
 * Plays a trap's sound and particle burst together, skipping either half on its own when the sound
 * is None, the audio manager is absent or the effect is unset.
 */
#include "game/Trap/SpringCue.h"

#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "game/Audio/AudioManager.h"

namespace game {

TRICKSTEP_REGISTER_RECORD(SpringCue) {
    type.Field("sound", &SpringCue::sound).Field("effect", &SpringCue::effect);
}

void SpringCue::Play(engine::World& world) const {
    if (sound != AudioType::None) {
        if (AudioManager* audio = AudioManager::Instance(world)) audio->PlaySound(sound);
    }
    if (engine::ParticleSystem* particles = effect.Get()) particles->Play();
}

}  // namespace game
