#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Registry.h"

namespace engine {

// Every clip of the game, synthesized once from assets/Audio/*.json (the clip is named after
// its file: "jump" for Audio/jump.json). A recipe with an error gives one line and is left out;
// the others still load. Clips keep their address for the life of the program.
class AudioClips {
public:
    // Synthesizes every recipe of the assets folder if not done yet (or the folder changed).
    static void EnsureLoaded();
    // Synthesizes every recipe again.
    static void Reload();
    // By name ("jump"; "Audio/jump" also works); null when missing.
    static const AudioClip* Find(std::string_view name);
    // Adds or replaces a clip made in code; the pointer stays valid.
    static const AudioClip* Add(AudioClip clip);
    // Builds one clip from a recipe; `file` names it in the error line. Null on error.
    static const AudioClip* AddRecipe(std::string name, const nlohmann::json& recipe,
                                      const std::string& file);
    static std::vector<const AudioClip*> All();
};

// Clips in scene data are named by string: "clip": "jump". null leaves the field empty.
template <>
struct FieldCodec<const AudioClip*> {
    static bool Read(const nlohmann::json& value, const AudioClip*& out, LoadContext& ctx);
};

}  // namespace engine
