// The executable seen from outside: options, exit codes, scripts and the data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "tests/support/DeepJson.h"
#include "tests/support/RunGame.h"

using namespace testing_support;

namespace {

// Counts matches rather than lines: two on one line count twice. The search resumes one character
// on, so overlapping matches count as well, and "aa" is found twice in "aaa".
int CountLines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The table pins four exit codes: 0 for a run that went well, 2 for options or scripts that are
// refused, 3 for a script step that did not hold, and 4 for a screenshot that could not be
// written.
TEST(CommandLine, ExitCodesOfOptionsAndScripts) {
    TempDir dir;
    WriteFile(dir / "ok.json",
              R"({ "steps": [ { "frames": 3 }, { "expect": { "scene": "Start Screen" } } ] })");
    WriteFile(dir / "wrong_scene.json",
              R"({ "steps": [ { "frames": 1 }, { "expect": { "scene": "Nowhere" } } ] })");
    WriteFile(dir / "not_json.json", R"({ "steps": [ )");
    // The brackets are balanced by the nesting helper and the closing text, so what stops this
    // script is its depth, far past the limit of 100 named in the expected message.
    WriteFile(dir / "deep.json",
              R"({ "steps": [ { "expect": { "pref": { "A": )" + DeepJson(100'000) + " } } } ] }");
    // The bad step comes second, so the message has to say step 1: steps count from zero.
    WriteFile(dir / "unknown_step.json", R"({ "steps": [ { "frames": 1 }, { "jump_around": 1 } ] })");
    WriteFile(dir / "bad_frames.json", R"({ "steps": [ { "frames": "many" } ] })");
    WriteFile(
        dir / "bad_conditions.json",
        R"({ "steps": [ { "expect": { "text": { "/Canvas/Title": "Hi" }, "log_count": { "x": -1 } } } ] })");
    // The scale is really 1, so an expected 0 has to fail. It must be compared like any other
    // number and not be taken for a condition left out.
    WriteFile(dir / "wrong_time_scale.json",
              R"({ "steps": [ { "frames": 1 }, { "expect": { "time_scale": 0 } } ] })");
    WriteFile(dir / "bad_key.json",
              R"({ "steps": [ { "key": "d", "down": true }, { "key": "hyper", "down": true } ] })");
    // One more than the largest 32-bit int. The value must be refused, since storing it would wrap
    // or lose it.
    WriteFile(dir / "pref_past_int.json",
              R"({ "steps": [ { "set_pref": { "LEVEL_REACHED": 2147483648 } } ] })");
    // The largest float is about 3.4e38, so 1e39 fits neither of the number types a pref can hold.
    WriteFile(dir / "pref_past_float.json",
              R"({ "steps": [ { "expect": { "pref": { "Volume": 1e39 } } } ] })");
    WriteFile(dir / "pref_below_int.json", R"({ "steps": [ { "set_pref": { "Coins": -2147483649 } } ] })");
    // The two ends of the int range are still allowed, and reading them back shows that neither
    // was changed on the way.
    WriteFile(dir / "pref_at_int_ends.json",
              R"({ "steps": [ { "set_pref": { "Low": -2147483648, "High": 2147483647 } },
        { "expect": { "pref": { "Low": -2147483648, "High": 2147483647 } } } ] })");
    // No script here sets this pref, so the wait can end only by its half-second limit, which
    // counts as a failed step and not as a bad script.
    WriteFile(dir / "until_timeout.json",
              R"({ "steps": [ { "until": { "pref": { "NEVER": 1 } }, "timeout_s": 0.5 } ] })");
    // All the runs share this folder, so prefs set by one case are there for the next. A new case
    // must not count on an empty store.
    const std::string data = (dir / "data").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string output;
    };
    // The numeric options are tried just outside their ranges: 0 frames, a count too long for 64
    // bits, trailing letters, and a seed of 4294967296, which is one past the largest unsigned
    // 32-bit value.
    const std::vector<Case> cases = {
        {{"--headless", "--frames", "120"}, 0, ""},
        {{"--headless", "--script", (dir / "ok.json").string()}, 0, ""},
        {{"--headless", "--script", (dir / "wrong_scene.json").string()},
         3,
         "step 1 (expect): scene: is 'Start Screen', expected 'Nowhere'"},
        {{"--headless", "--script", (dir / "until_timeout.json").string()},
         3,
         "step 0 (until): not reached within 0.5 s"},
        {{"--headless", "--script", (dir / "not_json.json").string()}, 2, "not valid JSON"},
        {{"--headless", "--script", (dir / "deep.json").string()},
         2,
         "not valid JSON: nested deeper than 100"},
        {{"--headless", "--script", (dir / "unknown_step.json").string()},
         2,
         "step 1: unknown step 'jump_around'"},
        {{"--headless", "--script", (dir / "bad_frames.json").string()},
         2,
         "step 0: expected a whole number of frames"},
        {{"--headless", "--script", (dir / "bad_key.json").string()}, 2, "step 1: unknown key \"hyper\""},
        {{"--headless", "--script", (dir / "bad_conditions.json").string()},
         2,
         "log_count: the count of 'x' must be a whole number"},
        {{"--headless", "--script", (dir / "wrong_time_scale.json").string()}, 3, "time_scale: is 1"},
        {{"--headless", "--script", (dir / "missing.json").string()}, 2, "cannot be read"},
        {{"--headless", "--script", (dir / "pref_past_int.json").string()},
         2,
         "value of 'LEVEL_REACHED' is 2147483648, past a 32-bit int or a float"},
        {{"--headless", "--script", (dir / "pref_past_float.json").string()},
         2,
         "value of 'Volume' is 1e+39"},
        {{"--headless", "--script", (dir / "pref_below_int.json").string()},
         2,
         "value of 'Coins' is -2147483649"},
        {{"--headless", "--script", (dir / "pref_at_int_ends.json").string()}, 0, ""},
        {{"--headless", "--frames", "-3"},
         2,
         "--frames: expected a whole number from 1 to 2147483647, got '-3'"},
        {{"--headless", "--frames", "0"}, 2, "--frames: expected a whole number from 1"},
        {{"--headless", "--frames", "99999999999999999999"}, 2, "got '99999999999999999999'"},
        {{"--headless", "--frames", "12x"}, 2, "got '12x'"},
        {{"--headless", "--frames", "1", "--seed", "4294967296"},
         2,
         "--seed: expected a whole number from 0 to"},
        {{"--headless", "--frames", "2", "--screenshot", (dir / "no-such-folder" / "shot.png").string()},
         4,
         "cannot open the file for writing: No such file or directory"},
        {{"--headless", "--no-such-option"}, 2, "no-such-option"},
        {{"--headless", "--frames", "1", "--clock", "yesterday"}, 2, "--clock"},
        {{"--headless", "--frames", "1", "--scene", "Atlantis"}, 2, "no scene 'Atlantis'"},
        {{"--headless", "--frames", "1", "--renderer", "vulkan9"}, 2, "--renderer: vulkan9 not in"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Added to a copy, so the case's own list stays as written for the failure message.
        // Without a folder named here the runs would use the game's usual one.
        args.insert(args.begin(), {"--data-dir", data});
        const GameRun run = RunTrickstep(args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(run.exitCode, c.exitCode) << joined << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << joined << "\n" << run.output;
    }
}

// Two separate processes share one data folder: the first stores an int, a float and a string, and
// the second can find them only if they reached the disk.
TEST(CommandLine, ScriptSetsPrefsThatSurviveARestartAndDumpsState) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    WriteFile(dir / "set.json",
              R"({ "steps": [ { "set_pref": { "LEVEL_REACHED": 3, "MusicVolume": 0.25, "Name": "Ann" } },
                                                { "frames": 1 } ] })");
    // The dump path is pasted into the JSON as it is, so the temporary folder's path must hold no
    // quote or backslash.
    WriteFile(dir / "check.json", R"({ "steps": [
        { "expect": { "pref": { "LEVEL_REACHED": 3, "MusicVolume": 0.25, "Name": "Ann" } } },
        { "clock_advance": "24h" },
        { "seconds": 0.5 },
        { "dump": ")" + (dir / "state.json").string() +
                                      R"(" } ] })");
    // The second run has nothing to find if this one failed, so the test stops here.
    ASSERT_EQ(
        RunTrickstep({"--headless", "--data-dir", data, "--script", (dir / "set.json").string()}).exitCode,
        0);
    const GameRun check =
        RunTrickstep({"--headless", "--data-dir", data, "--script", (dir / "check.json").string()});
    // An exit code of 0 already proves that the three prefs were read back, since a failed expect
    // gives 3.
    ASSERT_EQ(check.exitCode, 0) << check.output;
    const std::string state = ReadFile(dir / "state.json");
    EXPECT_NE(state.find("\"LEVEL_REACHED\": 3"), std::string::npos) << state;
    // At 60 frames a second, 0.5 s is 30 frames. Moving the clock on by 24 hours adds none, or the
    // count would be in the millions.
    EXPECT_NE(state.find("\"frame\": 30"), std::string::npos) << "0.5 s is 30 headless frames\n" << state;
    EXPECT_NE(state.find("\"scene\": \"Start Screen\""), std::string::npos) << state;
}

// A dump goes where the script says, but never through a link nor into a FIFO, a device or a
// folder; the script then fails, since whoever reads the dump would read the wrong thing.
TEST(CommandLine, ADumpRefusesWhatIsNoPlainFile) {
    TempDir dir;
    // The first link points at this file, and its text shows whether a dump went through.
    WriteFile(dir / "outside.txt", "kept");
    struct Case {
        const char* kind;
        std::function<void(const std::filesystem::path&)> make;
        const char* problem;
    };
    // The last two messages are the system's own. Opening a FIFO for writing without blocking
    // fails this way when nobody reads it, whereas a plain blocking open would wait for a reader
    // and hang the game.
    const Case cases[] = {
        {"a link", [&](const auto& at) { std::filesystem::create_symlink(dir / "outside.txt", at); },
         "it is a link"},
        {"a link to a device", [](const auto& at) { std::filesystem::create_symlink("/dev/null", at); },
         "it is a link"},
        {"a FIFO", [](const auto& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         "No such device or address"},
        {"a folder", [](const auto& at) { std::filesystem::create_directory(at); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind gets its own name, so what one case plants is not in the way of the next.
        const auto target = dir / (std::string(c.kind) + ".json");
        // A failed assertion inside one of these functions leaves only that function; the loop
        // carries on with the run.
        c.make(target);
        WriteFile(dir / "dump.json", R"({ "steps": [ { "dump": ")" + target.string() + R"(" } ] })");
        const GameRun run = RunTrickstep(
            {"--headless", "--data-dir", (dir / "data").string(), "--script", (dir / "dump.json").string()});
        // The script itself is well formed, so this is the code for a failed step, 3, and not the
        // 2 of a refused script.
        EXPECT_EQ(run.exitCode, 3) << run.output;
        EXPECT_NE(run.output.find("step 0 (dump): cannot write " + target.string() + ": " + c.problem),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(ReadFile(dir / "outside.txt"), "kept");
    }
}

// The restart step quits the normal way and opens the game again on the same data folder, at the
// first scene, with the rest of the script still to run.
TEST(CommandLine, RestartStepStartsTheGameAgainOnTheSameData) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    // The script moves to Menu before the first restart, so being in Showcase afterwards shows
    // that the scene is not carried over. No frames step stands between setting Runs to 2 and the
    // second restart, so the value must be saved without one.
    WriteFile(dir / "restart.json", R"({ "steps": [
        { "set_pref": { "Runs": 1 } }, { "load_scene": "Menu" }, { "frames": 2 },
        { "restart": true },
        { "expect": { "scene": "Showcase", "pref": { "Runs": 1 } } },
        { "set_pref": { "Runs": 2 } }, { "restart": true }, { "frames": 1 },
        { "expect": { "pref": { "Runs": 2 } } } ] })");
    // Only true is accepted as the value; other values make the script invalid before its step can
    // mean anything.
    WriteFile(dir / "bad.json", R"({ "steps": [ { "restart": "please" } ] })");
    // Showcase, named here, is the first scene that each restart returns to.
    const GameRun run = RunTrickstep({"--headless", "--data-dir", data, "--scene", "Showcase", "--script",
                                      (dir / "restart.json").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const GameRun bad =
        RunTrickstep({"--headless", "--data-dir", data, "--script", (dir / "bad.json").string()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("step 0: expected \"restart\": true"), std::string::npos) << bad.output;
}

TEST(CommandLine, CorruptPrefsAreMovedAsideAndTheGameStartsOnDefaults) {
    TempDir dir;
    const auto data = dir / "data";
    // The folder is made by hand because the broken store has to be in place before the game first
    // opens it.
    std::filesystem::create_directories(data);
    // The text stops in the middle of an entry, as a half-written file would.
    WriteFile(data / "prefs.json", "{ \"version\": 1, \"entries\": { \"LEVEL_REACHED\": ");
    // Setting a pref gives the game something to save, so a new store is written in place of the
    // one moved away.
    WriteFile(dir / "check.json", R"({ "steps": [ { "set_pref": { "Probe": 1 } }, { "frames": 2 } ] })");
    const GameRun run =
        RunTrickstep({"--headless", "--data-dir", data.string(), "--script", (dir / "check.json").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // One damaged file gives one error line; a second would mean it was reported twice or that
    // something else went wrong.
    EXPECT_EQ(CountLines(run.output, "[error]"), 1) << run.output;
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        // The whole name has to match, with nothing but digits after the last dash, so the new
        // prefs.json and any temporary file are not counted.
        if (std::regex_match(entry.path().filename().string(), std::regex(R"(prefs\.json\.corrupt-\d+)")))
            ++asides;
    }
    EXPECT_EQ(asides, 1);
    EXPECT_NE(ReadFile(data / "prefs.json").find("\"Probe\""), std::string::npos)
        << "a fresh store was saved";
}

TEST(CommandLine, SigtermQuitsNormally) {
    TempDir dir;
    const auto data = dir / "data";
    // So many frames, about 19 days of game time at 60 a second, that the script should not end by
    // itself before the signal comes.
    WriteFile(dir / "long.json",
              R"({ "steps": [ { "set_pref": { "Saved": 7 } }, { "frames": 100000000 } ] })");
    // Started without waiting for it to end, since the test needs the process id while the game
    // runs. What it prints goes to a file that the failure messages can read.
    const pid_t game = StartBuilt("trickstep",
                                  {"--assets", std::string(TRICKSTEP_SOURCE_DIR) + "/assets", "--headless",
                                   "--data-dir", data.string(), "--script", (dir / "long.json").string()},
                                  dir / "output.txt");
    // Its first frame's save shows the game running; a fixed wait would race a loaded machine.
    ASSERT_TRUE(WaitForFileText(data / "prefs.json", "\"Saved\"")) << ReadFile(dir / "output.txt");
    kill(game, SIGTERM);
    // By default this signal kills a process outright, so an exit code of 0 shows that the game
    // caught it and left by its normal way out.
    EXPECT_EQ(WaitForExit(game), 0) << ReadFile(dir / "output.txt");
}

}  // namespace
