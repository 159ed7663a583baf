#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Where the game's assets live. Root() is, in order: the folder given to SetRoot (the --assets
// option), $TRICKSTEP_ASSETS, an "assets" folder beside the executable or above it, else
// "assets" in the working directory.
class AssetPaths {
public:
    static const std::filesystem::path& Root();
    // Switches the assets folder; caches built from the old one (templates, layers) notice it
    // through generation() and reload.
    static void SetRoot(const std::filesystem::path& root);
    // Forgets SetRoot and looks the folder up again.
    static void ResetRoot();
    // "Sprites/player.json" -> <root>/Sprites/player.json
    static std::filesystem::path Resolve(std::string_view relative);
    // Bumped by every SetRoot/ResetRoot.
    static std::uint64_t generation();

    // Reads and parses a JSON file under the root. A missing file, unreadable file or bad JSON
    // gives one error line naming the file (unless `quietIfMissing` and it does not exist) and
    // returns nothing.
    static std::optional<nlohmann::json> ReadJson(std::string_view relative, bool quietIfMissing = false);
    // The same for text already in memory; `file` names it in the error line.
    static std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view file);
};

}  // namespace engine
