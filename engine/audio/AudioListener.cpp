#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Registry.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(AudioListener) {}

namespace {
bool g_paused = false;
float g_volume = 1;
}  // namespace

void AudioListener::SetPause(bool paused) {
    if (g_paused == paused) return;
    g_paused = paused;
    if (AudioSystem* system = AudioSystem::Current()) system->ApplyPause(paused);
}

bool AudioListener::pause() {
    return g_paused;
}

void AudioListener::SetVolume(float volume) {
    g_volume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioSystem* system = AudioSystem::Current()) system->ApplyVolume();
}

float AudioListener::volume() {
    return g_volume;
}

void AudioListener::Reset() {
    g_paused = false;
    g_volume = 1;
}

}  // namespace engine
