// The game binary on a one-scene asset folder holding a persistent UserManager: the record reaches
// prefs.json however the run ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/RunGame.h"

using nlohmann::json;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string ASSETS = std::string(TRICKSTEP_SOURCE_DIR) + "/tests/game/data/user_assets";

// Starts the game, its output going to DATA/output.txt; the caller waits for it.
pid_t Start(const TempDir& data, const std::vector<std::string>& extra) {
    // The fixed seed and asset folder are the same for each run here, so the tests differ just in
    // the data folder and in what `extra` adds. The extra arguments come last, after the data
    // folder.
    std::vector<std::string> args = {"--headless", "--seed", "1", "--assets", ASSETS};
    args.insert(args.end(), {"--data-dir", data.path().string()});
    args.insert(args.end(), extra.begin(), extra.end());
    return testing_support::StartBuilt("trickstep", args, data / "output.txt");
}

int Wait(pid_t pid) {
    return testing_support::WaitForExit(pid);
}

// The record is JSON inside JSON: the entry's value in prefs.json is a string, which is parsed a
// second time here. A prefs file that does not parse gives a JSON null, which fails the object
// check in ExpectFreshRecord.
json StoredRecord(const TempDir& data) {
    const json prefs = json::parse(ReadFile(data / "prefs.json"), nullptr, false);
    if (prefs.is_discarded()) return nullptr;
    const json& entry = prefs["entries"]["key_user_data"];
    if (!entry.is_object()) return nullptr;
    return json::parse(entry["value"].get<std::string>());
}

void ExpectFreshRecord(const TempDir& data) {
    const json record = StoredRecord(data);
    ASSERT_TRUE(record.is_object()) << ReadFile(data / "prefs.json");
    std::string id = ReadFile(data / "device_id");
    // Drops the newlines at the end of the file: for "ab\n" the last other character is at 1, so
    // erasing starts at 2. For a file of newlines alone npos + 1 wraps to 0 and the whole text
    // goes.
    id.erase(id.find_last_not_of('\n') + 1);
    EXPECT_EQ(record["Id"], id);
    EXPECT_EQ(record["Coin"], 100);
    EXPECT_EQ(record["LifeCount"], 3);
    EXPECT_EQ(record["ListCharacterOpenned"], json::array({1}));
}

TEST(UserQuit, ANormalQuitSavesTheRecord) {
    TempDir data;
    ASSERT_EQ(Wait(Start(data, {"--frames", "5"})), 0);
    ExpectFreshRecord(data);
    EXPECT_TRUE(std::filesystem::exists(data / "analytics.jsonl")) << "the app opens the analytics sink";
}

TEST(UserQuit, TerminationSignalsSaveAsAQuitDoes) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir data;
        // The frame count is far beyond what the test waits for, so the run ends because of the
        // signal. Setting the preference gives the wait below a text to look for in prefs.json.
        WriteFile(data / "script.json",
                  R"({ "steps": [ { "set_pref": { "Running": 1 } }, { "frames": 100000000 } ] })");
        const pid_t pid = Start(data, {"--script", (data / "script.json").string()});
        // The first frame's save shows the game in its loop, with the record not yet stored.
        ASSERT_TRUE(testing_support::WaitForFileText(data / "prefs.json", "Running"));
        kill(pid, signal);
        ASSERT_EQ(Wait(pid), 0);
        ExpectFreshRecord(data);
    }
}

TEST(UserQuit, AnUnreadableRecordIsKeptAsideAndScriptsSeeTheFreshOne) {
    TempDir data;
    // Cut off after a key, so it cannot parse. Its 5000 coins differ from the fresh 100, so using
    // the old text by mistake would show.
    const std::string broken = R"({"Coin": 5000, "LifeCount")";
    WriteFile(data / "prefs.json",
              json{{"version", 1}, {"entries", {{"key_user_data", {{"type", "string"}, {"value", broken}}}}}}
                  .dump());
    // The raw string is closed and reopened around the dump path. A failed expectation would end
    // the run with 3, as in the last test, so exit code 0 also proves the step held.
    WriteFile(data / "script.json", R"({ "steps": [
        { "frames": 2 },
        { "expect": { "user": { "Coin": 100, "LifeCount": 3, "ListCharacterOpenned": [1] } } },
        { "dump": ")" + (data / "state.json").string() +
                                        R"(" } ] })");
    ASSERT_EQ(Wait(Start(data, {"--script", (data / "script.json").string()})), 0);

    std::vector<std::string> keptAside;
    // The middle of the name depends on the clock, which this test does not set, so the copy is
    // found by the start and end of its name.
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("user_data.corrupt-") && name.ends_with(".json")) keptAside.push_back(name);
    }
    ASSERT_EQ(keptAside.size(), 1u);
    EXPECT_EQ(ReadFile(data / keptAside[0]), broken);
    ExpectFreshRecord(data);

    const json state = json::parse(ReadFile(data / "state.json"));
    EXPECT_EQ(state["user"]["Coin"], 100);
    EXPECT_EQ(state["analytics"], json::array());
}

TEST(UserQuit, UserConditionFailsTheScriptWithItsDifference) {
    TempDir data;
    WriteFile(data / "script.json", R"({ "steps": [ { "expect": { "user": { "Coin": 99 } } } ] })");
    EXPECT_EQ(Wait(Start(data, {"--script", (data / "script.json").string()})), 3);
    const std::string output = ReadFile(data / "output.txt");
    EXPECT_NE(output.find("user: Coin is 100, expected 99"), std::string::npos) << output;
}

}  // namespace
