// Any bytes as prefs.json: the store never crashes, never loses the file (it stays in place or is
// moved aside byte for byte), whatever it loaded survives a save and a reload unchanged, and any text
// it is given as a key or value still saves to a file that parses.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/store/Preferences.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Workspace {
    testing_support::TempDir folder;
    const fs::path& dir = folder.path();
    engine::Clock clock;
    Workspace() { engine::Log::SetQuiet(true); }
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SameValue(const engine::PreferencesStore::Value& a, const engine::PreferencesStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

bool SameEntries(const engine::PreferencesStore& a, const engine::PreferencesStore& b) {
    if (a.All().size() != b.All().size()) return false;
    auto it = b.All().begin();
    for (const auto& [key, value] : a.All()) {
        if (key != it->first || !SameValue(value, it->second)) return false;
        ++it;
    }
    return true;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace workspace;
    const fs::path& dir = workspace.dir;
    const engine::Clock& clock = workspace.clock;
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    engine::Log::Clear();

    const std::string input(reinterpret_cast<const char*>(data), size);
    { std::ofstream(dir / "prefs.json", std::ios::binary) << input; }

    engine::PreferencesStore store(dir, clock);
    if (fs::exists(dir / "prefs.json")) {
        Check(ReadFile(dir / "prefs.json") == input);
    } else {
        Check(store.All().empty());
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(dir)) {
            kept = kept || (entry.path().filename().string().starts_with("prefs.json.corrupt-") &&
                            ReadFile(entry.path()) == input);
        }
        Check(kept);
    }

    // What loaded comes back unchanged after a save.
    store.SetInt("fuzz_marker", 1);
    Check(store.FlushIfDirty());
    engine::Log::Clear();
    Check(SameEntries(store, engine::PreferencesStore(dir, clock)));
    Check(engine::Log::Lines().empty());

    // The input as a key and as a value stresses what the writer escapes: the file must still parse.
    store.SetString(input, input);
    Check(store.FlushIfDirty());
    engine::PreferencesStore reopened(dir, clock);
    Check(engine::Log::Lines().empty());
    Check(reopened.HasKey("fuzz_marker"));
    return 0;
}
