/*
 * Keeps pause and volume as state of a world rather than of a component, and passes changes on to
 * that world's AudioSystem. With no such system the values are still stored for later reads.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(AudioListener) {}

namespace {

// What the listener holds for one world.
struct ListenerState {
    bool paused = false;
    float volume = 1;
};

}  // namespace

void AudioListener::SetPause(World& world, bool paused) {
    ListenerState& state = world.Local<ListenerState>();
    if (state.paused == paused) return;
    state.paused = paused;
    if (AudioSystem* system = world.FindSubsystem<AudioSystem>()) system->ApplyPause(paused);
}

bool AudioListener::pause(World& world) {
    return world.Local<ListenerState>().paused;
}

void AudioListener::SetVolume(World& world, float volume) {
    world.Local<ListenerState>().volume = std::clamp(volume, 0.0f, 1.0f);
    // The new value is stored first, because the sources read it back through volume() here.
    if (AudioSystem* system = world.FindSubsystem<AudioSystem>()) system->ApplyVolume();
}

float AudioListener::volume(World& world) {
    return world.Local<ListenerState>().volume;
}

}  // namespace engine
