/*
 * Tests PreferencesStore, the typed key and value store behind World::prefs, both in memory and on
 * disk. Setters change memory and mark the store dirty, FlushIfDirty writes prefs.json, and a new
 * store on the same folder reads it back. A file that cannot be used as a whole is moved aside
 * under a name made from the clock's seconds, while a single bad entry is skipped; the tests count
 * the error lines this leaves in the shared log. The last test kills a writing process again and
 * again and checks what each kill leaves on disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/store/Preferences.h"
#include "tests/support/DeepJson.h"
#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PreferencesStore;

namespace {

using testing_support::DeepJson;
using testing_support::ReadFile;

void WriteFile(const fs::path& path, std::string_view text) {
    // Binary mode keeps the bytes as given, and the stream closes on return, so a store opened
    // next sees the full text.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::size_t ErrorLines() {
    std::size_t n = 0;
    for (const auto& line : Log::Lines()) n += line.level == LogLevel::Error ? 1 : 0;
    return n;
}

std::vector<std::string> CorruptFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.json.corrupt-")) names.push_back(name);
    }
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Log::Clear();
    }
    void TearDown() override { Log::SetQuiet(false); }

    fs::path File() const { return dir / "prefs.json"; }

    testing_support::TempDir temp;
    // Initialised from temp, which therefore has to be declared first.
    const fs::path dir = temp.path();
    // Names the corrupt files put aside.
    engine::Clock clock;
};

TEST_F(PrefsTest, TypedKeysAnswerDefaultsWhenMissingOrOfAnotherType) {
    // Made without a folder, so it lives in memory only.
    PreferencesStore store;
    store.SetInt("LEVEL_REACHED", 3);
    store.SetFloat("MusicVolume", 0.5f);
    store.SetString("Name", "Player_42");

    EXPECT_EQ(store.GetInt("LEVEL_REACHED", 9), 3);
    EXPECT_EQ(store.GetFloat("MusicVolume", 9.f), 0.5f);
    EXPECT_EQ(store.GetString("Name", "x"), "Player_42");

    // Missing keys.
    EXPECT_EQ(store.GetInt("Missing", 7), 7);
    EXPECT_EQ(store.GetFloat("Missing", 1.25f), 1.25f);
    EXPECT_EQ(store.GetString("Missing", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("Missing"));

    // Another type: the default, never a conversion.
    EXPECT_EQ(store.GetFloat("LEVEL_REACHED", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("LEVEL_REACHED", "d"), "d");
    EXPECT_EQ(store.GetInt("MusicVolume", 4), 4);
    EXPECT_EQ(store.GetInt("Name", 5), 5);
    EXPECT_TRUE(store.HasKey("LEVEL_REACHED"));

    // A write of another type replaces the key.
    store.SetString("LEVEL_REACHED", "three");
    // The number is gone and not kept beside the text, so asking for an int gives the default
    // again.
    EXPECT_EQ(store.GetInt("LEVEL_REACHED", -1), -1);
    EXPECT_EQ(store.GetString("LEVEL_REACHED"), "three");

    store.DeleteKey("LEVEL_REACHED");
    EXPECT_FALSE(store.HasKey("LEVEL_REACHED"));
    EXPECT_EQ(store.GetString("LEVEL_REACHED", "gone"), "gone");
    EXPECT_TRUE(store.HasKey("Name"));

    store.DeleteAll();
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.GetFloat("MusicVolume", 2.f), 2.f);
}

TEST_F(PrefsTest, OnlyRealChangesDirtyTheStore) {
    PreferencesStore store(dir, clock);
    EXPECT_FALSE(store.Dirty());
    store.SetInt("a", 1);
    store.SetFloat("b", 0.0f);
    store.SetString("c", "x");
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(store.Dirty());

    // Writing the values already held, or deleting a key that is not there, must not cause a save.
    store.SetInt("a", 1);
    store.SetFloat("b", 0.0f);
    store.SetString("c", "x");
    store.DeleteKey("missing");
    EXPECT_FALSE(store.Dirty());

    store.SetFloat("b", -0.0f);  // a different bit pattern is a different saved value
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(store.FlushIfDirty());
    // NaN is refused with one error line: the store stays clean and the earlier -0.0 is kept.
    store.SetFloat("b", std::nanf(""));
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(ErrorLines(), 1u);
    // -0.0f == 0.0f is true, so only the sign bit shows which zero survived. The default of 1 has
    // no sign bit and could not pass by accident.
    EXPECT_TRUE(std::signbit(store.GetFloat("b", 1.f)));
}

TEST_F(PrefsTest, RoundTripsThroughTheDocumentedFileFormat) {
    // Mixes what JSON has to escape (quotes, a backslash, control characters) with what may stand
    // as it is (a slash and UTF-8 sequences of two and four bytes).
    const std::string tricky = "Zo\xC3\xAB \"quoted\" back\\slash\nnew line\ttab \x01 / \xF0\x9F\x8E\xAE";
    {
        PreferencesStore store(dir, clock);
        store.SetInt("LEVEL_REACHED", 3);
        store.SetFloat("MusicVolume", 0.5f);
        store.SetInt("Min", INT32_MIN);
        store.SetInt("Max", INT32_MAX);
        store.SetString("key_user_data", tricky);
        store.SetString("", "empty key");
        ASSERT_TRUE(store.FlushIfDirty());
    }
    const auto written = nlohmann::json::parse(ReadFile(File()));
    const auto entry = [](const char* type, nlohmann::json value) {
        return nlohmann::json{{"type", type}, {"value", std::move(value)}};
    };
    // Lists of pairs that start with a string become JSON objects. Comparing parsed values ignores
    // the order of keys and the spacing in the file.
    const nlohmann::json expected = {{"version", 1},
                                     {"entries",
                                      {{"LEVEL_REACHED", entry("int", 3)},
                                       {"MusicVolume", entry("float", 0.5)},
                                       {"Min", entry("int", INT32_MIN)},
                                       {"Max", entry("int", INT32_MAX)},
                                       {"key_user_data", entry("string", tricky)},
                                       {"", entry("string", "empty key")}}}};
    EXPECT_EQ(written, expected);

    PreferencesStore reopened(dir, clock);
    EXPECT_EQ(reopened.GetInt("LEVEL_REACHED"), 3);
    EXPECT_EQ(reopened.GetFloat("MusicVolume"), 0.5f);
    EXPECT_EQ(reopened.GetInt("Min"), INT32_MIN);
    EXPECT_EQ(reopened.GetInt("Max"), INT32_MAX);
    EXPECT_EQ(reopened.GetString("key_user_data"), tricky);
    EXPECT_EQ(reopened.GetString(""), "empty key");
    // Filling the store from the file does not count as a change.
    EXPECT_FALSE(reopened.Dirty());
    EXPECT_EQ(ErrorLines(), 0u);
}

TEST_F(PrefsTest, ReadsAHandWrittenFile) {
    // Also shows what is tolerated: a whole number such as 2 for a float, and an unknown key
    // beside entries.
    WriteFile(File(), R"({ "version": 1, "entries": { "LEVEL_REACHED": { "type": "int", "value": 3 },
                              "MusicVolume": { "type": "float", "value": 0.5 },
                              "Whole": { "type": "float", "value": 2 } }, "extra": true })");
    PreferencesStore store(dir, clock);
    EXPECT_EQ(store.GetInt("LEVEL_REACHED"), 3);
    EXPECT_EQ(store.GetFloat("MusicVolume"), 0.5f);
    EXPECT_EQ(store.GetFloat("Whole"), 2.0f);
    EXPECT_EQ(ErrorLines(), 0u);
}

std::string FloatKey(std::size_t i) {
    std::string key = "f";
    key += std::to_string(i);
    return key;
}

TEST_F(PrefsTest, FloatsComeBackBitForBit) {
    // The order matters, because the text checks at the end look up index 0 (0.1) and index 9
    // (3.0). 1e-45f becomes the smallest float above zero, and 16777216 is 2^24, from where floats
    // can no longer hold every integer.
    std::vector<float> values = {0.1f, 1.0f / 3.0f, 0.5f, -0.0f, 1e-45f, FLT_MIN, FLT_MAX, -FLT_MAX,
                                 16777216.0f, 3.0f, 123456.789f, 1e30f,
                                 // its shortest text narrows to a neighbour when read through a double
                                 7.038531e-26f, -7.038531e-26f};
    // The fixed seed gives the same values in each run. Raw bit patterns reach all sizes of
    // number, which an even spread over a range would not.
    std::mt19937 bits(12345);
    while (values.size() < 2000) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
        // Infinities and NaN also turn up among random bits and are left out; the store refuses
        // NaN.
        if (std::isfinite(f)) values.push_back(f);
    }
    {
        PreferencesStore store(dir, clock);
        for (std::size_t i = 0; i < values.size(); ++i) store.SetFloat(FloatKey(i), values[i]);
        ASSERT_TRUE(store.FlushIfDirty());
    }
    PreferencesStore reopened(dir, clock);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // No stored value is NaN, so a missing key cannot pass as a match.
        const float back = reopened.GetFloat(FloatKey(i), std::nanf(""));
        // Comparing bits tells -0.0 from 0.0, which == does not.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(values[i]))
            << "value " << values[i];
    }
    // Written as people would write them, not as the nearest double's long expansion.
    const std::string text = ReadFile(File());
    EXPECT_NE(text.find(R"("f0": { "type": "float", "value": 0.1 })"), std::string::npos);
    EXPECT_NE(text.find(R"("f9": { "type": "float", "value": 3.0 })"), std::string::npos);
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideAndDefaultsApply) {
    // Each text fails as a whole, so nothing is rescued from it, not even from the truncated one,
    // where a key can still be made out.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty file", ""},
        {"truncated", R"({ "version": 1, "entries": { "LEVEL_REACHED": { "type": "int", "val)"},
        {"not json", "LEVEL_REACHED=3"},
        {"array at top", "[1, 2]"},
        {"wrong version", R"({ "version": 2, "entries": {} })"},
        {"version as text", R"({ "version": "1", "entries": {} })"},
        {"no entries", R"({ "version": 1 })"},
        {"entries not an object", R"({ "version": 1, "entries": [] })"},
        {"invalid UTF-8",
         "{ \"version\": 1, \"entries\": { \"a\": { \"type\": \"string\", \"value\": \"\xff\" } } }"},
        {"nested too deep",
         R"({ "version": 1, "entries": { "a": { "type": "string", "value": )" + DeepJson(1000) + " } } }"},
    };
    constexpr std::int64_t NOW_S = 1766462400;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Every case uses the same second, so a file left from the case before would push this one
        // to a name ending in -2.
        fs::remove_all(dir);
        fs::create_directory(dir);
        WriteFile(File(), text);
        // This clock runs on in real time. Starting on a whole second leaves almost 1000 ms in
        // which the store gets the name expected below.
        ASSERT_TRUE(clock.SetTo(NOW_S * 1000));
        Log::Clear();

        PreferencesStore store(dir, clock);
        EXPECT_TRUE(store.All().empty());
        EXPECT_EQ(store.GetInt("LEVEL_REACHED", 1), 1);
        ASSERT_EQ(ErrorLines(), 1u);
        EXPECT_NE(Log::Lines().back().text.find(File().string()), std::string::npos)
            << Log::Lines().back().text;
        EXPECT_FALSE(fs::exists(File()));
        const fs::path aside = dir / "prefs.json.corrupt-1766462400";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadFile(aside), text);

        // The next save starts a fresh file and leaves the moved one alone.
        store.SetInt("LEVEL_REACHED", 2);
        ASSERT_TRUE(store.FlushIfDirty());
        // Read through a new store, so the value comes from the file and not from memory.
        EXPECT_EQ(PreferencesStore(dir, clock).GetInt("LEVEL_REACHED"), 2);
        EXPECT_EQ(ReadFile(aside), text);
    }
}

TEST_F(PrefsTest, AFolderInPlaceOfTheFileIsMovedAsideToo) {
    ASSERT_TRUE(clock.SetTo(std::int64_t{1766462400000}));
    fs::create_directory(File());
    PreferencesStore store(dir, clock);
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_TRUE(Log::Contains("is a folder"));
    EXPECT_TRUE(fs::is_directory(dir / "prefs.json.corrupt-1766462400"));
    store.SetInt("a", 1);
    // Moving the folder away frees the name, so the save can create a regular file there.
    EXPECT_TRUE(store.FlushIfDirty());
}

TEST_F(PrefsTest, MovingAsideNeverOverwritesAnEarlierCorruptFile) {
    ASSERT_TRUE(clock.SetTo(std::int64_t{1766462400000}));
    for (const char* text : {"first", "second", "third"}) {
        WriteFile(File(), text);
        // Opening is enough: the constructor moves the bad file aside, which leaves the name free
        // for the next round.
        PreferencesStore store(dir, clock);
    }
    // All three fall in the same second, so the second and third names get a counter that starts
    // at 2.
    EXPECT_EQ(CorruptFiles(dir),
              (std::vector<std::string>{"prefs.json.corrupt-1766462400", "prefs.json.corrupt-1766462400-2",
                                        "prefs.json.corrupt-1766462400-3"}));
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1766462400"), "first");
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1766462400-3"), "third");
    EXPECT_EQ(ErrorLines(), 3u);
}

TEST_F(PrefsTest, BadEntriesAreSkippedOneLineEach) {
    // The limits are tested from both sides: -2147483648 is the smallest int and is kept, while
    // one below it and one above 2147483647 are refused. 1e39 is beyond the largest float, about
    // 3.4e38.
    WriteFile(File(), R"({ "version": 1, "entries": {
        "Good": { "type": "int", "value": -2147483648 },
        "AlsoGood": { "type": "string", "value": "ok" },
        "UnknownType": { "type": "bool", "value": true },
        "IntAsText": { "type": "int", "value": "3" },
        "IntTooBig": { "type": "int", "value": 2147483648 },
        "IntTooSmall": { "type": "int", "value": -2147483649 },
        "IntFraction": { "type": "int", "value": 3.5 },
        "FloatTooBig": { "type": "float", "value": 1e39 },
        "StringAsNumber": { "type": "string", "value": 1 },
        "NoValue": { "type": "int" },
        "NoType": { "value": 1 },
        "NotAnObject": 5,
        "a/b~c": { "type": "float", "value": null } } })");
    PreferencesStore store(dir, clock);
    EXPECT_EQ(store.All().size(), 2u);
    EXPECT_EQ(store.GetInt("Good"), INT32_MIN);
    EXPECT_EQ(store.GetString("AlsoGood"), "ok");
    // Thirteen entries, of which two are good.
    EXPECT_EQ(ErrorLines(), 11u);
    EXPECT_TRUE(Log::Contains("/entries/IntTooBig: expected \"value\" to be a 32-bit integer"));
    EXPECT_TRUE(Log::Contains("/entries/UnknownType: unknown type \"bool\""));
    // The path is a JSON Pointer, where ~ is written ~0 and / is written ~1, so the key a/b~c
    // appears as a~1b~0c.
    EXPECT_TRUE(Log::Contains("/entries/a~1b~0c:"));
    // Bad entries do not condemn the file, so it stays where it is.
    EXPECT_TRUE(CorruptFiles(dir).empty());
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PrefsTest, FailedSaveKeepsChangesForTheNextAttempt) {
    const fs::path sub = dir / "data";
    fs::create_directory(sub);
    PreferencesStore store(sub, clock);
    store.SetInt("LEVEL_REACHED", 5);
    fs::remove_all(sub);  // the folder vanished (storage unmounted, cleared by the user...)

    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("LEVEL_REACHED"), 5);
    // Two failed attempts leave one line, so a failure that goes on does not fill the log.
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_TRUE(Log::Contains(sub.string()));

    store.SetString("Name", "after");
    // The store did not recreate the folder by itself; saving works again only once it is back.
    fs::create_directory(sub);
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(store.Dirty());
    PreferencesStore reopened(sub, clock);
    // This value was set before the failures and Name after them; one later save has to carry
    // both.
    EXPECT_EQ(reopened.GetInt("LEVEL_REACHED"), 5);
    EXPECT_EQ(reopened.GetString("Name"), "after");
    EXPECT_FALSE(fs::exists(sub / "prefs.json.tmp"));
}

TEST_F(PrefsTest, AWorldKeepsItsPreferencesInTheStoreItsServicesHoldElseInMemory) {
    {
        engine::World world;
        world.prefs().SetInt("LEVEL_REACHED", 4);
        EXPECT_EQ(world.prefs().GetInt("LEVEL_REACHED", 1), 4);
        EXPECT_TRUE(world.prefs().File().empty()) << "a memory store";
    }
    // Declared before the world that uses it, so it is destroyed after that world.
    engine::Services services;
    // Ownership goes to the services, and the reference returned is used below to check that the
    // world uses this very store.
    PreferencesStore& store =
        services.Provide(std::make_unique<PreferencesStore>(dir, services.Get<engine::Clock>()));
    engine::World world(services);
    EXPECT_EQ(&world.prefs(), &store);
    EXPECT_FALSE(world.prefs().HasKey("LEVEL_REACHED")) << "nothing carried over from another world";
    world.prefs().SetString("Name", "n");
    EXPECT_TRUE(world.prefs().FlushIfDirty());
    EXPECT_EQ(PreferencesStore(dir, clock).GetString("Name"), "n");
}

// A writer killed at random moments must leave a file that parses and holds every save it reported.
constexpr int SLOTS = 16;

// Body of the child process; it ends only through _exit or a kill. Save n writes the counter and
// one int, float and string into slot n % 16, so the file holds the last 16 saves: save 35 goes to
// slot 3 and replaces save 19. The number is reported only after FlushIfDirty returned true, so
// every reported save should be in the file.
[[noreturn]] void RunWriter(const fs::path& dir, int reportFd) {
    const engine::Clock clock;
    PreferencesStore store(dir, clock);
    // Carries on from the last save on disk, so the numbers keep rising from one kill to the next.
    int n = store.GetInt("counter", 0);
    for (;;) {
        ++n;
        const std::string slot = std::to_string(n % SLOTS);
        store.SetInt("counter", n);
        store.SetInt("i" + slot, n);
        store.SetFloat("f" + slot, static_cast<float>(n) * 0.1f);
        // Varying lengths so a torn write would show as a short or mixed file.
        store.SetString("s" + slot,
                        std::string(static_cast<std::size_t>(n % 97) * 13, 'x') + std::to_string(n));
        // The two exit codes tell a failed save (3) from a failed report (4).
        if (!store.FlushIfDirty()) _exit(3);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

TEST_F(PrefsTest, SurvivesBeingKilledMidSave) {
    constexpr int KILLS = 120;
    // The seed differs in each run and is shown when a check fails. It fixes only the pauses, not
    // how the two processes are scheduled.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pauseUs(0, 3000);

    int lastReported = 0;
    int unreportedSaves = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // Never returns, so the child cannot run on into the parent's checks or destructors.
            RunWriter(dir, fds[1]);
        }
        // The parent has to drop its copy of the write end; otherwise reading after the kill would
        // wait forever and not meet the end of the pipe.
        close(fds[1]);
        int n = 0;
        // Waiting for the first report makes sure that each round completes at least one save
        // before the kill.
        ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n)) << "writer died early";
        lastReported = n;
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        // After this the child is gone and nothing else writes to the file while it is checked.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) lastReported = n;
        // Reports sent before the kill stay in the pipe, and the loop above read until its end, so
        // lastReported is the newest one.
        close(fds[0]);

        SCOPED_TRACE("kill " + std::to_string(kill) + ", last reported save " + std::to_string(lastReported));
        // The raw text is checked before a store is opened, because opening would move a broken
        // file aside.
        ASSERT_TRUE(nlohmann::json::accept(ReadFile(File())));
        Log::Clear();
        PreferencesStore store(dir, clock);
        ASSERT_EQ(ErrorLines(), 0u) << Log::Lines().front().text;
        const int saved = store.GetInt("counter", -1);
        // The save after the last report may have completed before the kill, never more than that.
        ASSERT_TRUE(saved == lastReported || saved == lastReported + 1) << "file holds save " << saved;
        // Adds 1 when the kill came after the save but before its report, else 0.
        unreportedSaves += saved - lastReported;
        // Goes back through the last 16 saves, each in a slot of its own: with saved = 35 these
        // are 35 down to 20. Early on it stops at save 1, as the remaining slots were never
        // written.
        for (int m = saved; m > saved - SLOTS && m > 0; --m) {
            const std::string slot = std::to_string(m % SLOTS);
            ASSERT_EQ(store.GetInt("i" + slot, -1), m);
            // Uses the same expression as the writer, so an exact comparison holds.
            ASSERT_EQ(store.GetFloat("f" + slot, -1.f), static_cast<float>(m) * 0.1f);
            ASSERT_EQ(store.GetString("s" + slot),
                      std::string(static_cast<std::size_t>(m % 97) * 13, 'x') + std::to_string(m));
        }
        lastReported = saved;
    }
    // Across all the kills no store found a file it had to move aside.
    EXPECT_TRUE(CorruptFiles(dir).empty());
    RecordProperty("unreported_saves", unreportedSaves);
}

}  // namespace
