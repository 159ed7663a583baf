#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The folder the game's assets are read from. One run has one (its Services hold it); another
// folder means other Services, so nothing built from one folder is ever served from another.
class AssetPaths {
public:
    explicit AssetPaths(std::filesystem::path root) : m_root(std::move(root)) {}

    // The folder to use when none is given, in order: $TRICKSTEP_ASSETS, an "assets" folder
    // beside the executable or above it, the installed one (share/trickstep/assets beside the
    // executable's bin folder), else "assets" in the working directory.
    static std::filesystem::path Find();

    const std::filesystem::path& root() const { return m_root; }
    // "Sprites/player.json" -> <root>/Sprites/player.json
    std::filesystem::path Resolve(std::string_view relative) const { return m_root / relative; }

    // Reads and parses a JSON file under the root. A missing file, unreadable file or bad JSON
    // gives one error line naming the file (unless `quietIfMissing` and it does not exist) and
    // returns nothing.
    std::optional<nlohmann::json> ReadJson(std::string_view relative, bool quietIfMissing = false) const;
    // The same for text already in memory; `file` names it in the error line.
    static std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view file);

private:
    std::filesystem::path m_root;
};

}  // namespace engine
