#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/sdk/consent/ConsentTypes.h"

namespace engine::consent {

// The user's answer, kept in DATA_DIR/consent.json:
//
//   { "version": 1, "choice": "accepted" }      ("accepted" or "declined")
//
// A service of the run: the folder is the one given to Open() (the app opens the data folder);
// without one (unit tests, a run without a data folder) the answer lives in memory only. The
// file is read once per folder and replaced atomically on every change. A file that cannot be
// read or has the wrong shape gives one error line and counts as no consent stored; it is
// replaced by the next answer.
class ConsentStore {
public:
    static constexpr const char* FILE_NAME = "consent.json";

    // Keeps consent in `dataDir` from now on (empty: in memory).
    void Open(const std::filesystem::path& dataDir);
    // The file in use; empty when consent lives in memory.
    std::filesystem::path File() const;

    ConsentChoice Read();
    // Stores the answer; it stays in memory for this run even if the file cannot be written
    // (one error line).
    void Write(ConsentChoice choice);
    // Forgets the answer and removes the file.
    void Forget();

    static std::string_view ChoiceName(ConsentChoice choice);

private:
    // The file the cached answer came from, reading it the first time it is asked for.
    const std::filesystem::path& Loaded();

    std::filesystem::path m_openedDir;
    // Where the cached answer came from; the cache is refreshed when the folder changes.
    std::optional<std::filesystem::path> m_loadedFrom;
    ConsentChoice m_choice = ConsentChoice::None;
};

}  // namespace engine::consent
