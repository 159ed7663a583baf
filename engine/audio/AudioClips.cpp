/*
 * Keeps the named audio clips: it reads recipes from the Audio folder, synthesizes short ones at
 * once and leaves long ones to a worker thread. Reload passes recipes through AddRecipe and Store,
 * which queue long clips as jobs; SynthesizeLongClips starts the worker, and Collect later moves
 * finished samples into the clips. The worker touches the jobs and m_finished but not m_clips, and
 * the job list must not change size while it runs. The codec at the end turns a clip name in JSON
 * into a pointer.
 */
#include "engine/audio/AudioClips.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace engine {

AudioClips::AudioClips(Services& services) : m_services(&services) {}

AudioClips::~AudioClips() {
    StopWorker();
}

// The flag also goes into Render, so a long render can break off early. It is cleared after the
// join, or the next worker would quit at once.
void AudioClips::StopWorker() {
    if (!m_worker.joinable()) return;
    m_stop.store(true);
    m_worker.join();
    m_stop.store(false);
}

// The folder prefix is optional: "Audio/Jump" and "Jump" find the same clip.
AudioClip* AudioClips::FindMutable(std::string_view name) {
    if (name.starts_with("Audio/")) name.remove_prefix(6);
    for (auto& clip : m_clips) {
        if (clip.name == name) return &clip;
    }
    return nullptr;
}

void AudioClips::EnsureLoaded() {
    if (!m_loaded) Reload();
}

// The worker must stop before the job list is cleared, and Collect must run in between, or
// finished samples would be lost. Existing clips are kept and replaced by name, so a clip whose
// recipe is gone stays.
void AudioClips::Reload() {
    StopWorker();
    Collect();
    m_jobs.clear();
    m_collected = 0;
    m_finished.store(0);
    // Set before the early returns, so a missing folder is not searched again by each
    // EnsureLoaded.
    m_loaded = true;
    if (!m_services) return;
    const AssetPaths& assets = m_services->assets();
    const std::filesystem::path folder = assets.Resolve("Audio");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        Log::Warning("No audio recipes: {} is not a folder", folder.string());
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory iteration has no set order; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string relative = "Audio/" + path.filename().string();
        if (auto json = assets.ReadJson(relative)) AddRecipe(path.stem().string(), *json, relative);
    }
}

const AudioClip* AudioClips::Find(std::string_view name) {
    return FindMutable(name);
}

const AudioClip* AudioClips::Add(AudioClip clip) {
    return &Store(std::move(clip));
}

AudioClip& AudioClips::Store(AudioClip clip) {
    if (AudioClip* existing = FindMutable(clip.name)) {
        // Replaced in place: sources holding the clip keep a valid pointer.
        for (auto& job : m_jobs) {
            // Cuts off a job queued for the old contents; otherwise Collect would later put the
            // old recipe's samples over the new ones.
            if (job->clip == existing) job->clip = nullptr;
        }
        existing->samples = std::move(clip.samples);
        existing->frames = clip.frames;
        return *existing;
    }
    return m_clips.emplace_back(std::move(clip));
}

// Returns null when the recipe cannot be read. The length is set from the score before any samples
// exist, so a long clip is stored as not ready but with its duration known.
const AudioClip* AudioClips::AddRecipe(std::string name, const nlohmann::json& recipe,
                                       const std::string& file) {
    LoadContext ctx(file);
    auto job = std::make_unique<Job>();
    if (!Synthesizer::Read(recipe, ctx, job->score)) return nullptr;
    AudioClip clip;
    clip.name = std::move(name);
    clip.frames = job->score.frames();
    const bool longClip = clip.frames > static_cast<std::size_t>(LONG_CLIP_SECONDS * AudioClip::SAMPLE_RATE);
    // A clip made while the worker runs is synthesized here: the worker's list stays as it is.
    if (!longClip || m_worker.joinable()) Synthesizer::Render(job->score, clip.samples);
    // Stored before its job is queued: the job needs the clip's final address, and Store detaches
    // jobs already aimed at that clip.
    AudioClip& added = Store(std::move(clip));
    if (!added.ready()) {
        job->clip = &added;
        m_jobs.push_back(std::move(job));
    }
    return &added;
}

void AudioClips::SynthesizeLongClips() {
    if (m_worker.joinable() || m_collected == m_jobs.size()) return;
    // Starts at the first unfinished job, so a worker started after a stop carries on where the
    // last one left off.
    m_worker = std::thread([this, first = m_finished.load()] {
        for (std::size_t i = first; i < m_jobs.size() && !m_stop.load(); ++i) {
            Synthesizer::Render(m_jobs[i]->score, m_jobs[i]->samples, &m_stop);
            // A render cut short is not published, so Collect does not hand over its partial
            // samples.
            if (m_stop.load()) return;
            // Pairs with the acquire load in Collect, so the samples are fully visible there once
            // the count is.
            m_finished.store(i + 1, std::memory_order_release);
        }
    });
}

void AudioClips::Collect() {
    const std::size_t finished = m_finished.load(std::memory_order_acquire);
    for (; m_collected < finished; ++m_collected) {
        Job& job = *m_jobs[m_collected];
        if (job.clip) job.clip->samples = std::move(job.samples);
        // Frees the score but keeps the slot, because the worker finds jobs by index. With 2 of 3
        // finished, slots 0 and 1 are emptied while it works on 2.
        job = Job{};
    }
    if (m_worker.joinable() && m_collected == m_jobs.size()) m_worker.join();
}

std::size_t AudioClips::pendingCount() const {
    std::size_t pending = 0;
    // Jobs whose clip was replaced are left out; finished ones not yet collected still count.
    for (std::size_t i = m_collected; i < m_jobs.size(); ++i) pending += m_jobs[i]->clip != nullptr;
    return pending;
}

std::vector<const AudioClip*> AudioClips::All() const {
    std::vector<const AudioClip*> all;
    for (const auto& clip : m_clips) all.push_back(&clip);
    return all;
}

// JSON null is valid and gives no clip. On failure out is null too, so callers must go by the
// return value.
bool FieldCodec<const AudioClip*>::Read(const nlohmann::json& value, const AudioClip*& out,
                                        LoadContext& ctx) {
    out = nullptr;
    if (value.is_null()) return true;
    if (!value.is_string()) {
        ctx.Error("expected the name of an audio clip");
        return false;
    }
    if (!ctx.services()) {
        ctx.Error("audio clips cannot be named here");
        return false;
    }
    AudioClips& clips = ctx.services()->Get<AudioClips>();
    clips.EnsureLoaded();
    out = clips.Find(value.get_ref<const std::string&>());
    if (!out) {
        ctx.Error("no audio clip named \"" + value.get<std::string>() + "\" (recipes live in assets/Audio)");
        return false;
    }
    return true;
}

}  // namespace engine
