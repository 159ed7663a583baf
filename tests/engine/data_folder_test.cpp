// Every file the game keeps in its data folder is read and written without following a planted
// link or waiting on a special file: whatever sits under one of its names goes aside as
// <name>.corrupt-<unix time>, and the game goes on with a plain file of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"
#include "engine/device/DataDirLock.h"
#include "engine/device/Device.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/consent/ConsentStore.h"
#include "engine/store/Preferences.h"
#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr const char* OUTSIDE_TEXT = "the player's own file, elsewhere";

std::size_t ErrorLines() {
    std::size_t n = 0;
    for (const auto& line : Log::Lines()) n += line.level == LogLevel::Error;
    return n;
}

std::vector<std::string> Asides(const fs::path& dir, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with(name + ".corrupt-")) found.push_back(file);
    }
    return found;
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Log::Clear();
        clock.UseFrameTime(true);
        clock.SetTo(std::int64_t{1766462400000});
        fs::create_directory(data);
        WriteFile(outside, OUTSIDE_TEXT);
    }
    void TearDown() override { Log::SetQuiet(false); }

    engine::Clock clock;
    TempDir dir;
    const fs::path data = dir / "data";
    const fs::path outside = dir / "outside.txt";
};

// How the game opens one of its files, and whether it then has a plain file of its own there.
struct Reader {
    const char* name;
    std::function<void(const fs::path& data, const engine::Clock& clock)> open;
};

const Reader READERS[] = {
    {"prefs.json",
     [](const fs::path& data, const engine::Clock& clock) {
         engine::PreferencesStore store(data, clock);
         store.SetInt("Probe", 1);
         EXPECT_TRUE(store.FlushIfDirty());
     }},
    {"device_id",
     [](const fs::path& data, const engine::Clock& clock) { engine::Device().Open(data, clock); }},
    {"consent.json",
     [](const fs::path& data, const engine::Clock&) {
         engine::consent::ConsentStore store;
         store.Open(data);
         EXPECT_EQ(store.Read(), engine::consent::ConsentChoice::None);
         store.Write(engine::consent::ConsentChoice::Accepted);
     }},
    {"analytics.jsonl",
     [](const fs::path& data, const engine::Clock& clock) {
         engine::Analytics analytics(clock);
         EXPECT_TRUE(analytics.Open(data));
         analytics.LogEvent("probe");
     }},
    {"instance.lock",
     [](const fs::path& data, const engine::Clock& clock) {
         engine::DataDirLock lock(data, clock);
         EXPECT_EQ(lock.state(), engine::DataDirLock::State::Held) << lock.problem();
     }},
};

TEST_F(DataFolder, WhatIsNoPlainFileGoesAsideAndTheGameKeepsAFileOfItsOwn) {
    struct Planted {
        const char* kind;
        std::function<void(const fs::path& at, const fs::path& outside)> make;
    };
    const Planted planted[] = {
        {"a link to a file elsewhere",
         [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); }},
        {"a link to nothing",
         [](const fs::path& at, const fs::path& o) { fs::create_symlink(o / "gone", at); }},
        {"a link to a device",
         [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); }},
        {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
    };
    for (const Reader& reader : READERS) {
        for (const Planted& p : planted) {
            SCOPED_TRACE(std::string(reader.name) + " as " + p.kind);
            fs::remove_all(data);
            fs::create_directory(data);
            const fs::path file = data / reader.name;
            p.make(file, outside);
            Log::Clear();

            reader.open(data, clock);
            EXPECT_EQ(ErrorLines(), 1u);
            EXPECT_TRUE(Log::Contains(file.string()));
            EXPECT_EQ(Asides(data, reader.name).size(), 1u);
            EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
            EXPECT_EQ(ReadFile(outside), OUTSIDE_TEXT) << "nothing is written through a link";
        }
    }
}

TEST_F(DataFolder, AFileTooLargeToBeOneOfTheGamesGoesAside) {
    struct Case {
        const char* name;
        std::size_t size;
    };
    for (const Case& c : {Case{"prefs.json", engine::DataDir::MAX_FILE_BYTES + 1}, Case{"device_id", 5000},
                          Case{"consent.json", engine::DataDir::MAX_FILE_BYTES + 1}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directory(data);
        WriteFile(data / c.name, std::string(c.size, ' '));
        Log::Clear();
        for (const Reader& reader : READERS) {
            if (std::string(reader.name) == c.name) reader.open(data, clock);
        }
        EXPECT_EQ(ErrorLines(), 1u);
        EXPECT_TRUE(Log::Contains("is larger than"));
        const auto asides = Asides(data, c.name);
        ASSERT_EQ(asides.size(), 1u);
        EXPECT_EQ(fs::file_size(data / asides[0]), c.size);
    }
}

// A save goes through a temporary file made anew: one left by a killed save, or a link planted
// under its name, is replaced without its target being touched.
TEST_F(DataFolder, ASaveNeverWritesThroughWhatLiesUnderItsTemporaryName) {
    const fs::path temp = data / "prefs.json.tmp";
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a stale file");
        fs::remove(temp);
        if (link) {
            fs::create_symlink(outside, temp);
        } else {
            WriteFile(temp, "half a save");
        }
        engine::PreferencesStore store(data, clock);
        store.SetInt("Probe", link ? 1 : 2);
        ASSERT_TRUE(store.FlushIfDirty());
        EXPECT_EQ(engine::PreferencesStore(data, clock).GetInt("Probe"), link ? 1 : 2);
        EXPECT_EQ(ReadFile(outside), OUTSIDE_TEXT);
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    }
}

// Two games on one folder would each save what they hold and undo the other's progress: the
// second one starts from what the first saved and keeps the rest in memory, saying so.
TEST_F(DataFolder, ASecondGameOnTheFolderSavesNothing) {
    const std::string saved = R"({"version":1,"entries":{"LEVEL_REACHED":{"type":"int","value":4}}})";
    WriteFile(data / "prefs.json", saved);
    {
        engine::DataDirLock first(data, clock);
        ASSERT_EQ(first.state(), engine::DataDirLock::State::Held) << first.problem();
        EXPECT_EQ(engine::DataDirLock(data, clock).state(), engine::DataDirLock::State::Taken);

        const auto run =
            testing_support::RunTrickstep({"--headless", "--frames", "3", "--data-dir", data.string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(
            run.output.find("is in use by another running game; this one keeps its saves in memory only"),
            std::string::npos)
            << run.output;
        EXPECT_EQ(ReadFile(data / "prefs.json"), saved);
        EXPECT_FALSE(fs::exists(data / "device_id"));
    }
    // The lock goes with the game that held it.
    EXPECT_EQ(engine::DataDirLock(data, clock).state(), engine::DataDirLock::State::Held);
}

}  // namespace
