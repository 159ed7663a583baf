/*
 * Checks the event log that analytics keeps both in memory and as one JSON object per line in a
 * file. Events are stamped from a clock the tests move by hand, so whole lines can be compared.
 * Without an opened folder events stay in memory; once Open has been called, an event that cannot
 * be written throws and is not kept in memory either. The tests reach that state through a missing
 * folder and a file size limit.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/sdk/Analytics.h"
#include "tests/support/RunGame.h"

using engine::Analytics;
using engine::AnalyticsError;
using engine::Clock;
using nlohmann::json;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A last line without a newline is counted too, so a torn line shows up here as a line of its own.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::istringstream in(ReadFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AnalyticsSink : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Clear();
        // On frame time the clock moves only when told to, which makes the stamps exact.
        clock.UseFrameTime(true);
        clock.SetTo(1766462400000);
    }
    std::filesystem::path File() const { return dir / Analytics::FILE_NAME; }

    TempDir dir;
    // Declared before `analytics`, which is built from it and must be destroyed first.
    Clock clock;
    Analytics analytics{clock};
};

TEST_F(AnalyticsSink, AppendsOneStampedLinePerEventAndKeepsThem) {
    WriteFile(File(), R"({"t":1,"name":"earlier_run","params":{}})"
                      "\n");
    ASSERT_TRUE(analytics.Open(dir.path()));
    analytics.LogEvent("complete_level", {{"value_event", "3"}});
    // Straight to the file: readable before anything is closed or flushed.
    EXPECT_EQ(Lines(File()).size(), 2u);
    // Moves the next stamp from 1766462400000 to 1766462401500.
    clock.Advance(std::chrono::milliseconds(1500));
    analytics.LogEvent("ads_daily_reward");

    const auto lines = Lines(File());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], R"({"t":1766462400000,"name":"complete_level","params":{"value_event":"3"}})");
    EXPECT_EQ(lines[2], R"({"t":1766462401500,"name":"ads_daily_reward","params":{}})");

    ASSERT_EQ(analytics.Events().size(), 2u) << "only this run's events are kept";
    EXPECT_TRUE(analytics.Contains("complete_level"));
    EXPECT_FALSE(analytics.Contains("earlier_run"));
    EXPECT_EQ(analytics.Events()[1].t, 1766462401500);
}

TEST_F(AnalyticsSink, WithoutADataFolderEventsAreKeptInMemoryOnly) {
    analytics.LogEvent("restart_level", {{"value_event", "0"}});
    EXPECT_TRUE(analytics.Contains("restart_level"));
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(AnalyticsSink, ALineCutShortByACrashDoesNotSwallowTheNextEvent) {
    // The text has no closing newline. The new event must start on a fresh line, or both would
    // merge into one that does not parse.
    WriteFile(File(), R"({"t":1,"name":"cut)");
    ASSERT_TRUE(analytics.Open(dir.path()));
    analytics.LogEvent("skip_level", {{"value_event", "2"}});
    const auto lines = Lines(File());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[1])["name"], "skip_level");
}

TEST_F(AnalyticsSink, AFileThatCannotBeOpenedFailsEveryEventUntilItCan) {
    // A data folder that is not there (yet) cannot take the file.
    const std::filesystem::path folder = dir / "later";
    const std::filesystem::path file = folder / Analytics::FILE_NAME;
    // The failed Open still remembers its folder: later events try the file again, which is how
    // "choose_skin" gets through once the folder exists.
    EXPECT_FALSE(analytics.Open(folder));
    EXPECT_EQ(engine::Log::Count("Analytics: cannot open"), 1u);
    // Caught by hand rather than with EXPECT_THROW, so that the message can be checked for the
    // path.
    try {
        analytics.LogEvent("buy_skin");
        ADD_FAILURE() << "expected the event to fail";
    } catch (const AnalyticsError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(analytics.Contains("buy_skin")) << "a failed event was not logged";

    std::filesystem::create_directory(folder);
    analytics.LogEvent("choose_skin");
    EXPECT_TRUE(analytics.IsOpen());
    EXPECT_EQ(Lines(file).size(), 1u);
}

TEST_F(AnalyticsSink, AWriteThatFailsIsReported) {
    ASSERT_TRUE(analytics.Open(dir.path()));
    // A file size limit of 0 stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write over the limit returns an error instead of ending the process.
    // The old limit is kept so it can be put back.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit none = old;
    // Only the soft limit drops. The hard one stays, so the process may raise it again.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    EXPECT_THROW(analytics.LogEvent("complete_level"), AnalyticsError);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(analytics.Events().empty());
}

TEST_F(AnalyticsSink, BadInputNeverBreaksTheFile) {
    ASSERT_TRUE(analytics.Open(dir.path()));
    // Parameters must be a JSON object. The refused event leaves no line, so only one is found
    // below.
    EXPECT_THROW(analytics.LogEvent("x", json::array({1})), AnalyticsError);
    // Neither byte is valid UTF-8. In the file each is replaced by U+FFFD, the bytes EF BF BD, so
    // the line still parses.
    analytics.LogEvent("bad\xff", {{"value_event", "\xfe"}});
    const auto lines = Lines(File());
    ASSERT_EQ(lines.size(), 1u);
    const json line = json::parse(lines[0]);
    EXPECT_EQ(line["name"], "bad\xEF\xBF\xBD");
    EXPECT_EQ(analytics.Events()[0].ToJson().dump(), lines[0]);
}

}  // namespace
