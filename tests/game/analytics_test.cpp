/*
 * Pushes game events through FirebaseManager and checks what reaches the analytics file, the log
 * and the list of events. The fixture pairs a world on a fixed clock with a temporary folder, and
 * a test opens the sink there before pushing. A separate test ties the event enum to its names and
 * numbers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/sdk/Analytics.h"
#include "game/Manager/EVENT_TRACKING.h"
#include "game/Manager/FirebaseManager.h"
#include "tests/support/RunGame.h"

using engine::Analytics;
using engine::Log;
using game::EVENT_TRACKING;
using game::FirebaseManager;
using nlohmann::json;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

class FirebaseEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Clear();
        // The clock is set to a fixed millisecond value and no frame runs, so the "t" field can be
        // compared exactly.
        world.clock().UseFrameTime(true);
        world.clock().SetTo(1766462400000);
    }

    // Members are destroyed in reverse, so the world goes before the folder its sink writes to.
    // `analytics` refers into `world` and must come after it.
    TempDir dir;
    engine::World world;
    Analytics& analytics = world.analytics();
};

TEST_F(FirebaseEvents, ClickEventCarriesItsValueToTheSink) {
    ASSERT_TRUE(analytics.Open(dir.path()));
    FirebaseManager::PushEventClickUI(world, ToString(EVENT_TRACKING::restart_level), "7");
    FirebaseManager::PushEventByName(world, ToString(EVENT_TRACKING::ads_skip_level));

    // Compares the whole file, which pins the key order, one line per event and an empty params
    // object for an event without a value.
    EXPECT_EQ(ReadFile(dir / Analytics::FILE_NAME),
              R"({"t":1766462400000,"name":"restart_level","params":{"value_event":"7"}})"
              "\n"
              R"({"t":1766462400000,"name":"ads_skip_level","params":{}})"
              "\n");
    EXPECT_TRUE(Log::Contains("firebase: restart_level 7"));
    EXPECT_TRUE(Log::Contains("firebase: ads_skip_level"));
}

TEST_F(FirebaseEvents, AFailingSinkWritesOneErrorLineAndTheGameGoesOn) {
    // A data folder that is not there cannot take the file.
    const auto blocked = dir / "gone" / Analytics::FILE_NAME;
    // Opening is expected to fail, so its result is ignored and its log lines are cleared; the
    // counts below then belong to the pushes alone.
    analytics.Open(dir / "gone");
    Log::Clear();

    EXPECT_NO_THROW(FirebaseManager::PushEventClickUI(world, "complete_level", "0"));
    EXPECT_EQ(Log::Count("Push Event ERROR : "), 1u);
    EXPECT_NO_THROW(FirebaseManager::PushEventByName(world, "ads_daily_reward"));
    EXPECT_EQ(Log::Count("Push Event ERROR : "), 2u);
    EXPECT_TRUE(Log::Contains("Push Event ERROR : cannot open " + blocked.string()));
    // An event that could not be written is not kept in the list either.
    EXPECT_TRUE(analytics.Events().empty());
}

TEST(EventTracking, NamesAreTheValueNames) {
    const std::pair<EVENT_TRACKING, const char*> names[] = {
        {EVENT_TRACKING::restart_level, "restart_level"},
        {EVENT_TRACKING::complete_level, "complete_level"},
        {EVENT_TRACKING::skip_level, "skip_level"},
        {EVENT_TRACKING::buy_skin, "buy_skin"},
        {EVENT_TRACKING::choose_skin, "choose_skin"},
        {EVENT_TRACKING::ads_skip_level, "ads_skip_level"},
        {EVENT_TRACKING::ads_x3_complete_reward, "ads_x3_complete_reward"},
        {EVENT_TRACKING::ads_daily_reward, "ads_daily_reward"},
        {EVENT_TRACKING::ads_x3_checkin_reward, "ads_x3_checkin_reward"},
    };
    // Checks the numbers too, so inserting or reordering a value fails here even if its name is
    // right.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(static_cast<int>(names[i].first), i);
        EXPECT_EQ(ToString(names[i].first), names[i].second);
    }
}

}  // namespace
