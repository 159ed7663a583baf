// replayfind: finds a replay that plays a level to its finish, by playing the real game.
//
//   replayfind LEVEL [--assets DIR] [--game FILE] [--out FILE] [--route "x,y x,y ..."]
//              [--time-limit SECONDS] [--jobs N] [--seed N] [--no-polish]
//
// Writes the replay (the format of assets/Replays/) once it passes as levelcheck plays it, then
// again after taking out the taps and key flickers it does not need. Exit codes: 0 a replay was
// written, 1 none was found in time or the game failed, 2 a bad command line or level.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "engine/core/Services.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "tools/replayfind/LevelMap.h"
#include "tools/replayfind/Polish.h"
#include "tools/replayfind/ReplayCheck.h"
#include "tools/replayfind/Route.h"
#include "tools/replayfind/Search.h"
#include "tools/support/GameProcess.h"

namespace fs = std::filesystem;
using namespace replayfind;

namespace {

// Counted from the moment polishing starts, not from the start of the search, so it comes on top
// of --time-limit.
constexpr std::chrono::seconds POLISH_TIME{90};

// Hands the code back so that main can report and leave in one statement, as in `return Fail(2,
// error)`.
int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "replayfind: %s\n", message.c_str());
    return code;
}

// Replaces whatever the file held. `error` is set only on failure; a folder that could not be
// created is not reported on its own but shows up as a stream that failed to open.
bool WriteReplay(const fs::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file);
    out << text;
    // Closing flushes the buffer, so a write that fails only at that point, as on a full disk, is
    // still seen by the test of `out` below.
    out.close();
    if (!out) error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli("Finds a replay that plays a level to its finish, by playing the real game.");
    int level = 0;
    std::string assetsDir, gamePath, outPath, routeText;
    int timeLimit = 300;
    // hardware_concurrency() may return 0 when the count is unknown; the max turns that into one
    // job.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    unsigned seed = 1;
    bool noPolish = false;
    cli.add_option("level", level, "the level index (Prefabs/Levels/Level_N)")->required();
    cli.add_option("--assets", assetsDir, "the assets folder (default: found as the game finds it)");
    cli.add_option("--game", gamePath, "the game executable (default: trickstep beside replayfind)");
    cli.add_option("--out", outPath, "where to write the replay (default: Level_N.json here)");
    cli.add_option("--route", routeText,
                   "waypoints to pass in order before the finish, \"x,y x,y ...\" in level units");
    cli.add_option("--time-limit", timeLimit, "seconds of searching before giving up")
        ->check(CLI::PositiveNumber);
    cli.add_option("--jobs", jobs, "games played at once (default: one per core)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", seed, "seed of the search's choices");
    cli.add_flag("--no-polish", noPolish, "keep the replay as found, taps and flickers included");
    CLI11_PARSE(cli, argc, argv);

    if (level < 0) return Fail(2, fmt::format("the level index must be 0 or more, not {}", level));
    // Set before the services are built, so it already holds while they and the level load.
    engine::Log::SetQuiet(true);
    engine::Services services(assetsDir.empty() ? engine::AssetPaths::Find() : fs::path(assetsDir));
    // Made absolute so that the path means the same whatever working directory it is later used
    // from.
    const fs::path assets = fs::absolute(services.assets().root());
    if (!fs::is_directory(assets))
        return Fail(2, "no assets folder at " + assets.string() + " (use --assets DIR)");
    const fs::path game = gamePath.empty() ? tools::Sibling("trickstep") : fs::path(gamePath);
    const fs::path out = outPath.empty() ? fs::path(fmt::format("Level_{}.json", level)) : fs::path(outPath);

    std::string error;
    // An empty optional means the text did not parse, with the reason in `error`; a route without
    // waypoints is a different result and goes on.
    const auto route = ParseRoute(routeText, error);
    if (!route) return Fail(2, "--route: " + error);
    const auto map = LevelMap::Load(services, level, error);
    if (!map) return Fail(2, error);
    // Checked before any game is played, so a mistyped waypoint ends at once with code 2 instead
    // of using up the search time.
    for (const glm::vec2 waypoint : *route) {
        if (map->OpenCellsNear(waypoint, WAYPOINT_RADIUS).empty())
            return Fail(2, fmt::format("--route: the waypoint ({}, {}) has no open place within {} units",
                                       waypoint.x, waypoint.y, WAYPOINT_RADIUS));
    }
    const std::string levelObject = "/Level/" + map->rootName();

    const auto started = std::chrono::steady_clock::now();
    // Search holds references to the map, the runner and the check, so all three are declared
    // before it and outlive it. The check and the search get the same route.
    const GameRunner runner(game, assets, level);
    const ReplayCheck check(runner, level, levelObject, *route);
    // The settings are filled by position, so this list must follow the field order of
    // SearchSettings: level, route, time limit, jobs, seed.
    Search search({level, *route, std::chrono::seconds(timeLimit), jobs, seed}, *map, runner, check);
    // Progress goes to stderr, as do the tool's own messages.
    const auto found = search.Run(std::cerr);
    if (!found) return Fail(1, search.failure());
    // Reads the clock at each call, so the figure printed below includes writing the file but not
    // loading the level.
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // Written before polishing starts, so a usable replay is on disk even if polishing is
    // interrupted or gains nothing.
    if (!WriteReplay(out, check.Text(*found), error)) return Fail(1, error);
    std::fprintf(stderr, "replayfind: found a replay of level %d in %.0f s (%d runs); wrote %s\n", level,
                 seconds(), search.runs(), out.string().c_str());
    if (noPolish) return 0;

    Polish polish(check, jobs);
    // Takes a point in time rather than a duration, so the 90 seconds are added to the current
    // time here.
    const Plan polished = polish.Run(*found, std::chrono::steady_clock::now() + POLISH_TIME);
    // Played once more exactly as written, the way levelcheck will play it.
    if (polished != *found && runner.Run(check.Text(polished), 0).failure.empty()) {
        // Overwrites the first replay, and only when the plan changed and its run reported no
        // failure; otherwise the replay as found stays in place.
        if (!WriteReplay(out, check.Text(polished), error)) return Fail(1, error);
        std::fprintf(stderr, "replayfind: polished it in %d more runs; wrote %s\n", polish.runs(),
                     out.string().c_str());
    }
    // Also reached when the polished plan was dropped: the first replay was written, which is what
    // code 0 promises.
    return 0;
}
