/*
 * Plays a script in the game as a child process and turns the JSON dumps it leaves into probes.
 * The script, the log and the dumps share one scratch folder made for that run. A step that fails
 * ends the run early and puts the reason in the result, so callers look at the failure text before
 * they use the probes.
 */
#include "tools/replayfind/GameRunner.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace replayfind {

namespace {

// A search run plays at most a couple of minutes of game at far more than real speed.
constexpr std::chrono::milliseconds RUN_TIMEOUT{60000};
constexpr std::size_t FAILURE_TAIL_LINES = 8;

}  // namespace

GameRunner::GameRunner(fs::path game, fs::path assets, int level)
    : m_game(std::move(game)), m_assets(std::move(assets)), m_level(level) {}

std::string GameRunner::DumpName(int index) {
    return "probe-" + std::to_string(index) + ".json";
}

RunResult GameRunner::Run(const std::string& script, int dumps) const {
    RunResult result;
    const tools::ScratchDir dir("replayfind");
    if (!dir.ok()) {
        result.failure = dir.error();
        return result;
    }
    const fs::path scriptFile = dir.path() / "script.json";
    const fs::path log = dir.path() / "output.txt";
    {
        // The inner block ends the stream's life, which flushes and closes the script before the
        // game opens it.
        std::ofstream out(scriptFile);
        out << script;
        if (!out) {
            result.failure = "cannot write " + scriptFile.string();
            return result;
        }
    }
    result.outcome = tools::RunProcess(tools::ScriptedGameRun(m_game, m_assets, dir.path(), scriptFile),
                                       dir.path(), log, RUN_TIMEOUT);
    if (!result.outcome.ok()) {
        result.failure =
            tools::Describe(result.outcome, RUN_TIMEOUT) + "\n" + tools::Tail(log, FAILURE_TAIL_LINES);
        return result;
    }
    for (int i = 0; i < dumps; ++i) {
        std::ifstream in(dir.path() / DumpName(i));
        // The false turns parse exceptions off: an absent or broken file gives a discarded value,
        // which leaves error empty and selects the general message below.
        const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
        std::string error;
        const auto probe = dump.is_discarded() ? std::nullopt : ReadProbe(dump, m_level, error);
        if (!probe) {
            result.failure = "dump " + DumpName(i) + ": " + (error.empty() ? "missing or not JSON" : error);
            return result;
        }
        // Probes read before a bad dump stay in the result: if the second of three fails, one
        // remains beside the failure text.
        result.probes.push_back(*probe);
    }
    return result;
}

}  // namespace replayfind
