#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace testing_support {

struct GameRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs a program of the build folder (build/levelcheck) with the arguments and waits for it.
GameRun RunBuilt(const std::string& program, const std::vector<std::string>& arguments);
// Runs build/trickstep with the arguments (asset folder from the source tree) and waits for it.
GameRun RunTrickstep(const std::vector<std::string>& arguments);

// Starts a program of the build folder in the background, stdout and stderr going to `output`.
pid_t StartBuilt(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& output);
// Waits for a started program: its exit code, or -1 when a signal ended it.
int WaitForExit(pid_t pid);
// Calls `done` every few milliseconds until it answers true; false once `timeout` of real time has
// passed. Work on another thread or process is waited for this way, with a timeout far past what
// it takes, since a fixed wait or a count of tries races a loaded machine.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(120));
// Polls until `file` holds `text`: a sign that a program got that far.
bool WaitForFileText(const std::filesystem::path& file, const std::string& text,
                     std::chrono::seconds timeout = std::chrono::seconds(120));

void WriteFile(const std::filesystem::path& file, const std::string& text);
std::string ReadFile(const std::filesystem::path& file);

}  // namespace testing_support
