/*
 * Checks how the player's record of coins, lives and characters is loaded, changed and stored. The
 * UserRecord tests make a UserManager in a World, change it through its methods or through app
 * events, and compare the record in memory with the text under KEY in the preferences. The
 * UserDataJson tests call the JSON reader and writer directly, without a world. The
 * UnreadableRecord tests replace the world's preferences with a store in a temporary folder before
 * the manager is made, so that the copy of the bad text can be found on disk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/store/Preferences.h"
#include "game/Manager/UserData.h"
#include "game/Manager/UserManager.h"
#include "tests/support/DeepJson.h"
#include "tests/support/RunGame.h"

using namespace engine;
using game::CharacterName;
using game::UserData;
using game::UserManager;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr double FRAME = 1.0 / 60.0;
const std::string& KEY = UserManager::KEY_USER_DATA;

CharacterName Character(int number) {
    return static_cast<CharacterName>(number);
}

std::vector<CharacterName> Characters(std::initializer_list<int> numbers) {
    std::vector<CharacterName> list;
    for (int n : numbers) list.push_back(Character(n));
    return list;
}

// The text is compared as a whole, so the order of the keys and the lack of spaces are checked
// too. The name differs between records and is taken from `data`; the other values are those of a
// new player.
std::string FreshText(World& world, const UserData& data) {
    return R"({"Id":")" + world.device().DeviceId() + R"(","Name":")" + *data.Name +
           R"(","Level":0,"Coin":100,"LifeCount":3,"ListCharacterOpenned":[1]})";
}

class UserRecord : public ::testing::Test {
protected:
    // The log is shared by all tests: old lines would be counted by ErrorLines, and a manager's
    // first frame switches logging off, which TearDown undoes for the next test.
    void SetUp() override { Log::Clear(); }
    void TearDown() override { Log::SetEnabled(true); }

    UserManager* MakeManager(bool persistent = false) {
        GameObject* object = world.CreateGameObject("UserManager");
        // The object is inactive while the component is added and its flag set, so that the
        // manager comes to life, on the last activation, with IsPersistence already decided. Its
        // record can be read as soon as this returns, before a frame has run.
        object->SetActive(false);
        auto* manager = object->AddComponent<UserManager>();
        manager->IsPersistence = persistent;
        object->SetActive(true);
        return manager;
    }

    // Reads the stored text with the game's own reader. If that fails, the expectation records the
    // error and a default record is returned, so the test goes on instead of stopping here.
    UserData Stored() {
        std::string error;
        auto record = UserData::FromJson(world.prefs().GetString(KEY), error);
        EXPECT_TRUE(record) << error;
        return record.value_or(UserData{});
    }

    World world;
};

TEST_F(UserRecord, FreshRecordIsStoredOnlyAtTheFirstSaveInTheExactFormat) {
    UserManager* manager = MakeManager();
    const UserData& data = manager->userData();
    EXPECT_EQ(data.Id, world.device().DeviceId());
    ASSERT_TRUE(data.Name);
    std::smatch number;
    // Accepts Player_0 to Player_9999 and refuses leading zeros such as Player_007.
    ASSERT_TRUE(std::regex_match(*data.Name, number, std::regex("Player_(0|[1-9][0-9]{0,3})"))) << *data.Name;
    EXPECT_EQ(data.Level, 0);
    EXPECT_EQ(data.Coin, 100);
    EXPECT_EQ(data.LifeCount, 3);
    EXPECT_EQ(data.ListCharacterOpenned, Characters({1}));

    for (int i = 0; i < 5; ++i) world.Frame(FRAME);
    // False means the app comes back from a pause, which must not save; the call with true further
    // down is the one that writes.
    world.ApplicationPause(false);
    EXPECT_FALSE(world.prefs().HasKey(KEY)) << "a fresh record is not written before the first save";

    world.ApplicationPause(true);
    EXPECT_EQ(world.prefs().GetString(KEY), FreshText(world, data));
}

TEST_F(UserRecord, EverySaveMomentWritesTheWholeRecord) {
    struct Case {
        const char* name;
        void (*trigger)(World&, UserManager&);
    };
    const Case cases[] = {
        {"app pause", [](World& w, UserManager&) { w.ApplicationPause(true); }},
        {"app quit", [](World& w, UserManager&) { w.ApplicationQuit(); }},
        {"a life lost", [](World&, UserManager& m) { m.AddLives(-1); }},
        {"scene-owned manager destroyed",
         [](World& w, UserManager& m) {
             Destroy(m.gameObject());
             // The frame lets the destruction take effect, and with it the save, before the stored
             // record is read.
             w.Frame(FRAME);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start without a stored record, so that the fresh 100 coins plus 40 give
        // 140.
        world.prefs().DeleteAll();
        // A Ref and not a plain pointer, because the last case destroys the manager and the check
        // at the end of the loop has to notice it.
        Ref<UserManager> manager = MakeManager();
        world.Frame(FRAME);
        manager->AddUserCoin(40);
        manager->AddUserCharacters(Character(7));
        EXPECT_FALSE(world.prefs().HasKey(KEY)) << "coins and characters wait for the next save";
        c.trigger(world, *manager);
        const UserData stored = Stored();
        EXPECT_EQ(stored.Coin, 140);
        EXPECT_EQ(stored.ListCharacterOpenned, Characters({1, 7}));
        if (manager) Destroy(manager->gameObject());
        world.Frame(FRAME);
    }
}

TEST_F(UserRecord, LivesSaveBeforeTheirEventAndFallPastZero) {
    UserManager* manager = MakeManager();
    std::vector<int> storedAtEvent;
    int coinEvents = 0;
    // The listener reads the stored record, not the manager's, so the values 2, 1, 0, -1, -2 prove
    // that each save is done before its event is raised.
    manager->UserLivesChange.Add([&] { storedAtEvent.push_back(Stored().LifeCount); });
    manager->UserCoinChange.Add([&] {
        ++coinEvents;
        EXPECT_EQ(manager->userData().Coin, 75) << "listeners run after the change";
    });

    manager->AddUserCoin(-25);
    EXPECT_EQ(coinEvents, 1);
    for (int death = 0; death < 5; ++death) manager->AddLives(-1);
    EXPECT_EQ(storedAtEvent, (std::vector<int>{2, 1, 0, -1, -2}));
    EXPECT_EQ(Stored().Coin, 75) << "a death saves the coins spent before it";
}

TEST_F(UserRecord, OwningACharacterTwiceChangesNothing) {
    UserManager* manager = MakeManager();
    manager->AddUserCharacters(Character(4));
    // A fresh record already owns character 1, so of the three calls just the first adds anything.
    manager->AddUserCharacters(Character(1));
    manager->AddUserCharacters(Character(4));
    manager->SaveData();
    EXPECT_EQ(Stored().ListCharacterOpenned, Characters({1, 4}));
}

TEST_F(UserRecord, BalancesStopAtTheEndsOfTheRangeInsteadOfWrapping) {
    UserManager* manager = MakeManager();
    UserData rich = manager->userData();
    // Adding 500 would pass INT_MAX by 400, and taking 5 lives from INT_MIN + 1 would end 4 below
    // INT_MIN. Both must stop at the limit.
    rich.Coin = INT_MAX - 100;
    rich.LifeCount = INT_MIN + 1;
    manager->SetUserData(rich);
    manager->AddUserCoin(500);
    manager->AddLives(-5);
    EXPECT_EQ(manager->userData().Coin, INT_MAX);
    EXPECT_EQ(manager->userData().LifeCount, INT_MIN);
}

TEST_F(UserRecord, StoredRecordReplacesTheFreshOneAndLosesUnknownKeysAtTheNextSave) {
    // The keys are in mixed case and still match their fields. Skins matches none and is gone
    // after the save; the second 5 in the list is dropped while the order 5, 1 stays.
    world.prefs().SetString(KEY, R"({"lifecount":-2,"ID":"device-7","name":"Bob","Level":4,"coin":12,)"
                                 R"("Skins":{"a":1},"listCharacterOpenned":[5,1,5]})");
    UserManager* manager = MakeManager();
    const UserData& data = manager->userData();
    EXPECT_EQ(data.Id, "device-7");
    EXPECT_EQ(data.Name, "Bob");
    EXPECT_EQ(data.Level, 4);
    EXPECT_EQ(data.Coin, 12);
    EXPECT_EQ(data.LifeCount, -2);
    EXPECT_EQ(data.ListCharacterOpenned, Characters({5, 1}));
    manager->SaveData();
    EXPECT_EQ(
        world.prefs().GetString(KEY),
        R"({"Id":"device-7","Name":"Bob","Level":4,"Coin":12,"LifeCount":-2,"ListCharacterOpenned":[5,1]})");
}

TEST_F(UserRecord, RecordWithoutIdIsUsedButNeverWritten) {
    const std::string text = R"({"Id":null,"Coin":300})";
    world.prefs().SetString(KEY, text);
    UserManager* manager = MakeManager();
    EXPECT_EQ(manager->userData().Coin, 300);
    // Three moments that would otherwise save, a lost life, a pause and a quit, must leave the
    // text as it was because the record has no Id.
    manager->AddLives(-1);
    world.ApplicationPause(true);
    world.ApplicationQuit();
    EXPECT_EQ(world.prefs().GetString(KEY), text);
}

TEST_F(UserRecord, DuplicatePersistentManagerNeitherLoadsNorOverwrites) {
    UserManager* kept = MakeManager(true);
    kept->AddUserCoin(10);
    kept->AddLives(-1);
    // Taken after the lost life, whose save also wrote the ten added coins. A second manager that
    // saved a fresh record would change this text.
    const std::string stored = world.prefs().GetString(KEY);
    MakeManager(true);
    world.Frame(FRAME);
    EXPECT_EQ(UserManager::Instance(world), kept);
    EXPECT_EQ(world.prefs().GetString(KEY), stored);
}

TEST_F(UserRecord, DebugLogGoesOffBeforeTheFirstFrame) {
    Log::SetEnabled(true);
    MakeManager();
    EXPECT_TRUE(Log::Enabled());
    world.Frame(FRAME);
    EXPECT_FALSE(Log::Enabled());
}

TEST(UserDataJson, ReadsWhatTheStoreMayHold) {
    struct Case {
        const char* text;
        std::optional<std::string> id, name;
        int level, coin, lives;
        std::vector<CharacterName> characters;
    };
    // Missing or null numbers become 0, not the 100 coins and 3 lives of a new player. A missing
    // or null list becomes {1}, but an empty list stays empty. 5.0 counts as a whole number, and
    // of two keys that differ in case the later wins, so coin 1 followed by COIN 2 gives 2.
    const Case cases[] = {
        {R"({"Coin":7})", std::nullopt, std::nullopt, 0, 7, 0, Characters({1})},
        {R"({"Id":"x","ListCharacterOpenned":null})", "x", std::nullopt, 0, 0, 0, Characters({1})},
        {R"({"Id":"x","ListCharacterOpenned":[]})", "x", std::nullopt, 0, 0, 0, {}},
        {R"({"Name":null,"Level":null,"Coin":5.0,"LifeCount":-1})", std::nullopt, std::nullopt, 0, 5, -1,
         Characters({1})},
        {R"({"coin":1,"COIN":2})", std::nullopt, std::nullopt, 0, 2, 0, Characters({1})},
        {R"({"Coin":-2147483648,"LifeCount":2147483647,"ListCharacterOpenned":[20,0]})", std::nullopt,
         std::nullopt, 0, INT_MIN, INT_MAX, Characters({20, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto data = UserData::FromJson(c.text, error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(data->Id, c.id);
        EXPECT_EQ(data->Name, c.name);
        EXPECT_EQ(data->Level, c.level);
        EXPECT_EQ(data->Coin, c.coin);
        EXPECT_EQ(data->LifeCount, c.lives);
        EXPECT_EQ(data->ListCharacterOpenned, c.characters);
    }
}

TEST(UserDataJson, RefusesTextThatIsNotARecord) {
    struct Case {
        std::string text;
        const char* error;
    };
    // The limits sit next to what the cases above accept: 2147483648 is one more than the largest
    // int, and 1.5 has a fraction where 5.0 has none. One bad field or list member refuses the
    // whole text, and the message names the field.
    const Case cases[] = {
        {"", "parse error"},
        {R"({"Coin":100)", "parse error"},
        {"null", "expected a JSON object"},
        {"[1,2]", "expected a JSON object"},
        {R"({"Coin":"100"})", "Coin: expected a 32-bit integer"},
        {R"({"Coin":1.5})", "Coin: expected a 32-bit integer"},
        {R"({"LifeCount":2147483648})", "LifeCount: expected a 32-bit integer"},
        {R"({"Id":5})", "Id: expected a string"},
        {R"({"ListCharacterOpenned":[1,true]})", "ListCharacterOpenned: expected a list"},
        {R"({"ListCharacterOpenned":1})", "ListCharacterOpenned: expected a list"},
        {R"({"Coin":1e999})", "number overflow"},
        {R"({"Coin":)" + testing_support::DeepJson(100'000) + "}", "nested deeper"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters because the deeply nested text would flood the test output.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string error;
        EXPECT_FALSE(UserData::FromJson(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(UserDataJson, TextThatIsNotUtf8StillWritesValidJson) {
    UserData data;
    data.Id = "id";
    // The byte 0xFF cannot occur in UTF-8. The writer puts the replacement character U+FFFD in its
    // place, the bytes EF BF BD expected below.
    data.Name = std::string("Bad\xff");
    std::string error;
    const auto back = UserData::FromJson(data.ToJson(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Name, "Bad\xEF\xBF\xBD");
}

// An unreadable record on disk: the fresh record is in effect, and the old text is copied beside
// the preferences before anything overwrites it.
class UnreadableRecord : public UserRecord {
protected:
    void SetUp() override {
        UserRecord::SetUp();
        world.clock().UseFrameTime(true);
        // The clock counts milliseconds and the file names use seconds, so this time gives the
        // 1766462400 in the names below. It is set before the manager is made, since the copy is
        // named then.
        world.clock().SetTo(1766462400000);
        store = &world.services().Provide(std::make_unique<PreferencesStore>(dir.path(), world.clock()));
        store->SetString(KEY, BROKEN);
        // Puts the bad text on disk before a manager loads it.
        ASSERT_TRUE(store->FlushIfDirty());
    }

    std::size_t ErrorLines() const {
        std::size_t n = 0;
        for (const auto& line : Log::Lines()) n += line.level == LogLevel::Error;
        return n;
    }

    static constexpr const char* BROKEN = R"({"Coin":9000,"LifeCount":)";
    TempDir dir;
    // The world's services own the store; this pointer just refers to it.
    PreferencesStore* store = nullptr;
};

TEST_F(UnreadableRecord, IsKeptAsideAndTheFreshRecordTakesOver) {
    // A copy from the same second already has the name, so the new one must get the suffix -2 and
    // leave the earlier file alone.
    testing_support::WriteFile(dir / "user_data.corrupt-1766462400.json", "an earlier one");
    UserManager* manager = MakeManager();
    EXPECT_EQ(manager->userData().Coin, 100);
    EXPECT_EQ(manager->userData().LifeCount, 3);
    ASSERT_EQ(ErrorLines(), 1u);
    const std::string& line = Log::Lines().back().text;
    EXPECT_NE(line.find((dir / "prefs.json").string()), std::string::npos) << line;
    EXPECT_NE(line.find("key_user_data"), std::string::npos) << line;

    EXPECT_EQ(ReadFile(dir / "user_data.corrupt-1766462400-2.json"), BROKEN);
    EXPECT_EQ(ReadFile(dir / "user_data.corrupt-1766462400.json"), "an earlier one");
    EXPECT_EQ(world.prefs().GetString(KEY), BROKEN) << "nothing is written before the next save";

    manager->AddLives(-1);
    EXPECT_EQ(Stored().LifeCount, 2);
    // Still the one line from loading: a save after a successful copy reports nothing more.
    EXPECT_EQ(ErrorLines(), 1u);
}

TEST_F(UnreadableRecord, IsNotOverwrittenUntilItCouldBeKeptAside) {
    // A folder where the copy's temporary file would go makes the copy fail.
    const auto blocker = dir / "user_data.corrupt-1766462400.json.tmp";
    std::filesystem::create_directory(blocker);
    UserManager* manager = MakeManager();
    EXPECT_EQ(manager->userData().Coin, 100);
    EXPECT_EQ(ErrorLines(), 1u);

    // Neither save may replace the bad text while no copy of it exists. The lost life still counts
    // in memory.
    manager->AddLives(-1);
    world.ApplicationPause(true);
    EXPECT_EQ(world.prefs().GetString(KEY), BROKEN);

    std::filesystem::remove(blocker);
    // With the folder gone, this save makes the copy first and then stores the record. Lives are 3
    // - 1 - 1 = 1, so the loss that could not be saved earlier is included.
    manager->AddLives(-1);
    EXPECT_EQ(ReadFile(dir / "user_data.corrupt-1766462400.json"), BROKEN);
    EXPECT_EQ(Stored().LifeCount, 1);
}

// Not only text that fails to parse: anything that cannot be read as a record is kept aside.
TEST_F(UnreadableRecord, WhateverCannotBeReadIsKeptAsideToo) {
    struct Case {
        const char* name;
        void (*store)(PreferencesStore&, const std::string&);
        std::string text;
    };
    // It captures nothing, so it converts to the plain function pointer in Case. The number case
    // ignores its text argument when storing; there the text is just the expected content of the
    // copy.
    const auto asText = [](PreferencesStore& prefs, const std::string& text) { prefs.SetString(KEY, text); };
    const Case cases[] = {
        {"a number under the key", [](PreferencesStore& prefs, const std::string&) { prefs.SetInt(KEY, 42); },
         "42"},
        {"a number past double", asText, R"({"Coin":1e999,"LifeCount":7})"},
        {"nesting too deep", asText, R"({"Coin":)" + testing_support::DeepJson(100'000) + "}"},
    };
    const auto aside = dir / "user_data.corrupt-1766462400.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stays within the same second for all cases, so a copy left from the case
        // before would push the next one to another name.
        std::filesystem::remove(aside);
        Log::Clear();
        c.store(world.prefs(), c.text);
        Ref<UserManager> manager = MakeManager();
        EXPECT_EQ(manager->userData().Coin, 100);
        EXPECT_EQ(ErrorLines(), 1u);
        EXPECT_EQ(ReadFile(aside), c.text);
        manager->SaveData();
        EXPECT_EQ(Stored().Coin, 100);
        // A scene-owned manager saves again when destroyed. That does not disturb the next case,
        // which stores its own value before making a manager.
        Destroy(manager->gameObject());
        world.Frame(FRAME);
    }
}

}  // namespace
