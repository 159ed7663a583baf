#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Registry.h"

namespace engine {

class Services;

// Every clip of the game, synthesized once from the assets folder's Audio/*.json (the clip is
// named after its file: "jump" for Audio/jump.json). A recipe with an error gives one line and
// is left out; the others still load. A service: clips keep their address while it lives.
//
// Short clips (effects) are synthesized as they load. Long ones (music) only get their length
// then: their samples are made on a worker thread once something can hear them, so neither the
// way to the first frame nor a run without sound pays for them.
class AudioClips {
public:
    static constexpr double LONG_CLIP_SECONDS = 2.0;

    AudioClips() = default;
    explicit AudioClips(Services& services);
    ~AudioClips();
    AudioClips(const AudioClips&) = delete;
    AudioClips& operator=(const AudioClips&) = delete;

    // Reads every recipe of the assets folder if not done yet.
    void EnsureLoaded();
    // Reads every recipe again.
    void Reload();
    // Starts making the long clips' samples on a worker thread (once; later calls do nothing).
    void SynthesizeLongClips();
    // Hands the samples the worker has finished to their clips; main thread, once a frame.
    void Collect();
    // Long clips still without their samples.
    std::size_t pendingCount() const;
    // By name ("jump"; "Audio/jump" also works); null when missing.
    const AudioClip* Find(std::string_view name);
    // Adds or replaces a clip made in code; the pointer stays valid.
    const AudioClip* Add(AudioClip clip);
    // Builds one clip from a recipe; `file` names it in the error line. Null on error.
    const AudioClip* AddRecipe(std::string name, const nlohmann::json& recipe, const std::string& file);
    std::vector<const AudioClip*> All() const;

private:
    // A long clip waiting for its samples. The worker reads `score` and fills `samples`; `clip`
    // belongs to the main thread (null once the clip was replaced).
    struct Job {
        AudioClip* clip = nullptr;
        Synthesizer::Score score;
        std::vector<std::int16_t> samples;
    };
    AudioClip* FindMutable(std::string_view name);
    AudioClip& Store(AudioClip clip);
    void StopWorker();

    const Services* m_services = nullptr;  // null: only the clips added by hand
    std::deque<AudioClip> m_clips;         // a deque keeps addresses when it grows
    bool m_loaded = false;
    // The worker runs through the jobs in order; none is added or removed while it runs.
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::size_t m_collected = 0;
    std::atomic<std::size_t> m_finished{0};
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

// Clips in scene data are named by string: "clip": "jump". null leaves the field empty.
template <>
struct FieldCodec<const AudioClip*> {
    static bool Read(const nlohmann::json& value, const AudioClip*& out, LoadContext& ctx);
};

}  // namespace engine
