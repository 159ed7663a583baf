/*
 * Runs a program such as the game as a child process and turns the way it ended into a result and
 * a readable message. ScriptedGameRun builds an argument list that RunProcess can spawn and poll
 * until it ends or is killed; Describe words the outcome and Tail quotes the end of a file such as
 * the log. ScratchDir owns a temporary folder for as long as the object lives. A failed spawn or
 * folder is reported in the returned or constructed object, so callers have to check it.
 */
#include "tools/support/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include <fmt/format.h>

extern char** environ;

namespace fs = std::filesystem;

namespace tools {

ProcessOutcome RunProcess(const std::vector<std::string>& args, const fs::path& workDir,
                          const fs::path& logFile, std::chrono::milliseconds timeout) {
    ProcessOutcome outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they were added. The log is opened before
    // the folder changes, so a relative `logFile` counts from the tool's folder, and stderr copies
    // a stdout that already points at the log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // The list must end in a null pointer; the other entries borrow the strings of `args`.
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (spawned != 0) {
        outcome.error = std::strerror(spawned);
        return outcome;
    }

    // Short runs are the common case (a search plays hundreds of them), so the first polls
    // come quickly and later ones back off.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::microseconds(500);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) {
            outcome.error = std::strerror(errno);
            return outcome;
        }
        // Checked after waitpid, so a child that has already ended is reported by its own status
        // even when the deadline has passed.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(child, &status, 0);
            outcome.kind = ProcessOutcome::Kind::TimedOut;
            return outcome;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 0.5, 1, 2, 4, 8, 16 and then 20 ms, so a timeout is noticed about 20 ms
        // late at worst.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    if (WIFEXITED(status)) {
        outcome.kind = ProcessOutcome::Kind::Exited;
        outcome.code = WEXITSTATUS(status);
    } else {
        outcome.kind = ProcessOutcome::Kind::Signaled;
        outcome.code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return outcome;
}

std::string Describe(const ProcessOutcome& outcome, std::chrono::milliseconds timeout) {
    switch (outcome.kind) {
        case ProcessOutcome::Kind::Exited:
            return fmt::format("the game exited with code {}", outcome.code);
        case ProcessOutcome::Kind::Signaled:
            return fmt::format("the game died of signal {}", outcome.code);
        case ProcessOutcome::Kind::TimedOut:
            // `timeout` should be the value given to RunProcess, as the outcome does not keep it;
            // 1500 ms reads as 1.5 s.
            return fmt::format("did not end within {} s", timeout.count() / 1000.0);
        case ProcessOutcome::Kind::NotStarted:
            break;
    }
    return "the game could not be started: " + outcome.error;
}

std::vector<std::string> ScriptedGameRun(const fs::path& game, const fs::path& assets,
                                         const fs::path& dataDir, const fs::path& script) {
    // The game runs in a folder of its own, so paths given relative to ours are made whole.
    return {fs::absolute(game).string(),
            "--headless",
            "--seed",
            "1",
            "--data-dir",
            fs::absolute(dataDir).string(),
            "--assets",
            fs::absolute(assets).string(),
            "--script",
            fs::absolute(script).string()};
}

fs::path Sibling(const std::string& name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(name) : self.parent_path() / name;
}

std::string Tail(const fs::path& file, std::size_t count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    // With 10 lines and a count of 3 this starts at index 7. The comparison keeps the unsigned
    // subtraction from wrapping when the file is shorter than `count`.
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        out += "    " + lines[i] + "\n";
    return out;
}

ScratchDir::ScratchDir(const std::string& prefix) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards. On failure
    // m_path stays empty, which is what ok() tests.
    if (mkdtemp(pattern.data())) {
        m_path = pattern;
    } else {
        m_error = std::string("cannot make a scratch folder: ") + std::strerror(errno);
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
}

}  // namespace tools
