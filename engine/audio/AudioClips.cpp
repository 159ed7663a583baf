#include "engine/audio/AudioClips.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace engine {

AudioClips::AudioClips(Services& services) : m_services(&services) {}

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

void AudioClips::Reload() {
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
    if (AudioClip* existing = FindMutable(clip.name)) {
        // Replaced in place: sources holding the clip keep a valid pointer.
        existing->samples = std::move(clip.samples);
        return existing;
    }
    return &m_clips.emplace_back(std::move(clip));
}

const AudioClip* AudioClips::AddRecipe(std::string name, const nlohmann::json& recipe,
                                       const std::string& file) {
    LoadContext ctx(file);
    AudioClip clip;
    clip.name = std::move(name);
    if (!Synthesizer::Build(recipe, ctx, clip)) return nullptr;
    return Add(std::move(clip));
}

std::vector<const AudioClip*> AudioClips::All() const {
    std::vector<const AudioClip*> all;
    for (const auto& clip : m_clips) all.push_back(&clip);
    return all;
}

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
