// soak: plays the headless game for a long time with a seeded random-input bot and reports what
// happened and whether memory stayed flat.
//
//   soak [--frames N] [--seed S] [--game FILE] [--assets DIR] [--keep-script FILE]
//
// The bot writes one scenario script and runs the game on it (on a fresh data folder): round
// after round it picks a level at random and either plays the level's replay to the finish,
// mashes random keys on it (dying as it goes, pausing and resuming), or wanders the menus by
// keys; after the random rounds the game quits and starts again, as a player reopening it. It reports the
// frames run, the deaths ("Die here") and completions ("complete_level") of the game's log, and the game's
// resident memory: its peak over the first and over the last tenth of the run. Exit code 0 when the game
// ended normally, 1 when it failed or crashed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/core/JsonText.h"
#include "tools/support/GameProcess.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keys the bot presses in play and in menus.
const std::vector<std::string> PLAY_KEYS = {"a",          "d",       "space",    "leftArrow",
                                            "rightArrow", "upArrow", "leftShift"};
const std::vector<std::string> MENU_KEYS = {"upArrow",    "downArrow", "leftArrow",
                                            "rightArrow", "enter",     "escape"};

constexpr int FINISH_FRAMES = 240;
constexpr long SCRIPT_MARGIN_FRAMES = 1000;

struct Replay {
    int level = 0;
    json steps;
};

std::optional<std::vector<Replay>> ReadReplays(const fs::path& assets) {
    std::vector<Replay> replays;
    const std::regex name("Level_([0-9]+)\\.json");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assets / "Replays", ec)) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, match, name)) continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const auto script = engine::JsonText::Parse(text, error);
        if (!script || !(*script)["steps"].is_array()) {
            std::fprintf(stderr, "soak: %s: %s\n", entry.path().c_str(),
                         error.empty() ? "no steps" : error.c_str());
            return std::nullopt;
        }
        Replay replay{std::stoi(match[1]), json::array()};
        for (const json& step : (*script)["steps"]) {
            if (step.contains("expect")) continue;
            // What a replay waits for at its end holds on a fresh install only; the bot waits
            // the time a finish takes instead, so a missed finish is no failure.
            if (step.contains("until") && step["until"].contains("pref")) {
                replay.steps.push_back({{"frames", FINISH_FRAMES}});
                continue;
            }
            replay.steps.push_back(step);
        }
        replays.push_back(std::move(replay));
    }
    if (ec || replays.empty()) {
        std::fprintf(stderr, "soak: no replays in %s\n", (assets / "Replays").c_str());
        return std::nullopt;
    }
    std::sort(replays.begin(), replays.end(),
              [](const Replay& a, const Replay& b) { return a.level < b.level; });
    return replays;
}

// Writes the bot's script: rounds until the frames it waits for reach `frames`. Waits on a
// condition only lengthen a round, so the game runs at least that many frames.
class ScriptWriter {
public:
    ScriptWriter(const std::vector<Replay>& replays, unsigned seed) : m_replays(replays), m_random(seed) {}

    json Write(long frames) {
        while (m_frames < frames) {
            const Replay& replay = m_replays[Pick(m_replays.size())];
            switch (Pick(4)) {
                case 0:
                    Finish(replay);
                    break;
                case 1:
                    Menus();
                    break;
                default:
                    Mash(replay.level);
                    break;
            }
        }
        return m_steps;
    }

private:
    std::size_t Pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random);
    }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    void Wait(int frames) {
        m_steps.push_back({{"frames", frames}});
        m_frames += frames;
    }
    void Press(const std::string& key, int hold) {
        m_steps.push_back({{"key", key}, {"down", true}});
        Wait(hold);
        m_steps.push_back({{"key", key}, {"down", false}});
    }
    void StartLevel(int level) {
        m_steps.push_back({{"set_pref", {{"LEVEL_SELECTED", level}, {"LEVEL_REACHED", level}}}});
        m_steps.push_back({{"load_scene", "PlayScene"}});
        m_steps.push_back({{"until", {{"player", {{"canMove", true}}}}}, {"timeout_s", 10}});
    }

    void Finish(const Replay& replay) {
        for (const json& step : replay.steps) {
            m_steps.push_back(step);
            if (step.contains("frames")) m_frames += step["frames"].get<long>();
        }
        Wait(Between(30, 240));  // the popup and what it leads to
    }

    // Random keys held for random times, with a pause and a resume now and then.
    void Mash(int level) {
        StartLevel(level);
        const int presses = Between(10, 60);
        for (int i = 0; i < presses; ++i) {
            if (Pick(12) == 0) {
                Press("escape", 2);
                Wait(Between(5, 90));
                Press("escape", 2);
            }
            Press(PLAY_KEYS[Pick(PLAY_KEYS.size())], Between(1, 90));
            Wait(Between(0, 30));
        }
        Restart();
    }

    void Menus() {
        m_steps.push_back({{"load_scene", "Menu"}});
        m_steps.push_back({{"until", {{"scene", "Menu"}}}, {"timeout_s", 10}});
        const int presses = Between(5, 40);
        for (int i = 0; i < presses; ++i) {
            Press(MENU_KEYS[Pick(MENU_KEYS.size())], 2);
            Wait(Between(2, 40));
        }
        Restart();
    }

    // Random keys may leave a popup open or the game paused (time stopped), where no level would
    // load: the game closes, saving, and starts again on the same data folder.
    void Restart() { m_steps.push_back({{"restart", true}}); }

    const std::vector<Replay>& m_replays;
    std::mt19937 m_random;
    json m_steps = json::array();
    long m_frames = 0;
};

// Resident memory of a process in MB, or 0 once it is gone.
double ResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

std::size_t CountLines(const fs::path& log, const std::string& text) {
    std::ifstream in(log);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Plays the headless game with a seeded random-input bot and reports its memory"};
    long frames = 50000;
    unsigned seed = 1;
    std::string game = tools::Sibling("trickstep").string();
    std::string assets = engine::AssetPaths::Find().string();
    std::string keepScript;
    cli.add_option("--frames", frames, "frames to play at least")->check(CLI::Range(1L, 100000000L));
    cli.add_option("--seed", seed, "seed of the bot");
    cli.add_option("--game", game, "the game binary")->check(CLI::ExistingFile);
    cli.add_option("--assets", assets, "the assets folder")->check(CLI::ExistingDirectory);
    cli.add_option("--keep-script", keepScript, "also write the bot's script here");
    CLI11_PARSE(cli, argc, argv);

    const auto replays = ReadReplays(assets);
    if (!replays) return 1;
    tools::ScratchDir scratch("soak");
    if (!scratch.ok()) {
        std::fprintf(stderr, "soak: %s\n", scratch.error().c_str());
        return 1;
    }
    // The script outlasts the run, which --frames ends: exit code 0 then means every frame ran.
    const json script = {{"steps", ScriptWriter(*replays, seed).Write(frames + SCRIPT_MARGIN_FRAMES)}};
    const fs::path scriptFile = scratch.path() / "soak.json";
    std::ofstream(scriptFile) << script.dump() << "\n";
    if (!keepScript.empty()) std::ofstream(keepScript) << script.dump(1) << "\n";

    std::vector<std::string> args = tools::ScriptedGameRun(game, assets, scratch.path() / "data", scriptFile);
    // The game keeps the seed the replays were found with; the bot's seed varies the play.
    args.insert(args.end(), {"--log", "--frames", std::to_string(frames)});
    std::vector<char*> argvChild;
    for (std::string& arg : args) argvChild.push_back(arg.data());
    argvChild.push_back(nullptr);
    const fs::path log = scratch.path() / "game.log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argvChild[0], &files, nullptr, argvChild.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::fprintf(stderr, "soak: cannot start %s\n", game.c_str());
        return 1;
    }

    // Resident memory sampled every 50 ms, with the time it was taken.
    std::vector<std::pair<double, double>> samples;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (const double mb = ResidentMb(pid); mb > 0) samples.emplace_back(seconds, mb);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto peakBetween = [&](double from, double to) {
        double peak = 0;
        for (const auto& [at, mb] : samples) {
            if (at >= from && at <= to) peak = std::max(peak, mb);
        }
        return peak;
    };

    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("soak: seed %u, %ld frames in %.0f s, %zu deaths, %zu completions\n", seed, ok ? frames : 0L,
                seconds, CountLines(log, "Die here"), CountLines(log, "firebase: complete_level"));
    std::printf("soak: resident memory peak %.1f MB in the first tenth, %.1f MB in the last tenth\n",
                peakBetween(0, seconds / 10), peakBetween(seconds * 9 / 10, seconds));
    if (!ok) {
        std::fprintf(stderr, "soak: the game %s; its log ends:\n%s\n",
                     WIFSIGNALED(status) ? fmt::format("died of signal {}", WTERMSIG(status)).c_str()
                                         : fmt::format("exited with code {}", WEXITSTATUS(status)).c_str(),
                     tools::Tail(log, 30).c_str());
        if (keepScript.empty())
            std::fprintf(stderr, "soak: rerun with --keep-script FILE to see the script\n");
    }
    return ok ? 0 : 1;
}
