#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

// SDL_mixer: one mixer channel per source, playing a chunk made from the clip's samples,
// resampled for the source's pitch (kept until the clip or pitch changes).
class MixerAudioBackend final : public AudioBackend {
public:
    static constexpr int OUTPUT_RATE = AudioClip::SAMPLE_RATE;

    // Opens the audio device; null (with a warning) when there is none.
    static std::unique_ptr<MixerAudioBackend> Open();
    ~MixerAudioBackend() override;

    bool audible() const override { return true; }
    int AcquireChannel() override;
    void ReleaseChannel(int channel) override;
    void Play(int channel, const AudioClip& clip, float pitch, int loops, float volume, bool paused,
              double from) override;
    void Stop(int channel) override;
    void SetPaused(int channel, bool paused) override;
    void SetVolume(int channel, float volume) override;

    // Mono 16-bit samples of `clip` played `pitch` times faster (linear interpolation), starting
    // `from` seconds into the clip and wrapping round to its beginning, so that playing them
    // again and again is the clip looped from that point.
    static void Resample(const AudioClip& clip, float pitch, std::vector<std::int16_t>& out, double from = 0);

private:
    MixerAudioBackend() = default;
    struct Channel {
        bool used = false;
        const AudioClip* clip = nullptr;
        float pitch = 0;
        std::size_t clipSize = 0;
        bool rotated = false;
        std::vector<std::int16_t> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    void FreeChunk(Channel& channel, int index);

    std::vector<Channel> m_channels;
};

}  // namespace engine
