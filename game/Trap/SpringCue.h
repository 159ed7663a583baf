#pragma once

#include "engine/core/Ref.h"
#include "game/Audio/AudioType.h"

namespace engine {
class ParticleSystem;
class World;
}  // namespace engine

namespace game {

// What the player hears and sees the moment a trap springs: a sound of the audio manager and a
// particle burst placed on the trap (template data; either may be left out).
struct SpringCue {
    AudioType sound = AudioType::None;
    engine::Ref<engine::ParticleSystem> effect;

    void Play(engine::World& world) const;
};

}  // namespace game
