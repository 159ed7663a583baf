#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The per-user folder that holds everything the game writes (prefs, device id, consent, analytics).
class DataDir {
public:
    // The folder is `explicitDir` (--data-dir) when not empty, else $TRICKSTEP_DATA_DIR when set and
    // not empty, else SDL's per-user pref path. Missing folders along the way are created with mode
    // 0700. Answers an absolute path, or nullopt after one error line when the folder cannot be made.
    static std::optional<std::filesystem::path> Resolve(std::string_view explicitDir = {});

    // Creates `dir` and any missing parents with mode 0700. False after one error line.
    static bool Create(const std::filesystem::path& dir);

    // Replaces `file` so that a crash at any moment leaves either the old or the new contents:
    // write a temporary file beside it, fsync, rename over, fsync the folder. On failure the old file
    // is untouched, the temporary one removed, and `error` (when given) says which step failed.
    static bool WriteAtomically(const std::filesystem::path& file, std::string_view contents,
                                std::string* error = nullptr);
};

}  // namespace engine
