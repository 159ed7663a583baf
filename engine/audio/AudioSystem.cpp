/*
 * Drives the sources of one world from PollEvents and owns the backend they play on. Sources add
 * and remove themselves, and the list does not own them.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

// Open returns null when there is no device, which ends in the same silent backend as `silent`.
AudioSystem::AudioSystem(bool silent)
    : AudioSystem(silent ? nullptr : std::unique_ptr<AudioBackend>(MixerAudioBackend::Open())) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : m_backend(std::move(backend)) {
    if (!m_backend) m_backend = std::make_unique<SilentAudioBackend>();
    m_sources.reserve(64);
}

AudioSystem::~AudioSystem() {
    // Sources that outlive the system fall silent and forget it.
    for (AudioSource* source : m_sources) {
        // With m_system null, a later Detach returns at once instead of calling into the destroyed
        // backend.
        source->m_system = nullptr;
        source->m_channel = -1;
        source->m_playing = false;
    }
    m_sources.clear();
}

void AudioSystem::Add(AudioSource* source) {
    m_sources.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
    std::erase(m_sources, source);
}

void AudioSystem::PollEvents() {
    if (!m_clips) {
        m_clips = &world()->services().Get<AudioClips>();
        if (audible()) {
            m_clips->EnsureLoaded();
            m_clips->SynthesizeLongClips();
        }
    }
    // Runs before the sources advance, so one waiting for samples can start this frame, and before
    // the pause check, so samples still arrive during a pause.
    m_clips->Collect();
    if (AudioListener::pause(*world())) return;
    const double seconds = world()->time().unscaledDeltaTime();
    for (AudioSource* source : m_sources) source->Advance(seconds);
}

void AudioSystem::ApplyPause(bool paused) {
    for (AudioSource* source : m_sources) {
        if (source->m_playing && !source->m_paused) m_backend->SetPaused(source->m_channel, paused);
    }
}

void AudioSystem::ApplyVolume() {
    for (AudioSource* source : m_sources) source->ApplyVolume();
}

}  // namespace engine
