#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/replayfind/Probe.h"
#include "tools/support/GameProcess.h"

namespace replayfind {

// What one run of the game gave back.
struct RunResult {
    tools::ProcessOutcome outcome;
    std::vector<Probe> probes;  // the dumps, in the order the script wrote them
    // Empty when the run is usable: else why not (the game failed, a dump is missing), with the
    // end of its output.
    std::string failure;
};

// Plays scripts in the real game binary, each in a fresh headless game on a fresh data folder
// with the seed levelcheck uses, so a run here is exactly the run the replay makes there. Safe to
// use from several threads at once.
class GameRunner {
public:
    GameRunner(std::filesystem::path game, std::filesystem::path assets, int level);

    // The file the script's `dump` number `index` writes (relative to the game's folder).
    static std::string DumpName(int index);
    // Plays `script`, which writes `dumps` dumps named by DumpName(0..dumps-1), and reads them.
    RunResult Run(const std::string& script, int dumps) const;

private:
    std::filesystem::path m_game;
    std::filesystem::path m_assets;
    int m_level;
};

}  // namespace replayfind
