#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

// Plays one clip at a time on its own channel. `pitch` is a playback rate (2 plays twice as
// fast and an octave up), taken when Play is called; volume and mute apply at once. The play
// position advances with each frame's unscaled time and holds while the source or the
// listener is paused, so `isPlaying` ends exactly when the clip would, heard or not.
class AudioSource : public Behaviour {
public:
    static constexpr float MIN_PITCH = 0.05f;
    static constexpr float MAX_PITCH = 4.0f;

    ~AudioSource() override;

    const AudioClip* clip = nullptr;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    // Times the clip plays back to back before the source ends (when not looping): a long
    // track made of one short pattern costs no more memory than the pattern.
    int repeat = 1;
    bool playOnAwake = true;
    bool mute = false;

    // From the beginning (a playing source restarts).
    void Play();
    void Stop();
    void Pause();
    void UnPause();

    // Playing, or held by the listener's pause; false once stopped, ended or paused itself.
    bool isPlaying() const { return m_playing && !m_paused; }
    bool isPaused() const { return m_playing && m_paused; }
    // Seconds into the clip.
    double time() const { return m_time; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    bool Attach();
    void Detach();
    // Moves the play position on by `seconds` of real time.
    void Advance(double seconds);
    // Makes the clip heard from the current position.
    void StartInBackend();
    float EffectiveVolume() const;
    void ApplyVolume();

    AudioSystem* m_system = nullptr;
    int m_channel = -1;
    bool m_playing = false;
    bool m_paused = false;
    bool m_waitingForSamples = false;  // playing a long clip whose samples are still being made
    double m_time = 0;
    int m_playsLeft = 0;  // repeats still to come after the current pass
    float m_playPitch = 1;
    float m_appliedVolume = -1;
};

}  // namespace engine
