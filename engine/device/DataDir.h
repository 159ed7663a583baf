#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The per-user folder that holds everything the game writes (prefs, device id, consent, analytics).
class DataDir {
public:
    // The folder is `explicitDir` (--data-dir) when not empty, else $TRICKSTEP_DATA_DIR when set and
    // not empty, else SDL's per-user pref path ($XDG_DATA_HOME/trickstep/trickstep, an empty or
    // relative XDG_DATA_HOME counting as unset, so $HOME/.local/share/...). Missing folders along the
    // way are created with mode 0700. Answers an absolute path, or nullopt after one error line when
    // the folder cannot be made.
    static std::optional<std::filesystem::path> Resolve(std::string_view explicitDir = {});

    // Creates `dir` and any missing parents with mode 0700. False after one error line.
    static bool Create(const std::filesystem::path& dir);

    // Replaces `file` so that a crash at any moment leaves either the old or the new contents:
    // write a temporary file beside it, fsync, rename over, fsync the folder. On failure the old file
    // is untouched, the temporary one removed, and `error` (when given) says which step failed.
    // The temporary file is made anew (never opened through a link or an older file left there).
    static bool WriteAtomically(const std::filesystem::path& file, std::string_view contents,
                                std::string* error = nullptr);

    // What a file of the folder holds. It is opened without following a link and without
    // waiting on a special file; only a regular file of at most `maxBytes` is read. Anything else
    // is Unreadable, with `problem` saying why ("is a link", "is not a regular file", ...), and
    // goes the way of any file that cannot be read: moved aside.
    struct FileRead {
        enum class Status { Missing, Read, Unreadable };
        Status status = Status::Missing;
        std::string text;
        std::string problem;
    };
    static constexpr std::size_t MAX_FILE_BYTES = 16 * 1024 * 1024;
    static FileRead ReadFile(const std::filesystem::path& file, std::size_t maxBytes = MAX_FILE_BYTES);

    // Renames `file` (a link itself, not what it points to) to <file>.corrupt-<unixSeconds>, adding
    // "-2", "-3"... when that name is taken. Answers the new file name, or an empty string (errno
    // set) when it could not be moved.
    static std::string MoveAside(const std::filesystem::path& file, std::int64_t unixSeconds);
};

}  // namespace engine
