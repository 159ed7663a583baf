/*
 * Times flushing a preferences store in two states: just after one value changed, and with nothing
 * changed since the last flush. Both benchmarks work in their own temporary folder, fill the store
 * with the same sample values, and stop with an error if the folder cannot be made or a checked
 * flush fails. The clean case also fails if its timed flushes allocate on the heap.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "AllocationCounter.h"
#include "engine/device/Clock.h"
#include "engine/store/Preferences.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one benchmark, removed afterwards.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the X characters in place, so it needs this writable string. On
        // failure m_path stays empty, which is what the benchmarks test before going on.
        std::string pattern = (fs::temp_directory_path() / "prefs_bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempDir() {
        // With an error code, a failed removal is reported there instead of thrown out of the
        // destructor.
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// A store shaped like a real player's: a few dozen settings plus the serialized user record.
void Populate(engine::PreferencesStore& store) {
    for (int i = 0; i < 40; ++i) store.SetInt("Level_" + std::to_string(i) + "_Stars", i % 4);
    store.SetFloat("MusicVolume", 0.8f);
    store.SetFloat("SoundVolume", 1.0f);
    store.SetString("key_user_data", std::string(600, 'u'));
}

void BM_SetIntAndFlush(benchmark::State& state) {
    TempDir dir;
    if (dir.Path().empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const engine::Clock clock;
    engine::PreferencesStore store(dir.Path(), clock);
    Populate(store);
    int level = 0;
    for (auto _ : state) {
        // The number grows each time, so there is a changed value to flush.
        store.SetInt("LEVEL_REACHED", ++level);
        if (!store.FlushIfDirty()) {
            state.SkipWithError("flush failed");
            return;
        }
    }
}
BENCHMARK(BM_SetIntAndFlush)->Unit(benchmark::kMicrosecond);

void BM_FlushClean(benchmark::State& state) {
    TempDir dir;
    if (dir.Path().empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const engine::Clock clock;
    // Declared after dir, so the store is destroyed while its folder still exists.
    engine::PreferencesStore store(dir.Path(), clock);
    Populate(store);
    // Writes out the sample values first; without this the first timed flush would find a dirty
    // store.
    if (!store.FlushIfDirty()) {
        state.SkipWithError("flush failed");
        return;
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        benchmark::DoNotOptimize(store.FlushIfDirty());
        allocations += bench::AllocationCount() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("FlushIfDirty on a clean store allocated");
}
BENCHMARK(BM_FlushClean);

}  // namespace

BENCHMARK_MAIN();
