// The replay finder: the scripts it writes press exactly the keys of its plans, it finds a replay
// of a small level (through a waypoint) that levelcheck then passes, and bad input stops it with
// one line.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/RunGame.h"
#include "tools/replayfind/ReplayScript.h"
#include "tools/support/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using replayfind::Plan;
using replayfind::ReplayScript;
using replayfind::Slice;
using replayfind::SLICE_FRAMES;
using replayfind::TAP_FRAMES;

namespace {

// Keys held at every frame after the character takes input, read back from a script's steps.
struct Timeline {
    // Each entry is the whole key map for one frame; a key that no step has touched yet is absent
    // from it and counts as up.
    std::vector<std::map<std::string, bool>> frames;
    std::vector<long> dumps;  // the frame at which each dump is written
    long untilAt = -1;        // the frame of the wait for the level reached
    // Differs from the last entry of frames when a script releases keys after its last frames
    // step.
    std::map<std::string, bool> heldAtEnd;
};

// Walks the steps with a running key state: a key step changes the state, a frames step appends
// one copy of it per frame, and dump and until steps only note the current frame.
Timeline Read(const std::string& text) {
    const json steps = json::parse(text)["steps"];
    Timeline timeline;
    std::map<std::string, bool> held;
    // Equal to timeline.frames.size() throughout, so a dump noted at frame 12 comes after entries
    // 0 to 11.
    long frame = 0;
    // The first four steps load the level and wait for the character.
    for (std::size_t i = 4; i < steps.size(); ++i) {
        const json& step = steps[i];
        if (step.contains("key")) {
            held[step["key"].get<std::string>()] = step["down"].get<bool>();
        } else if (step.contains("frames")) {
            // Stores a copy per frame, so a later key step cannot alter frames already recorded.
            for (long n = 0; n < step["frames"].get<long>(); ++n, ++frame) timeline.frames.push_back(held);
        } else if (step.contains("dump")) {
            timeline.dumps.push_back(frame);
        } else if (step.contains("until")) {
            timeline.untilAt = frame;
        }
    }
    timeline.heldAtEnd = held;
    return timeline;
}

TEST(ReplayScript, PressesExactlyThePlannedKeysAtTheirFrames) {
    // The set covers an empty plan, reversals of direction, runs of equal slices, and a tapped key
    // in two slices in a row, which has to go down again at the start of the second.
    const Plan plans[] = {
        {},
        {{1, false, false}, {1, true, false}, {1, true, false}, {1, false, false}},
        {{0, false, false}, {-1, true, true}, {-1, false, false}, {1, false, true}, {0, true, false}},
        {{-1, false, false}, {-1, false, false}, {1, true, false}},
        {{1, false, false, true}, {1, true, false, true}, {0, false, false, true}, {-1, false, true, false}},
    };
    for (const Plan& plan : plans) {
        SCOPED_TRACE(testing::Message() << "plan of " << plan.size() << " slices");
        ReplayScript search(3, "/Level/Level_3");
        for (std::size_t i = 0; i < plan.size(); ++i) {
            search.Play(plan[i]);
            // Every slice is followed by a dump, which puts the dumps on the slice boundaries.
            search.Dump("probe-" + std::to_string(i) + ".json");
        }
        const Timeline played = Read(search.Text());
        // Must stop the test on failure, because the loop below uses the frame number to index the
        // plan and extra frames would read past its end.
        ASSERT_EQ(played.frames.size(), plan.size() * SLICE_FRAMES);
        for (std::size_t f = 0; f < played.frames.size(); ++f) {
            // Frame f belongs to slice f / SLICE_FRAMES, and the remainder is its place inside
            // that slice. Run keys are expected for the whole slice, the other keys only for its
            // first TAP_FRAMES frames.
            const Slice& slice = plan[f / SLICE_FRAMES];
            const bool tapping = static_cast<int>(f % SLICE_FRAMES) < TAP_FRAMES;
            auto down = [&](const char* key) {
                // The count comes first because at() throws for a key the script has not touched.
                return played.frames[f].count(key) && played.frames[f].at(key);
            };
            EXPECT_EQ(down("a"), slice.run < 0) << "frame " << f;
            EXPECT_EQ(down("d"), slice.run > 0) << "frame " << f;
            EXPECT_EQ(down("space"), slice.jump && tapping) << "frame " << f;
            EXPECT_EQ(down("leftShift"), slice.dash && tapping) << "frame " << f;
            EXPECT_EQ(down("k"), slice.attack && tapping) << "frame " << f;
        }
        // Dump i follows slice i, so it is due after i + 1 whole slices: dump 0 at SLICE_FRAMES,
        // not at 0.
        for (std::size_t i = 0; i < played.dumps.size(); ++i)
            EXPECT_EQ(played.dumps[i], static_cast<long>((i + 1) * SLICE_FRAMES));

        // As a replay: the same keys up to the last change, then the wait for the level reached,
        // after which nothing stays held.
        ReplayScript replay(3, "/Level/Level_3");
        replay.Play(plan);
        replay.Finish();
        const Timeline finished = Read(replay.Text());
        // The replay may be shorter, since frames after the last key change can be left out, but
        // never longer: the next loop indexes played.frames with its frame numbers.
        ASSERT_LE(finished.frames.size(), played.frames.size());
        // Whole maps are compared, so a key recorded as up in one script and absent from the other
        // would count as a difference.
        for (std::size_t f = 0; f < finished.frames.size(); ++f)
            EXPECT_EQ(finished.frames[f], played.frames[f]);
        // The wait has to come after the last played frame, with no frames step behind it.
        EXPECT_EQ(finished.untilAt, static_cast<long>(finished.frames.size()));
        for (const auto& [key, down] : finished.heldAtEnd) EXPECT_FALSE(down) << key << " is still held";
        // The script was made for level 3, so its closing step must expect the next number, 4.
        const json last = json::parse(replay.Text())["steps"].back();
        EXPECT_EQ(last["expect"]["pref"]["LEVEL_REACHED"], 4);
    }
}

// The game's assets with the fixture as the only level.
class FixtureAssets {
public:
    FixtureAssets() {
        const fs::path real = fs::path(TRICKSTEP_SOURCE_DIR) / "assets";
        const fs::path root = m_dir.path() / "assets";
        // Goes from the outer folder inwards. Resources, Prefabs and Levels are skipped as links
        // and made as real folders instead; through a link, the level written below would land in
        // the source tree.
        for (const fs::path& branch : {fs::path(), fs::path("Resources"), fs::path("Resources/Prefabs")}) {
            fs::create_directories(root / branch);
            for (const auto& entry : fs::directory_iterator(real / branch)) {
                const fs::path name = entry.path().filename();
                if (name == "Resources" || name == "Prefabs" || name == "Levels") continue;
                fs::create_symlink(entry.path(), root / branch / name);
            }
        }
        // Levels stays a real folder holding a single file, so level 0 is the fixture and no other
        // number has a level.
        fs::create_directories(root / "Resources/Prefabs/Levels");
        fs::copy_file(fs::path(TRICKSTEP_SOURCE_DIR) / "tests/replay/data/ShelfAndPit.json",
                      root / "Resources/Prefabs/Levels/Level_0.json");
    }
    fs::path assets() const { return m_dir.path() / "assets"; }
    fs::path file(const std::string& name) const { return m_dir.path() / name; }

private:
    testing_support::TempDir m_dir;
};

struct ToolRun {
    tools::ProcessOutcome outcome;
    std::string output;
};

// Takes the arguments by value, so that the tool's full path can go in front without touching the
// caller's list. The log is read back once the process has ended or used up its four minutes.
ToolRun RunTool(const std::string& tool, std::vector<std::string> arguments, const fs::path& folder) {
    arguments.insert(arguments.begin(), (fs::path(TRICKSTEP_BINARY_DIR) / tool).string());
    const fs::path log = folder / (tool + "-output.txt");
    ToolRun run;
    run.outcome = tools::RunProcess(arguments, folder, log, std::chrono::minutes(4));
    run.output = testing_support::ReadFile(log);
    return run;
}

TEST(ReplayFind, FindsAReplayThroughTheWaypointThatTheGamePlaysToTheFinish) {
    const FixtureAssets fixture;
    const fs::path replay = fixture.file("Level_0.json");
    // The cherry sits on a shelf behind the spawn; the finish is the other way, past a spike pit
    // and up a step.
    const ToolRun found = RunTool("replayfind",
                                  {"0", "--assets", fixture.assets().string(), "--out", replay.string(),
                                   "--route=-11.5,-3.5", "--time-limit", "150"},
                                  fixture.file(""));
    // Ends the test here on failure, because everything below reads the replay this run should
    // have written.
    ASSERT_TRUE(found.outcome.ok()) << found.output;

    // Paths relative to the tool's working folder, as a developer types them from the build
    // folder ("--game trickstep").
    const fs::path here = TRICKSTEP_BINARY_DIR;
    // This run works in the build folder, so its log is written there and not in the fixture's
    // folder.
    const ToolRun checked =
        RunTool("levelcheck",
                {"--assets", fs::relative(fixture.assets(), here).string(), "--game",
                 fs::relative(fs::path(TRICKSTEP_BINARY_DIR) / "trickstep", here).string(), "--replay",
                 fs::relative(replay, here).string()},
                here);
    EXPECT_TRUE(checked.outcome.ok()) << checked.output;

    // Passing levelcheck does not show that the route went by the waypoint. A copy of the script
    // therefore gets one more step, which expects a Foods count of 1 once the level is done; the
    // replay itself stays unchanged.
    json script = json::parse(testing_support::ReadFile(replay));
    script["steps"].push_back({{"expect", {{"pref", {{"Foods", 1}}}}}});
    testing_support::WriteFile(fixture.file("with-cherry.json"), script.dump());
    const fs::path data = fixture.file("data");
    fs::create_directories(data);
    const tools::ProcessOutcome cherry =
        tools::RunProcess(tools::ScriptedGameRun(fs::path(TRICKSTEP_BINARY_DIR) / "trickstep",
                                                 fixture.assets(), data, fixture.file("with-cherry.json")),
                          data, fixture.file("cherry-output.txt"), std::chrono::minutes(1));
    EXPECT_TRUE(cherry.ok()) << "the replay skipped the waypoint's cherry:\n"
                             << testing_support::ReadFile(fixture.file("cherry-output.txt"));
}

TEST(ReplayFind, BadInputStopsWithOneLineNamingIt) {
    const FixtureAssets fixture;
    const std::string assets = fixture.assets().string();
    // Each case pairs arguments with a text the output must contain. In "1,2 x,4" the first
    // waypoint is well formed, so the message has to name the second; "-5,-8" parses, but fails
    // against the level's geometry.
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"4", "--assets", assets}, "Level_4.json"},
        {{"0", "--assets", assets, "--route=3"}, "--route: waypoint '3' is not x,y"},
        {{"0", "--assets", assets, "--route=1,2 x,4"}, "--route: waypoint 'x,4' is not x,y"},
        {{"0", "--assets", assets, "--route=-5,-8"},
         "the waypoint (-5, -8) has no open place within 0.5 units"},
        {{"0", "--assets", (fixture.assets() / "missing").string()}, "no assets folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const ToolRun run = RunTool("replayfind", c.arguments, fixture.file(""));
        // The kind is checked apart from the code, so that a tool ended in some other way does not
        // pass as a refusal.
        EXPECT_EQ(run.outcome.kind, tools::ProcessOutcome::Kind::Exited);
        EXPECT_EQ(run.outcome.code, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // Exactly one newline: a further line of output fails the case even when the expected text
        // is there.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

}  // namespace
