/*
 * Finds the asset folder and turns JSON into parsed values. ReadJson resolves a path against the
 * root, loads the whole file and passes the text to ParseJson, which logs syntax errors for both.
 * Failure comes back as an empty optional.
 */
#include "engine/core/AssetPaths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace engine {

std::filesystem::path AssetPaths::Find() {
    // An empty variable counts as unset; a set one is returned without checking that the folder
    // exists.
    if (const char* env = std::getenv("TRICKSTEP_ASSETS"); env && *env) return env;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (std::filesystem::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets", ec)) return dir / "assets";
            // The parent of "/" is "/" itself and never empty, so without this the climb would not
            // end.
            if (dir == dir.parent_path()) break;
        }
        // Installed: the binary in PREFIX/bin, the assets in PREFIX/share/trickstep/assets.
        const std::filesystem::path installed = exe.parent_path().parent_path() / TRICKSTEP_INSTALLED_ASSETS;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return "assets";
}

std::optional<nlohmann::json> AssetPaths::ReadJson(std::string_view relative, bool quietIfMissing) const {
    const std::filesystem::path path = Resolve(relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A file that exists but cannot be opened is logged even when the caller asked for quiet.
        if (!(quietIfMissing && !std::filesystem::exists(path, ec))) {
            Log::Error("{}: cannot read the file ({})", relative, path.string());
        }
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJson(text.str(), relative);
}

std::optional<nlohmann::json> AssetPaths::ParseJson(std::string_view text, std::string_view file) {
    std::string error;
    if (auto json = JsonText::Parse(text, error)) return json;
    Log::Error("{}: not valid JSON: {}", file, error);
    return std::nullopt;
}

}  // namespace engine
