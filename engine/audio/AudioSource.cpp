/*
 * Turns play requests into backend calls on one channel while keeping its own clock of the play
 * position. Play attaches to the world's AudioSystem, resets the clock and starts the backend, or
 * waits if the clip's samples are not ready. The system then calls Advance on frames where the
 * listener is not paused, which does a late start, refreshes the volume and decides when the clip
 * loops or ends. The channel is held until Detach, so stopping and replaying reuse it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(AudioSource) {
    type.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("repeat", &AudioSource::repeat)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

namespace {
// A clip that ends within this of the frame boundary ends on that frame.
constexpr double END_EPSILON = 1e-6;
}  // namespace

AudioSource::~AudioSource() {
    Detach();
}

bool AudioSource::Attach() {
    if (m_system) return true;
    AudioSystem* system = gameObject()->worldOrNull() ? world().FindSubsystem<AudioSystem>() : nullptr;
    if (!system) return false;
    m_system = system;
    m_channel = system->backend().AcquireChannel();
    system->Add(this);
    return true;
}

void AudioSource::Detach() {
    if (!m_system) return;
    m_system->backend().Stop(m_channel);
    m_system->backend().ReleaseChannel(m_channel);
    m_system->Remove(this);
    m_system = nullptr;
    m_channel = -1;
}

float AudioSource::EffectiveVolume() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * AudioListener::volume(world());
}

void AudioSource::ApplyVolume() {
    const float v = EffectiveVolume();
    if (v == m_appliedVolume || !m_system) return;
    m_appliedVolume = v;
    m_system->backend().SetVolume(m_channel, v);
}

void AudioSource::Play() {
    if (!clip) {
        Log::Warning("AudioSource on {}: Play without a clip", gameObject() ? gameObject()->Path() : "?");
        return;
    }
    if (clip->frameCount() == 0) return;
    if (!Attach()) {
        Log::Warning("AudioSource on {}: no audio system", gameObject() ? gameObject()->Path() : "?");
        return;
    }
    m_playing = true;
    m_paused = false;
    m_time = 0;
    m_playPitch = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
    m_appliedVolume = EffectiveVolume();
    // The count excludes the pass about to start: repeat 3 leaves 2, and a repeat of 0 or less
    // still plays once.
    m_playsLeft = loop ? 0 : std::max(1, repeat) - 1;
    m_waitingForSamples = !clip->ready();
    if (!m_waitingForSamples) StartInBackend();
}

void AudioSource::StartInBackend() {
    m_waitingForSamples = false;
    // A late start passes the current m_time, so the sound joins where the clock already is.
    // Advance stops the channel at the true end, even if the backend still has passes left.
    m_system->backend().Play(m_channel, *clip, m_playPitch, loop ? -1 : m_playsLeft, m_appliedVolume,
                             m_paused || AudioListener::pause(world()), m_time);
}

void AudioSource::Stop() {
    if (!m_playing) return;
    m_playing = false;
    m_paused = false;
    m_waitingForSamples = false;
    m_time = 0;
    if (m_system) m_system->backend().Stop(m_channel);
}

void AudioSource::Pause() {
    if (!m_playing || m_paused) return;
    m_paused = true;
    if (m_system) m_system->backend().SetPaused(m_channel, true);
}

void AudioSource::UnPause() {
    if (!m_playing || !m_paused) return;
    m_paused = false;
    // While the listener is paused the channel stays held; clearing m_paused lets ApplyPause
    // resume it later.
    if (m_system && !AudioListener::pause(world())) m_system->backend().SetPaused(m_channel, false);
}

void AudioSource::Advance(double seconds) {
    if (!m_playing || m_paused || !clip) return;
    if (m_waitingForSamples && clip->ready() && m_system) StartInBackend();
    ApplyVolume();
    // Clip time, not real time: 0.5 s at pitch 2 moves the position by 1 s.
    m_time += seconds * m_playPitch;
    const double length = clip->length();
    if (m_time + END_EPSILON < length) return;
    if ((loop || m_playsLeft > 0) && length > 0) {
        if (!loop) --m_playsLeft;
        m_time = std::fmod(m_time, length);
        // Ending a hair early, at 0.9999999 of a 1 s clip, leaves that as the remainder; without
        // the reset the next frame would count another pass.
        if (length - m_time < END_EPSILON) m_time = 0;
        return;
    }
    m_playing = false;
    m_waitingForSamples = false;
    m_time = 0;
    if (m_system) m_system->backend().Stop(m_channel);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Detach();
}

}  // namespace engine
