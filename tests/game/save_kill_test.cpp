// The game killed (SIGKILL) at random moments while it saves deaths, completions and purchases:
// every start afterwards reads a whole preferences file, and the user record in it is either the
// one saved last before the kill or the one being saved when it came.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDirLock.h"
#include "engine/device/Device.h"
#include "engine/store/Preferences.h"
#include "game/Manager/UserData.h"
#include "game/Manager/UserManager.h"
#include "tests/support/RunGame.h"

namespace {

namespace fs = std::filesystem;
using game::UserManager;

constexpr int KILLS = 200;

void Report(int fd, const std::string& line) {
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(1);
}

// The child: starts the game's save path on `dir` and saves a change of the user record after
// another, reporting each record before its write begins and once the write has returned.
[[noreturn]] void SaveForever(const fs::path& dir, int reportFd) {
    engine::Log::SetQuiet(true);
    engine::Services services;
    const engine::Clock& clock = services.Get<engine::Clock>();
    const engine::DataDirLock lock(dir, clock);
    if (lock.state() != engine::DataDirLock::State::Held) ::_exit(1);
    services.Get<engine::Device>().Open(dir, clock);
    services.Provide(std::make_unique<engine::PreferencesStore>(dir, clock));
    engine::World world(services);
    auto* user = world.CreateGameObject("UserManager")->AddComponent<UserManager>();
    engine::PreferencesStore& prefs = world.prefs();
    for (int i = 0;; ++i) {
        switch (i % 3) {
            case 0:  // a death
                user->AddLives(-1);
                break;
            case 1:  // a completion
                prefs.SetInt("LEVEL_REACHED", prefs.GetInt("LEVEL_REACHED") + 1);
                user->AddUserCoin(10);
                user->SaveData();
                break;
            default:  // a purchase
                user->AddUserCoin(-5);
                user->AddUserCharacters(static_cast<game::CharacterName>(2 + i % 20));
                user->SaveData();
                break;
        }
        Report(reportFd, "pending " + prefs.GetString(UserManager::KEY_USER_DATA));
        prefs.FlushIfDirty();
        Report(reportFd, "done");
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The records a start may read after the child reported `lines`: the last one written whole and,
// when a write was under way, the one it was writing. "" is no record stored yet.
std::vector<std::string> Acceptable(const std::vector<std::string>& lines, const std::string& before) {
    std::string committed = before, pending;
    for (const std::string& line : lines) {
        if (line.starts_with("pending ")) pending = line.substr(8);
        if (line == "done") committed = pending;
    }
    return {committed, pending};
}

bool HasCorruptCopy(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(SaveKill, EveryStartAfterAKillReadsTheOldOrTheNewRecord) {
    testing_support::TempDir dir;
    std::mt19937 random(20261226);
    std::uniform_int_distribution<int> delayMicroseconds(0, 8000);
    std::string stored;  // the record the last start read
    int killedMidWrite = 0;
    for (int round = 0; round < KILLS; ++round) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            SaveForever(dir.path(), report[1]);
        }
        ::close(report[1]);

        // Kill at a random moment once the first save has begun.
        std::string received;
        char buffer[4096];
        while (received.find("pending ") == std::string::npos) {
            const ssize_t n = ::read(report[0], buffer, sizeof buffer);
            ASSERT_GT(n, 0) << "round " << round << ": the child ended before saving";
            received.append(buffer, static_cast<std::size_t>(n));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        ::close(report[0]);

        const std::vector<std::string> lines = Lines(received);
        if (!lines.empty() && lines.back() != "done") ++killedMidWrite;
        const std::vector<std::string> acceptable = Acceptable(lines, stored);

        engine::Log::Clear();
        engine::Clock clock;
        const engine::DataDirLock lock(dir.path(), clock);
        ASSERT_EQ(lock.state(), engine::DataDirLock::State::Held)
            << "round " << round << ": the kill kept the lock";
        engine::PreferencesStore start(dir.path(), clock);
        ASSERT_FALSE(HasCorruptCopy(dir.path())) << "round " << round << ": the file was moved aside";
        for (const auto& line : engine::Log::Lines()) {
            ASSERT_NE(line.level, engine::LogLevel::Error) << "round " << round << ": " << line.text;
        }
        stored = start.GetString(UserManager::KEY_USER_DATA);
        ASSERT_TRUE(stored == acceptable[0] || stored == acceptable[1])
            << "round " << round << " read " << stored << "\nlast whole: " << acceptable[0]
            << "\nbeing written: " << acceptable[1];
        std::string error;
        if (!stored.empty()) {
            ASSERT_TRUE(game::UserData::FromJson(stored, error)) << "round " << round << ": " << error;
        }
    }
    // The kills must have hit saves under way, not only the moments between them.
    std::printf("%d kills, %d of them while a save was under way\n", KILLS, killedMidWrite);
    EXPECT_GT(killedMidWrite, KILLS / 10);
}
