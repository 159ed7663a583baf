/*
 * Plays clips through SDL_mixer, where an index into m_channels is also the mixer's channel
 * number. Play resamples the clip into the channel's own pcm buffer and wraps it in a chunk that
 * points into that buffer. The chunk is kept after Stop and reused when the same clip is played
 * again at the same pitch from its beginning. A buffer may therefore change only after its channel
 * is halted and its chunk freed.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("Audio: no audio device ({}); sound is off", SDL_GetError());
        return nullptr;
    }
    // No format changes allowed: SDL converts for the device, so chunks are always S16 mono (every
    // clip is mono, and a stereo chunk would only double the memory of a long music track).
    if (Mix_OpenAudioDevice(OUTPUT_RATE, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        Log::Warning("Audio: cannot open the mixer ({}); sound is off", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    auto backend = std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
    backend->m_channels.resize(16);
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Playback ends before the chunks are freed, and the mixer closes last because freeing them
    // still uses it.
    Mix_HaltChannel(-1);
    for (std::size_t i = 0; i < m_channels.size(); ++i) FreeChunk(m_channels[i], static_cast<int>(i));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudioBackend::AcquireChannel() {
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (!m_channels[i].used) {
            m_channels[i].used = true;
            return static_cast<int>(i);
        }
    }
    const std::size_t index = m_channels.size();
    // When all are taken the count doubles, say from 16 to 32, and channel 16 is handed out.
    // Moving a Channel keeps its pcm buffer at the same address, so chunks already playing stay
    // valid.
    m_channels.resize(index * 2);
    Mix_AllocateChannels(static_cast<int>(m_channels.size()));
    m_channels[index].used = true;
    return static_cast<int>(index);
}

void MixerAudioBackend::FreeChunk(Channel& channel, int index) {
    if (!channel.chunk) return;
    Mix_HaltChannel(index);
    Mix_FreeChunk(channel.chunk);  // a QuickLoad chunk does not own its samples
    channel.chunk = nullptr;
}

void MixerAudioBackend::ReleaseChannel(int channel) {
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) return;
    Channel& c = m_channels[channel];
    FreeChunk(c, channel);
    // Also drops pcm, so it has to follow FreeChunk.
    c = Channel{};
}

namespace {
// The first resampled frame of a clip played `pitch` times faster from `from` seconds in.
std::size_t StartFrame(double from, float pitch, std::size_t frames) {
    if (frames == 0 || from <= 0) return 0;
    const double step = std::max(0.01, static_cast<double>(pitch));
    // Output frames are counted after the pitch change: 1 s into a clip at pitch 2 is frame
    // SAMPLE_RATE / 2. The cap keeps a position past the end on the last frame.
    return std::min(static_cast<std::size_t>(from * AudioClip::SAMPLE_RATE / step), frames - 1);
}
}  // namespace

void MixerAudioBackend::Resample(const AudioClip& clip, float pitch, std::vector<std::int16_t>& out,
                                 double from) {
    const std::size_t n = clip.samples.size();
    const double step = std::max(0.01, static_cast<double>(pitch));
    // Rounds up so the tail is kept: 5 samples at step 2 give 3 frames, read at 0, 2 and 4.
    const auto frames = n == 0 ? 0 : static_cast<std::size_t>(std::ceil(static_cast<double>(n) / step));
    out.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const double at = static_cast<double>(f) * step;
        const auto i = static_cast<std::size_t>(at);
        const double frac = at - static_cast<double>(i);
        const double a = clip.samples[std::min(i, n - 1)];
        // The last sample is its own neighbour, so nothing is read past the end. At pitch 0.5,
        // frame 1 lies at 0.5 and is the mean of samples 0 and 1.
        const double b = clip.samples[std::min(i + 1, n - 1)];
        out[f] = static_cast<std::int16_t>(std::lround(a + (b - a) * frac));
    }
    const std::size_t start = StartFrame(from, pitch, frames);
    std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

void MixerAudioBackend::Play(int channel, const AudioClip& clip, float pitch, int loops, float volume,
                             bool paused, double from) {
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) return;
    Channel& c = m_channels[channel];
    Mix_HaltChannel(channel);
    // A chunk that starts part-way into its clip is made for that one late start.
    if (c.clip != &clip || c.pitch != pitch || c.clipSize != clip.samples.size() || c.rotated || from > 0 ||
        !c.chunk) {
        FreeChunk(c, channel);
        Resample(clip, pitch, c.pcm, from);
        c.clip = &clip;
        c.pitch = pitch;
        c.clipSize = clip.samples.size();
        c.rotated = from > 0;
        if (c.pcm.empty()) return;
        // The chunk borrows c.pcm without copying it, so the buffer must outlive the chunk
        // unchanged.
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                    static_cast<Uint32>(c.pcm.size() * sizeof(std::int16_t)));
        if (!c.chunk) {
            Log::Warning("Audio: cannot make a chunk for {}: {}", clip.name, Mix_GetError());
            return;
        }
    }
    // Set before the start so that no sound comes out at the channel's previous volume.
    SetVolume(channel, volume);
    if (Mix_PlayChannel(channel, c.chunk, loops) < 0) {
        Log::Warning("Audio: cannot play {}: {}", clip.name, Mix_GetError());
        return;
    }
    // Has to come after the start, because SDL_mixer clears a channel's pause when it begins
    // playing.
    if (paused) Mix_Pause(channel);
}

void MixerAudioBackend::Stop(int channel) {
    if (channel >= 0 && channel < static_cast<int>(m_channels.size())) Mix_HaltChannel(channel);
}

void MixerAudioBackend::SetPaused(int channel, bool paused) {
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) return;
    if (paused) {
        Mix_Pause(channel);
    } else {
        Mix_Resume(channel);
    }
}

void MixerAudioBackend::SetVolume(int channel, float volume) {
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) return;
    // MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace engine
