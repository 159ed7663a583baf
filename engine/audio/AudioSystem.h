#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/World.h"

namespace engine {

class AudioClips;
class AudioSource;

// The audio part of the frame: at each frame's start it moves every playing source on by
// the frame's unscaled time (ending or looping clips) and keeps volumes current. Created with
// `silent` (headless) it never touches an audio device; otherwise it opens SDL_mixer and
// falls back to silence when there is no device. Long clips (music) are synthesized only when
// a device plays them, on a worker thread.
class AudioSystem final : public Subsystem {
public:
    explicit AudioSystem(bool silent);
    // On a backend of the caller's.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& backend() { return *m_backend; }
    bool audible() const { return m_backend->audible(); }

    // Hands the clips' late samples over (and, when sound is heard, has the long clips made),
    // then moves the sources on.
    void PollEvents() override;

    // The listener's pause and volume reach the playing sources through these.
    void ApplyPause(bool paused);
    void ApplyVolume();

private:
    friend class AudioSource;
    void Add(AudioSource* source);
    void Remove(AudioSource* source);

    std::unique_ptr<AudioBackend> m_backend;
    std::vector<AudioSource*> m_sources;
    AudioClips* m_clips = nullptr;
};

}  // namespace engine
