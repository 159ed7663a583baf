/*
 * Keeps one consent answer in memory and mirrors it to a small JSON file. Read, Write and Forget
 * all pass through Loaded() first, which brings the cached answer in line with the current folder,
 * so the file is parsed at most once after each Open(). Changes go to the cache before the disk,
 * so a disk failure loses only what later runs would have read.
 */
#include "engine/sdk/consent/ConsentStore.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/device/DataDir.h"

namespace engine::consent {
namespace {

// The stored answer, or what is wrong with the file.
ConsentChoice Parse(const std::string& text, std::string& problem) {
    std::string error;
    const std::optional<nlohmann::json> root = JsonText::Parse(text, error);
    if (!root) {
        problem = "not valid JSON: " + error;
    } else if (!root->is_object() || root->value("version", nlohmann::json()) != 1) {
        // A missing version reads as null, which also differs from 1, so it ends here just as a
        // version of 2 does.
        problem = "version: expected 1";
    } else if (const nlohmann::json choice = root->value("choice", nlohmann::json()); choice == "accepted") {
        return ConsentChoice::Accepted;
    } else if (choice == "declined") {
        return ConsentChoice::Declined;
    } else {
        // A stored "none" lands here too: the absence of an answer is expressed by having no file.
        problem = "choice: expected accepted or declined";
    }
    return ConsentChoice::None;
}

// A file that holds no answer is moved aside, as every file the game cannot read is.
ConsentChoice ReadStored(const std::filesystem::path& file) {
    const DataDir::FileRead read = DataDir::ReadFile(file);
    // No file is the normal state before the first answer, so it is neither logged nor moved.
    if (read.status == DataDir::FileRead::Status::Missing) return ConsentChoice::None;
    std::string problem = read.problem;
    if (read.status == DataDir::FileRead::Status::Read) {
        const ConsentChoice choice = Parse(read.text, problem);
        // Parse sets the problem on each path that yields no answer, so an empty problem means the
        // choice is real.
        if (problem.empty()) return choice;
    }
    // The store has no run clock to ask; the stamp only has to tell one set-aside file from another.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string aside =
        DataDir::MoveAside(file, std::chrono::duration_cast<std::chrono::seconds>(now).count());
    if (aside.empty()) {
        Log::Error("{}: {}; treated as no consent stored (it could not be moved aside: {})", file.string(),
                   problem, std::strerror(errno));
    } else {
        Log::Error("{}: {}; moved it to {} and treated as no consent stored", file.string(), problem, aside);
    }
    return ConsentChoice::None;
}

}  // namespace

const std::filesystem::path& ConsentStore::Loaded() {
    const std::filesystem::path file = File();
    // The optional separates "nothing loaded yet" from an empty path, which is a valid loaded
    // state meaning memory only.
    if (m_loadedFrom && *m_loadedFrom == file) return *m_loadedFrom;
    m_loadedFrom = file;
    m_choice = ConsentChoice::None;
    if (!file.empty()) m_choice = ReadStored(file);
    return *m_loadedFrom;
}

void ConsentStore::Open(const std::filesystem::path& dataDir) {
    m_openedDir = dataDir;
    // Forces a fresh read on the next use, even when the same folder is opened again.
    m_loadedFrom.reset();
}

std::filesystem::path ConsentStore::File() const {
    return m_openedDir.empty() ? std::filesystem::path() : m_openedDir / FILE_NAME;
}

ConsentChoice ConsentStore::Read() {
    Loaded();
    return m_choice;
}

void ConsentStore::Write(ConsentChoice choice) {
    if (choice == ConsentChoice::None) {
        Forget();
        return;
    }
    // Loading comes before the assignment; otherwise the next Loaded() would overwrite the new
    // answer with the stored one.
    const std::filesystem::path file = Loaded();
    m_choice = choice;
    if (file.empty()) return;
    const nlohmann::ordered_json record = {{"version", 1}, {"choice", ChoiceName(choice)}};
    std::string error;
    if (!DataDir::WriteAtomically(file, record.dump(2) + "\n", &error)) {
        Log::Error("{}: cannot store the consent answer ({}); it holds for this run only", file.string(),
                   error);
    }
}

void ConsentStore::Forget() {
    const std::filesystem::path file = Loaded();
    m_choice = ConsentChoice::None;
    if (file.empty()) return;
    std::error_code ec;
    // A file that is already gone does not set the error code, so forgetting twice stays silent.
    std::filesystem::remove(file, ec);
    if (ec) Log::Error("{}: cannot remove the stored consent: {}", file.string(), ec.message());
}

std::string_view ConsentStore::ChoiceName(ConsentChoice choice) {
    switch (choice) {
        case ConsentChoice::Accepted:
            return "accepted";
        case ConsentChoice::Declined:
            return "declined";
        case ConsentChoice::None:
            break;
    }
    return "none";
}

}  // namespace engine::consent
