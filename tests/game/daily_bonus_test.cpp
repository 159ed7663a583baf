/*
 * Checks what a daily bonus claim does to the user record and the stored check-in day, and how
 * unusable stored values are read back. The claim tests build a Calendar, write the day index into
 * its preferences, call ReceiveReward(false) and compare coins, characters and day with what they
 * were. The day has to be stored before the claim, which picks its step from it. Amounts such as
 * the 300 coins come from the shipped prefab's reward list, so editing that list can break these
 * tests. The stored-state test needs no prefab and reads straight from bare worlds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/store/Preferences.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Manager/UserManager.h"
#include "game/Player/CharacterDataSO.h"
#include "game/UI/DailyBonus/DailyBonus.h"
#include "game/UI/ReceiveNewCharacterPopup.h"

using game::CharacterName;
using game::DailyBonus;
using game::UserManager;

namespace {

// The shipped calendar on its own, with the user record it pays into, on 2027-01-05 at noon.
struct Calendar {
    // The clock is set and the user manager exists before the prefab is instantiated, so both are
    // in place for the bonus from its first moment. One frame then runs before a test touches it.
    Calendar() {
        world.clock().SetTo(std::string_view("2027-01-05T12:00:00"));
        user = world.CreateGameObject("UserManager")->AddComponent<UserManager>();
        engine::GameObject* root = engine::Instantiate(world, world.resources().Load("Prefabs/UI/DailyBonus"));
        bonus = root->GetComponent<DailyBonus>();
        world.Frame(1.0 / 60);
    }
    int Day() { return DailyBonus::CurrentCheckInDay(world.prefs()); }

    // The world owns the objects behind both pointers below, so they are good only while this
    // Calendar lives.
    engine::World world;
    UserManager* user = nullptr;
    DailyBonus* bonus = nullptr;
};

TEST(DailyBonus, ACharacterStepWithEveryCharacterOfItsRaritiesOwnedPaysItsCoins) {
    Calendar c;
    c.world.prefs().SetInt(DailyBonus::KEY_CHECK_IN_DAY, 3);  // the Common/Rare character step
    // Owning the whole roster, not just Common and Rare, leaves the step nothing to win, which
    // forces the coin payout.
    for (const game::CharacterData& entry : c.bonus->m_characterConfig->characterData)
        c.user->AddUserCharacters(entry.charName);
    const int before = c.user->userData().Coin;
    c.bonus->ReceiveReward(false);
    EXPECT_EQ(c.Day(), 4);
    // The day moves on at once, but the coins may land some frames later. The loop waits at most
    // 600 frames, ten seconds, and stops at the first change, so that first change must already be
    // the full 300.
    for (int i = 0; i < 600 && c.user->userData().Coin == before; ++i) c.world.Frame(1.0 / 60);
    EXPECT_EQ(c.user->userData().Coin, before + 300);
}

TEST(DailyBonus, ACharacterStepWinsAnUnownedCharacterOfItsRarities) {
    Calendar c;
    c.world.prefs().SetInt(DailyBonus::KEY_CHECK_IN_DAY, 6);  // the Rare/Epic character step
    const std::size_t owned = c.user->userData().ListCharacterOpenned.size();
    c.bonus->ReceiveReward(false);
    ASSERT_EQ(c.user->userData().ListCharacterOpenned.size(), owned + 1);
    // A won character is appended, so the last entry is the new one; the size check above
    // guarantees there is one.
    const CharacterName won = c.user->userData().ListCharacterOpenned.back();
    const game::CharacterData* entry = c.bonus->m_characterConfig->Find(won);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->rarity, game::CharacterRare::Common);
    EXPECT_TRUE(c.bonus->m_newCharacterPopup->gameObject()->activeSelf());
    EXPECT_EQ(c.Day(), 7);
}

TEST(DailyBonus, AStepNamingNoRarityUsesTheDayButGrantsNothingAndStaysNext) {
    Calendar c;
    // The step is edited in a copy that is then swapped in, because the loaded config is held by
    // shared pointer and others may hold it too.
    auto config = std::make_shared<game::DailyBonusRewardConfig>(*c.bonus->m_dailyBonusRewardConfig);
    config->listReward[0].rewardType = game::DailyBonusRewardType::CHARACTER;
    config->listReward[0].rewardName = "Rare, Legendary";
    c.bonus->m_dailyBonusRewardConfig = config;
    const std::size_t owned = c.user->userData().ListCharacterOpenned.size();
    const std::size_t errors = engine::Log::Lines().size();
    c.bonus->ReceiveReward(false);
    EXPECT_EQ(c.Day(), 0);
    EXPECT_EQ(c.user->userData().ListCharacterOpenned.size(), owned);
    // The date is stored even though nothing was granted, which is why the second claim below does
    // nothing.
    EXPECT_EQ(DailyBonus::LastDateReceiveBonus(c.world.prefs()).unixSeconds, c.world.clock().NowUnixSeconds());
    EXPECT_GT(engine::Log::Lines().size(), errors) << "one error line names the step";
    c.bonus->ReceiveReward(false);
    EXPECT_EQ(c.Day(), 0) << "the day is used";
}

TEST(DailyBonus, StoredStateThatCannotBeUsedReadsAsAFreshCalendar) {
    struct Case {
        const char* lastDate;
        int day;
        int dayRead;
    };
    // In turn: text that is no number, a negative date, a number too large for 64 bits, and a
    // valid date of 0 beside a negative day. A usable day next to a bad date is kept, as 2 is
    // beside "-5".
    const Case cases[] = {{"yesterday", 0, 0}, {"-5", 2, 2}, {"99999999999999999999", 1, 1}, {"0", -3, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.lastDate);
        engine::World world;
        world.prefs().SetString(DailyBonus::KEY_LAST_DATE, test.lastDate);
        world.prefs().SetInt(DailyBonus::KEY_CHECK_IN_DAY, test.day);
        // The log is shared by all worlds in the process, so warnings are counted from this mark
        // on.
        const std::size_t mark = engine::Log::Lines().size();
        EXPECT_EQ(DailyBonus::LastDateReceiveBonus(world.prefs()).unixSeconds, 0);
        EXPECT_EQ(DailyBonus::CurrentCheckInDay(world.prefs()), test.dayRead);
        EXPECT_EQ(DailyBonus::CurrentCheckInDay(world.prefs()), test.dayRead) << "read quietly the second time";
        int warnings = 0;
        for (std::size_t i = mark; i < engine::Log::Lines().size(); ++i)
            warnings += engine::Log::Lines()[i].level == engine::LogLevel::Warning;
        // Each comparison adds 0 or 1: "yesterday" with day 0 expects 1 + 0, and "0" with day -3
        // expects 0 + 1. Both day reads come before the count, so a repeated warning would show.
        EXPECT_EQ(warnings, (std::string(test.lastDate) != "0") + (test.day < 0)) << "one warning for each bad value";
    }
}

}  // namespace
