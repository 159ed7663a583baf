#pragma once

#include <optional>
#include <string>

namespace app {

// The most frames --frames takes: over a year of frames at 60 per second.
constexpr long MAX_FRAMES = 2147483647;

struct Options {
    std::string dataDir;
    std::string assetsDir;
    std::optional<unsigned> seed;
    bool log = false;
    std::string scene;
    bool headless = false;
    std::optional<long> frames;
    std::string script;
    std::string screenshot;
    std::string ads;
    std::string clock;
    std::string renderer;
};

// Parses the command line. On --help prints usage and returns exit code 0 in `exitCode`; on a
// bad command line prints one error line and sets exit code 2.
std::optional<Options> ParseCommandLine(int argc, char** argv, int& exitCode);

}  // namespace app
