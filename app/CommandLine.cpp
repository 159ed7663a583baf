#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/render/RendererChoice.h"

namespace app {

std::optional<Options> ParseCommandLine(int argc, char** argv, int& exitCode) {
    Options options;
    CLI::App cli{"Trickstep, a 2D platform game"};
    cli.add_option("--data-dir", options.dataDir,
                   "Folder for saves (else $TRICKSTEP_DATA_DIR, else the user folder)");
    cli.add_option("--assets", options.assetsDir, "Folder of the game's assets");
    unsigned seed = 0;
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random generator");
    cli.add_flag("--log", options.log, "Keep the debug log on and write it to stderr");
    cli.add_option("--scene", options.scene, "Start in this scene instead of the first one");
    cli.add_flag("--headless", options.headless, "No window and no audio; fixed 1/60 s frames");
    long frames = 0;
    auto* framesOption = cli.add_option("--frames", frames, "Quit normally after this many frames")
                             ->check(CLI::NonNegativeNumber);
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
        exitCode = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "trickstep: " << e.what() << " (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    if (*seedOption) options.seed = seed;
    if (*framesOption) options.frames = frames;
    if (!options.screenshot.empty() && !options.frames) {
        std::cerr << "trickstep: --screenshot needs --frames N\n";
        exitCode = 2;
        return std::nullopt;
    }
    exitCode = 0;
    return options;
}

}  // namespace app
