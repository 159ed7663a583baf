/*
 * Runs built programs as child processes for tests and gathers their exit codes and output.
 * Blocking runs pass through a shell and a pipe. Background runs fork and exec with their output
 * going to a file, which the caller can poll for text while the child works. A pid from a
 * background start is then handed to the wait, which reaps the child.
 */
#include "tests/support/RunGame.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

namespace {
// Single quotes stop the shell from expanding anything. A quote inside the text closes the string,
// adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
}  // namespace

GameRun RunBuilt(const std::string& program, const std::vector<std::string>& arguments) {
    std::string command = ShellQuote(std::string(TRICKSTEP_BINARY_DIR) + "/" + program);
    for (const auto& a : arguments) command += " " + ShellQuote(a);
    command += " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    // The pipe is read to its end first: pclose waits for the child, which could block forever on
    // a full pipe.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

GameRun RunTrickstep(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--assets", std::string(TRICKSTEP_SOURCE_DIR) + "/assets"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunBuilt("trickstep", all);
}

pid_t StartBuilt(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& output) {
    std::vector<std::string> args = {std::string(TRICKSTEP_BINARY_DIR) + "/" + program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const std::string outputFile = output.string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE* out = std::fopen(outputFile.c_str(), "w")) {
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
        }
        std::vector<char*> argv;
        // These pointers reach into args, which must stay unchanged until execv has taken them.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or print twice.
        _exit(127);
    }
    return pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // The clock is read only after a failed try, so even a zero timeout calls done once.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool WaitForFileText(const std::filesystem::path& file, const std::string& text,
                     std::chrono::seconds timeout) {
    // A file that does not exist yet reads as empty text, so polling may begin before the child
    // creates it.
    return WaitUntil([&] { return ReadFile(file).find(text) != std::string::npos; }, timeout);
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support
