#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Registry.h"

namespace engine {

class Services;

// Every clip of the game, synthesized once from the assets folder's Audio/*.json (the clip is
// named after its file: "jump" for Audio/jump.json). A recipe with an error gives one line and
// is left out; the others still load. A service: clips keep their address while it lives.
class AudioClips {
public:
    AudioClips() = default;
    explicit AudioClips(Services& services);

    // Synthesizes every recipe of the assets folder if not done yet.
    void EnsureLoaded();
    // Synthesizes every recipe again.
    void Reload();
    // By name ("jump"; "Audio/jump" also works); null when missing.
    const AudioClip* Find(std::string_view name);
    // Adds or replaces a clip made in code; the pointer stays valid.
    const AudioClip* Add(AudioClip clip);
    // Builds one clip from a recipe; `file` names it in the error line. Null on error.
    const AudioClip* AddRecipe(std::string name, const nlohmann::json& recipe, const std::string& file);
    std::vector<const AudioClip*> All() const;

private:
    AudioClip* FindMutable(std::string_view name);

    const Services* m_services = nullptr;  // null: only the clips added by hand
    std::deque<AudioClip> m_clips;         // a deque keeps addresses when it grows
    bool m_loaded = false;
};

// Clips in scene data are named by string: "clip": "jump". null leaves the field empty.
template <>
struct FieldCodec<const AudioClip*> {
    static bool Read(const nlohmann::json& value, const AudioClip*& out, LoadContext& ctx);
};

}  // namespace engine
