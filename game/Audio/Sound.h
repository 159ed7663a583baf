#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "game/Audio/AudioType.h"

namespace game {

// One configured sound of the audio manager.
struct Sound {
    AudioType name = AudioType::None;
    const engine::AudioClip* clip = nullptr;
    // Multiplied by the music or effects volume.
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    // The clip plays this many times back to back as one track, so a short synthesized tune
    // makes a long piece of music without synthesizing it all.
    int repeat = 1;
    // Made by the manager at its start.
    engine::Ref<engine::AudioSource> source;
};

// The sound list data asset (Resources/Data/Sounds.json).
struct SoundList {
    std::vector<Sound> effectSounds;
    std::vector<Sound> bgSounds;
};

}  // namespace game
