#pragma once

#include "engine/audio/AudioClip.h"

namespace engine {

// Where sources' sound goes. The play positions, ends and loops are kept by the sources
// themselves (advanced by each frame's unscaled time), the same with every backend; a
// backend only makes them audible. Channels are small integers, one per source.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool audible() const = 0;
    virtual int AcquireChannel() = 0;
    virtual void ReleaseChannel(int channel) = 0;
    // Starts `clip` `from` seconds into it (its beginning, unless its samples came late),
    // resampled by `pitch`, played `loops` more times after the first (-1: forever); `paused`
    // starts it held. The clip is ready.
    virtual void Play(int channel, const AudioClip& clip, float pitch, int loops, float volume, bool paused,
                      double from) = 0;
    virtual void Stop(int channel) = 0;
    virtual void SetPaused(int channel, bool paused) = 0;
    virtual void SetVolume(int channel, float volume) = 0;
};

// Headless runs: nothing is heard, everything else behaves the same.
class SilentAudioBackend final : public AudioBackend {
public:
    bool audible() const override { return false; }
    int AcquireChannel() override { return m_next++; }
    void ReleaseChannel(int) override {}
    void Play(int, const AudioClip&, float, int, float, bool, double) override {}
    void Stop(int) override {}
    void SetPaused(int, bool) override {}
    void SetVolume(int, float) override {}

private:
    int m_next = 0;
};

}  // namespace engine
