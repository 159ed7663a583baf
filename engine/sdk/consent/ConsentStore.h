#pragma once

#include <filesystem>
#include <string_view>

#include "engine/sdk/consent/ConsentTypes.h"

namespace engine::consent {

// The user's answer, kept in DATA_DIR/consent.json:
//
//   { "version": 1, "choice": "accepted" }      ("accepted" or "declined")
//
// The folder is the one given to Open() (the app opens the data folder); without one (unit
// tests, a run without a data folder) the answer lives in memory only. The
// file is read once per folder and replaced atomically on every change. A file that cannot be
// read or has the wrong shape gives one error line and counts as no consent stored; it is
// replaced by the next answer.
class ConsentStore {
public:
    static constexpr const char* FILE_NAME = "consent.json";

    // Keeps consent in `dataDir` from now on (empty: back to the default folder).
    static void Open(const std::filesystem::path& dataDir);
    // The file in use; empty when consent lives in memory.
    static std::filesystem::path File();

    static ConsentChoice Read();
    // Stores the answer; it stays in memory for this run even if the file cannot be written
    // (one error line).
    static void Write(ConsentChoice choice);
    // Forgets the answer and removes the file.
    static void Forget();

    static std::string_view ChoiceName(ConsentChoice choice);
};

}  // namespace engine::consent
