/*
 * Turns the arguments into an Options value, or into a printed message and an exit code. CLI11
 * fills the text options and flags directly, while the seed and the frame count land in local
 * strings and are converted after the parse, so that their errors can name the game's own range. A
 * caller that gets no options must pass on the exit code, which tells a help request from a bad
 * command line.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>

#include "engine/render/RendererChoice.h"

namespace app {
namespace {

// A whole number option read in full and range-checked here, so the error names the range the
// game takes rather than the range of the type it lands in.
std::optional<std::int64_t> WholeNumberIn(const char* option, std::int64_t min, std::int64_t max,
                                          const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Reading must stop exactly at the end of the text, so "12x" and an empty string fail. For the
    // seed, 4294967296 fits the 64-bit value but is one above the maximum, so the range test
    // refuses it.
    if (error == std::errc() && stop == end && value >= min && value <= max) return value;
    std::cerr << "trickstep: " << option << ": expected a whole number from " << min << " to " << max
              << ", got '" << text << "' (see --help)\n";
    return std::nullopt;
}

}  // namespace

std::optional<Options> ParseCommandLine(int argc, char** argv, int& exitCode) {
    Options options;
    CLI::App cli{"Trickstep, a 2D platform game"};
    cli.add_option("--data-dir", options.dataDir,
                   "Folder for saves (else $TRICKSTEP_DATA_DIR, else the user folder)");
    cli.add_option("--assets", options.assetsDir, "Folder of the game's assets");
    std::string seed;
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random generator, 0 to 4294967295");
    cli.add_flag("--log", options.log, "Keep the debug log on and write it to stderr");
    cli.add_option("--scene", options.scene, "Start in this scene instead of the first one");
    cli.add_flag("--headless", options.headless, "No window and no audio; fixed 1/60 s frames");
    std::string frames;
    auto* framesOption = cli.add_option(
        "--frames", frames, "Quit normally after this many frames, 1 to " + std::to_string(MAX_FRAMES));
    cli.add_option("--script", options.script, "Run a scenario script, then quit");
    cli.add_option("--screenshot", options.screenshot, "Write a PNG of the last frame (with --frames)");
    cli.add_option("--ads", options.ads, "Ad simulation settings, e.g. fill=never,viewer=skip");
    cli.add_option("--clock", options.clock,
                   "Start the device clock at this local time, e.g. 2027-01-05T23:59:00");
    cli.add_option("--renderer", options.renderer, "SDL render driver of the window")
        ->check(CLI::IsMember(engine::RenderDriverNames()));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The help exception derives from ParseError, so this handler must stay first; below the
        // other one, asking for help would end as an error with code 2.
        exitCode = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "trickstep: " << e.what() << " (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    // Set ahead of the remaining checks, so that each early return below reports bad input; only
    // the end of the function clears it.
    exitCode = 2;
    // Tests whether the option was given, not its value, so --seed 0 still fixes the seed.
    if (*seedOption) {
        const auto value = WholeNumberIn("--seed", 0, std::numeric_limits<std::uint32_t>::max(), seed);
        if (!value) return std::nullopt;
        options.seed = static_cast<unsigned>(*value);
    }
    if (*framesOption) {
        const auto value = WholeNumberIn("--frames", 1, MAX_FRAMES, frames);
        if (!value) return std::nullopt;
        // The cast loses nothing even where long has 32 bits, because MAX_FRAMES is the largest
        // value such a long holds.
        options.frames = static_cast<long>(*value);
    }
    if (!options.screenshot.empty() && !options.frames) {
        std::cerr << "trickstep: --screenshot needs --frames N\n";
        return std::nullopt;
    }
    exitCode = 0;
    return options;
}

}  // namespace app
