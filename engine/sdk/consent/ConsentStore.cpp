#include "engine/sdk/consent/ConsentStore.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/device/DataDir.h"

namespace engine::consent {
namespace {

struct State {
    std::filesystem::path openedDir;
    // The file the cached answer came from; the cache is refreshed when the folder changes.
    std::optional<std::filesystem::path> loadedFrom;
    ConsentChoice choice = ConsentChoice::None;
};

State& Current() {
    static State state;
    return state;
}

ConsentChoice Parse(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("{}: cannot be read; treated as no consent stored", file.string());
        return ConsentChoice::None;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    const std::optional<nlohmann::json> parsed = JsonText::Parse(text.str(), error);
    if (!parsed) {
        Log::Error("{}: not valid JSON: {}; treated as no consent stored", file.string(), error);
        return ConsentChoice::None;
    }
    const nlohmann::json& root = *parsed;
    if (!root.is_object() || root.value("version", nlohmann::json()) != 1) {
        Log::Error("{}: version: expected 1; treated as no consent stored", file.string());
        return ConsentChoice::None;
    }
    const nlohmann::json choice = root.value("choice", nlohmann::json());
    if (choice == "accepted") return ConsentChoice::Accepted;
    if (choice == "declined") return ConsentChoice::Declined;
    Log::Error("{}: choice: expected accepted or declined; treated as no consent stored", file.string());
    return ConsentChoice::None;
}

// The cached answer for the current file, reading the file the first time it is asked for.
State& Loaded() {
    State& state = Current();
    const std::filesystem::path file = ConsentStore::File();
    if (state.loadedFrom && *state.loadedFrom == file) return state;
    state.loadedFrom = file;
    state.choice = ConsentChoice::None;
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) state.choice = Parse(file);
    return state;
}

}  // namespace

void ConsentStore::Open(const std::filesystem::path& dataDir) {
    Current().openedDir = dataDir;
    Current().loadedFrom.reset();
}

std::filesystem::path ConsentStore::File() {
    const State& state = Current();
    return state.openedDir.empty() ? std::filesystem::path() : state.openedDir / FILE_NAME;
}

ConsentChoice ConsentStore::Read() {
    return Loaded().choice;
}

void ConsentStore::Write(ConsentChoice choice) {
    if (choice == ConsentChoice::None) {
        Forget();
        return;
    }
    State& state = Loaded();
    state.choice = choice;
    const std::filesystem::path file = *state.loadedFrom;
    if (file.empty()) return;
    const nlohmann::ordered_json record = {{"version", 1}, {"choice", ChoiceName(choice)}};
    std::string error;
    if (!DataDir::WriteAtomically(file, record.dump(2) + "\n", &error)) {
        Log::Error("{}: cannot store the consent answer ({}); it holds for this run only", file.string(),
                   error);
    }
}

void ConsentStore::Forget() {
    State& state = Loaded();
    state.choice = ConsentChoice::None;
    const std::filesystem::path file = *state.loadedFrom;
    if (file.empty()) return;
    std::error_code ec;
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
