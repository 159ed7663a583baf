/*
 * Runs small JSON scripts against a World to check the conditions on the user record and on
 * analytics events, and what the runner's dump says about both. RunScript makes a new runner for
 * each script, while the world and its manager and events carry over from one script to the next
 * within a test. The shape of a condition is checked when the script loads, its values when the
 * script is ticked, and an Outcome tells the two kinds of failure apart.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/ScriptRunner.h"
#include "app/ScriptSteps.h"
#include "app/UserScriptSteps.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/sdk/Analytics.h"
#include "engine/store/Preferences.h"
#include "game/Manager/FirebaseManager.h"
#include "game/Manager/UserManager.h"

using app::ScriptRunner;
using nlohmann::json;

namespace {

struct Outcome {
    bool loaded = false;
    // Keeps this value when loading fails, so it says something just when `loaded` is true.
    ScriptRunner::Status status = ScriptRunner::Status::Running;
    std::string message;  // the load error or the failure
};

Outcome RunScript(engine::World& world, const json& steps) {
    ScriptRunner runner;
    runner.Attach(world);
    app::AddStandardSteps(runner, world.services());
    app::AddUserScriptSteps(runner, world.services());
    Outcome outcome;
    outcome.loaded = runner.LoadText(json{{"steps", steps}}.dump(), "user.json", outcome.message);
    if (!outcome.loaded) return outcome;
    // One tick is enough because the scripts here hold a single expect step, which passes or fails
    // at once.
    outcome.status = runner.Tick();
    outcome.message = runner.failure();
    return outcome;
}

class UserScript : public ::testing::Test {
protected:
    void SetUp() override {
        world.clock().UseFrameTime(true);
        // A set time makes the event's "t" in the dump test a known number.
        world.clock().SetTo(1766462400000);
    }
    void TearDown() override { engine::Log::SetEnabled(true); }

    game::UserManager* AddManager() {
        return world.CreateGameObject("UserManager")->AddComponent<game::UserManager>();
    }

    engine::World world;
};

TEST_F(UserScript, MalformedConditionsStopTheScriptAtLoad) {
    // In order: an unknown field, text for a number, a list with a text member, no fields at all,
    // a number for an event name, and an empty list of names. Each must be refused at load, with a
    // message that names step 0.
    const json cases[] = {
        {{"user", {{"Gold", 1}}}},
        {{"user", {{"Coin", "100"}}}},
        {{"user", {{"ListCharacterOpenned", {1, "a"}}}}},
        {{"user", json::object()}},
        {{"analytics_contains", 5}},
        {{"analytics_contains", json::array()}},
    };
    for (const json& condition : cases) {
        SCOPED_TRACE(condition.dump());
        const Outcome outcome = RunScript(world, json::array({{{"expect", condition}}}));
        EXPECT_FALSE(outcome.loaded);
        EXPECT_NE(outcome.message.find("step 0"), std::string::npos) << outcome.message;
    }
}

TEST_F(UserScript, UserConditionComparesTheLiveRecord) {
    // Has to come before AddManager: without a manager there is no record to compare, and the
    // message must say so.
    EXPECT_NE(RunScript(world, json::array({{{"expect", {{"user", {{"Coin", 100}}}}}}}))
                  .message.find("no UserManager"),
              std::string::npos);

    game::UserManager* manager = AddManager();
    // Neither change saves, so the 100 + 50 = 150 coins and the list [1,3] can be matched only by
    // reading the manager's record, not the stored one.
    manager->AddUserCoin(50);
    manager->AddUserCharacters(static_cast<game::CharacterName>(3));
    const json holds = {{"Coin", 150},
                        {"LifeCount", 3},
                        {"Level", 0},
                        {"Id", world.device().DeviceId()},
                        {"Name", *manager->userData().Name},
                        {"ListCharacterOpenned", {1, 3}}};
    EXPECT_EQ(RunScript(world, json::array({{{"expect", {{"user", holds}}}}})).status,
              ScriptRunner::Status::Finished);

    // Two fields are wrong, and the one message must report both instead of stopping at the first.
    const Outcome differs = RunScript(
        world, json::array({{{"expect", {{"user", {{"Coin", 200}, {"ListCharacterOpenned", {1}}}}}}}}));
    EXPECT_EQ(differs.status, ScriptRunner::Status::Failed);
    EXPECT_NE(differs.message.find("Coin is 150, expected 200"), std::string::npos) << differs.message;
    EXPECT_NE(differs.message.find("ListCharacterOpenned is [1,3], expected [1]"), std::string::npos)
        << differs.message;
}

TEST_F(UserScript, AnalyticsConditionLooksAmongThisRunsEvents) {
    // Sent before a runner exists, and still found: the events belong to the world and not to the
    // script.
    game::FirebaseManager::PushEventClickUI(world, "restart_level", "7");
    EXPECT_EQ(RunScript(world, json::array({{{"expect", {{"analytics_contains", "restart_level"}}}}})).status,
              ScriptRunner::Status::Finished);
    // Given a list, the condition needs each name in it. The first was sent and the second was
    // not, so it fails, naming the missing event and those that were sent.
    const Outcome missing = RunScript(
        world, json::array({{{"expect", {{"analytics_contains", {"restart_level", "complete_level"}}}}}}));
    EXPECT_EQ(missing.status, ScriptRunner::Status::Failed);
    EXPECT_NE(missing.message.find("no analytics event 'complete_level' (sent: restart_level)"),
              std::string::npos)
        << missing.message;
}

TEST_F(UserScript, DumpHoldsTheRecordAndTheEvents) {
    ScriptRunner runner;
    runner.Attach(world);
    app::AddUserScriptSteps(runner, world.services());
    json state = runner.Dump();
    // Without a manager the user part is null, while analytics is an empty list and not null.
    EXPECT_TRUE(state["user"].is_null());
    EXPECT_EQ(state["analytics"], json::array());

    game::UserManager* manager = AddManager();
    manager->AddLives(-1);
    game::FirebaseManager::PushEventClickUI(world, "complete_level", "0");
    state = runner.Dump();
    EXPECT_EQ(state["user"], json::parse(manager->userData().ToJson()));
    EXPECT_EQ(state["user"]["LifeCount"], 2);
    EXPECT_EQ(state["analytics"],
              json::parse(R"([{"t":1766462400000,"name":"complete_level","params":{"value_event":"0"}}])"));
}

}  // namespace
