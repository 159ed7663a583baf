#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// How a program started by a tool ended.
struct ProcessOutcome {
    enum class Kind { Exited, Signaled, TimedOut, NotStarted };
    Kind kind = Kind::NotStarted;
    int code = 0;       // the exit code or the signal number
    std::string error;  // why it could not be started
    bool ok() const { return kind == Kind::Exited && code == 0; }
};

// Runs args[0] with the other arguments in `workDir`, its stdout and stderr into `logFile`, and
// kills it once `timeout` has passed. Uses posix_spawn, so several threads may call it at once.
ProcessOutcome RunProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                          const std::filesystem::path& logFile, std::chrono::milliseconds timeout);

// "the game exited with code 3", "did not end within 120 s", ...
std::string Describe(const ProcessOutcome& outcome, std::chrono::milliseconds timeout);

// The game's command line for a headless scripted run on its own data folder: the same run for
// every tool, so what one tool finds another one replays. Relative paths are taken from the
// tool's working folder.
std::vector<std::string> ScriptedGameRun(const std::filesystem::path& game,
                                         const std::filesystem::path& assets,
                                         const std::filesystem::path& dataDir,
                                         const std::filesystem::path& script);

// A program installed beside the running tool (the game beside levelcheck).
std::filesystem::path Sibling(const std::string& name);

// The last `count` lines of a file, each indented by four spaces.
std::string Tail(const std::filesystem::path& file, std::size_t count);

// A fresh folder under the system temp folder, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // False, with `error()` saying why, when the folder could not be made.
    bool ok() const { return !m_path.empty(); }
    const std::string& error() const { return m_error; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::string m_error;
};

}  // namespace tools
