/*
 * Checks the script steps that change consent settings, forget the stored answer, test it as a
 * condition and dump the consent state. RunScript turns a list of steps into script text, loads it
 * into a new ScriptRunner and, if it was accepted, ticks it once. The world outlives the runner,
 * so a test can prepare the store beforehand and inspect settings and store afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/ConsentScriptSteps.h"
#include "app/ScriptRunner.h"
#include "app/ScriptSteps.h"
#include "engine/core/World.h"
#include "engine/sdk/consent/ConsentForm.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"

using app::ScriptRunner;
using nlohmann::json;
using namespace engine::consent;

namespace {

// When loaded is false the script never ran: status and exitCode keep their defaults and only
// message has a meaning.
struct Outcome {
    bool loaded = false;
    ScriptRunner::Status status = ScriptRunner::Status::Running;
    std::string message;  // the load error or the failure
    int exitCode = 0;
};

// One tick is enough for the steps used here, so even a script of two steps is expected to be
// Finished after the single call.
Outcome RunScript(engine::World& world, const json& steps) {
    ScriptRunner runner;
    runner.Attach(world);
    app::AddStandardSteps(runner, world.services());
    app::AddConsentScriptSteps(runner);
    Outcome outcome;
    // The steps go through text and back, so they pass the same parsing and checks as a script
    // read from a file.
    outcome.loaded = runner.LoadText(json{{"steps", steps}}.dump(), "consent.json", outcome.message);
    if (!outcome.loaded) return outcome;
    outcome.status = runner.Tick();
    outcome.message = runner.failure();
    outcome.exitCode = runner.exitCode();
    return outcome;
}

// GoogleTest builds a new fixture for each test, so settings and stored answers do not carry over
// from one test to the next.
class ConsentScript : public ::testing::Test {
protected:
    void SetUp() override { settings() = ConsentSettings{}; }
    ConsentSettings& settings() { return world.services().Get<ConsentSimulation>().settings(); }
    ConsentStore& store() { return world.services().Get<ConsentStore>(); }

    engine::World world;
};

TEST_F(ConsentScript, TheStepChangesTheSettingsAndMayForgetTheAnswer) {
    store().Write(ConsentChoice::Accepted);
    // In nlohmann::json a braced list whose elements are all pairs starting with a string becomes
    // an object, so each step here is an object with the single key "consent".
    const Outcome done =
        RunScript(world, json::array({{{"consent", {{"region", "eea"}, {"request", "fail"}, {"latency", 0}}}},
                                      {{"consent", {{"forget", true}}}}}));
    ASSERT_TRUE(done.loaded) << done.message;
    EXPECT_EQ(done.status, ScriptRunner::Status::Finished) << done.message;
    EXPECT_EQ(settings().region, Region::EEA);
    EXPECT_TRUE(settings().requestFails);
    EXPECT_FLOAT_EQ(settings().latency, 0.0f);
    // The second step forgets the answer written above, while the settings made by the first step
    // stay in force.
    EXPECT_EQ(store().Read(), ConsentChoice::None);
}

TEST_F(ConsentScript, BadStepsAreRefusedAtLoad) {
    // Each row breaks one rule, and its message is only the part of the load error that must
    // appear.
    const struct {
        json step;
        const char* message;
    } cases[] = {
        {{{"consent", "eea"}}, "expected an object of consent settings"},
        {{{"consent", {{"region", "mars"}}}}, "'region': expected eea or other"},
        {{{"consent", {{"forget", "yes"}}}}, "'forget' must be true or false"},
        {{{"consent", {{"viewer", "accept"}}}}, "'viewer': unknown setting"},
        {{{"expect", {{"consent", "maybe"}}}}, "expected accepted, declined or none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.dump());
        const Outcome outcome = RunScript(world, json::array({c.step}));
        EXPECT_FALSE(outcome.loaded);
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
    }
    // Checked after all rows have run in the same world, so a setting applied by one of them
    // before its refusal would show.
    EXPECT_EQ(settings().region, Region::Other) << "a refused script changes nothing";
}

TEST_F(ConsentScript, TheConditionReadsTheStoredAnswer) {
    store().Write(ConsentChoice::Declined);
    EXPECT_EQ(RunScript(world, json::array({{{"expect", {{"consent", "declined"}}}}})).status,
              ScriptRunner::Status::Finished);
    // A condition that does not hold fails the run with exit code 3, and the message names both
    // the stored and the expected answer.
    const Outcome failed = RunScript(world, json::array({{{"expect", {{"consent", "accepted"}}}}}));
    EXPECT_EQ(failed.status, ScriptRunner::Status::Failed);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_NE(failed.message.find("stored consent is declined, expected accepted"), std::string::npos)
        << failed.message;
}

TEST_F(ConsentScript, TheDumpNamesTheSettingsStatusAndTheFormUp) {
    ScriptRunner runner;
    runner.Attach(world);
    app::AddConsentScriptSteps(runner);
    settings().region = Region::EEA;
    // Without latency the update and the form both fit into the three frames stepped below.
    settings().latency = 0;
    ConsentInformation::Update(world, {}, nullptr);
    // Asked for right behind the update, before a frame has run. The order matters, since a form
    // needs an update to tell whether it is required.
    ConsentForm::LoadAndShowConsentFormIfRequired(world, nullptr);
    for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
    const json state = runner.Dump()["consent"];
    EXPECT_EQ(state["region"], "eea");
    EXPECT_EQ(state["status"], "required");
    EXPECT_EQ(state["privacyOptions"], "required");
    // The form is up but unanswered, so nothing is stored yet while the status is already
    // required.
    EXPECT_EQ(state["stored"], "none");
    EXPECT_EQ(state["showing"], "/ConsentForm");
}

}  // namespace
