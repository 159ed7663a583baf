/*
 * Runs the check-in calendar from two stored preferences: the count of claimed steps, which
 * doubles as the index of the next one, and the moment of the last claim. Start wires the buttons
 * and calls SetupData, which derives buttons and cells from that stored state. A click reaches
 * ReceiveReward, which checks the claim, stores the date, pays by coin flight, video or
 * GiveCharacter, then moves the index and refreshes. A video pays through OnVideoResult, from a
 * callback that does not rely on the stored index.
 */
#include "game/UI/DailyBonus/DailyBonus.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/Random.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Button.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/EVENT_TRACKING.h"
#include "game/Manager/FirebaseManager.h"
#include "game/Manager/UserManager.h"
#include "game/UI/DailyBonus/ItemDailyBonus.h"
#include "game/UI/ReceiveNewCharacterPopup.h"
#include "game/Utilities/CoinFlight.h"

namespace game {
namespace {

// Strips spaces and tabs only. The result is a view into the caller's text, so it must not outlive
// that text.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text has no first character to keep; without this return, substr would throw on a
    // start of npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The rarities a character step names, or false at the first part that names none.
bool ParseRarities(std::string_view list, std::vector<CharacterRare>& out) {
    // For "Rare, Epic" the first pass parses "Rare" and drops five characters, leaving " Epic";
    // the second finds no comma, trims and parses "Epic", and returns true. Rarities parsed before
    // a bad part stay in `out`, so callers must ignore it on false.
    while (true) {
        const auto comma = list.find(',');
        CharacterRare rarity{};
        if (!ParseCharacterRare(std::string(Trim(list.substr(0, comma))), rarity)) return false;
        out.push_back(rarity);
        if (comma == std::string_view::npos) return true;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

DateTime DailyBonus::LastDateReceiveBonus(const engine::PreferencesStore& prefs) {
    const std::string stored = prefs.GetString(KEY_LAST_DATE, "0");
    // Text that does not parse gives an empty optional, which becomes 0 below. The stored text is
    // left as it is.
    const std::optional<std::int64_t> seconds = TimeUtils::ParseEpoch(stored);
    if (!seconds) {
        engine::Log::Warning("Prefs: \"{}\" holds \"{}\", not Unix seconds; using 0", KEY_LAST_DATE, stored);
    }
    return TimeUtils::Epoch2sLocalDateTime(seconds.value_or(0));
}

void DailyBonus::SetLastDateReceiveBonus(engine::PreferencesStore& prefs, const DateTime& moment) {
    prefs.SetString(KEY_LAST_DATE, std::to_string(moment.unixSeconds));
}

int DailyBonus::CurrentCheckInDay(engine::PreferencesStore& prefs) {
    const int day = prefs.GetInt(KEY_CHECK_IN_DAY, 0);
    if (day >= 0) return day;
    engine::Log::Warning("Prefs: \"{}\" holds {}, below 0; using 0", KEY_CHECK_IN_DAY, day);
    prefs.SetInt(KEY_CHECK_IN_DAY, 0);
    return 0;
}

void DailyBonus::SetCurrentCheckInDay(engine::PreferencesStore& prefs, int day) {
    prefs.SetInt(KEY_CHECK_IN_DAY, day);
}

// Each click handler captures `this`, so its token is kept for OnDestroy to remove it.
void DailyBonus::Start() {
    if (m_newCharacterPopup) m_newCharacterPopup->gameObject()->SetActive(false);
    if (engine::Button* watch = m_buttonWatchAds.Get())
        m_watchToken = watch->clicked.Add([this] { ReceiveReward(true); });
    if (engine::Button* checkin = m_buttonCheckin.Get())
        m_checkinToken = checkin->clicked.Add([this] { ReceiveReward(false); });
    if (engine::Button* close = m_buttonClose.Get())
        m_closeToken = close->clicked.Add([this] { gameObject()->SetActive(false); });
    const std::size_t steps = m_dailyBonusRewardConfig ? m_dailyBonusRewardConfig->listReward.size() : 0;
    // A short list is reported but does not stop the setup: Step returns null for the entries it
    // lacks, and SetupData passes over those cells.
    if (steps < DailyBonusRewardConfig::STEP_COUNT || steps < m_listItemDailyBonus.size()) {
        engine::Log::Error("DailyBonus: the reward list has {} steps; it needs {} and one per cell ({})",
                           steps, DailyBonusRewardConfig::STEP_COUNT, m_listItemDailyBonus.size());
    }
    SetupData();
}

void DailyBonus::OnDestroy() {
    if (engine::Button* watch = m_buttonWatchAds.Get()) watch->clicked.Remove(m_watchToken);
    if (engine::Button* checkin = m_buttonCheckin.Get()) checkin->clicked.Remove(m_checkinToken);
    if (engine::Button* close = m_buttonClose.Get()) close->clicked.Remove(m_closeToken);
}

// Compares local calendar dates, not elapsed hours: a claim at 23:59 does not block one at 00:01.
bool DailyBonus::ClaimedToday() const {
    const DateTime today = TimeUtils::Epoch2sLocalDateTime(world().clock().NowUnixSeconds());
    return LastDateReceiveBonus(world().prefs()).SameDate(today);
}

// Null stands for no config, a negative day or a day past the end of the list. Otherwise the
// pointer leads into the config's own list, so it holds only as long as that config does.
const DailyRewardItem* DailyBonus::Step(int day) const {
    if (!m_dailyBonusRewardConfig || day < 0) return nullptr;
    const auto& steps = m_dailyBonusRewardConfig->listReward;
    return static_cast<std::size_t>(day) < steps.size() ? &steps[static_cast<std::size_t>(day)] : nullptr;
}

// Reads everything afresh from the preferences, so it can be called again after each change of
// state.
void DailyBonus::SetupData() {
    const int day = CurrentCheckInDay(world().prefs());
    // A step missing from a short list cannot be claimed either.
    const bool open =
        !ClaimedToday() && day < static_cast<int>(DailyBonusRewardConfig::STEP_COUNT) && Step(day);
    if (m_buttonCheckin) m_buttonCheckin->interactable = open;
    if (m_buttonWatchAds) m_buttonWatchAds->interactable = open;
    const DailyRewardItem* next = Step(day);
    const bool finished = day >= static_cast<int>(DailyBonusRewardConfig::STEP_COUNT);
    // A video multiplies coins, and OnVideoResult can pay nothing else, so a character step does
    // not offer it.
    if (!finished && next && next->rewardType == DailyBonusRewardType::CHARACTER && m_buttonWatchAds) {
        m_buttonWatchAds->gameObject()->SetActive(false);
    }
    for (std::size_t i = 0; i < m_listItemDailyBonus.size(); ++i) {
        ItemDailyBonus* cell = m_listItemDailyBonus[i].Get();
        const DailyRewardItem* step = Step(static_cast<int>(i));
        if (!cell || !step) continue;
        cell->SetData(*step);
        // With day at 3, cells 0, 1 and 2 are marked as received and cell 3 is the next to claim.
        cell->SetReceived(static_cast<int>(i) < day);
    }
}

// Repeats the conditions SetupData used for the buttons, because this method is also registered by
// name and a call need not come from an enabled button.
void DailyBonus::ReceiveReward(bool watchAds) {
    engine::PreferencesStore& prefs = world().prefs();
    const int day = CurrentCheckInDay(prefs);
    const DailyRewardItem* step = Step(day);
    if (ClaimedToday() || day >= static_cast<int>(DailyBonusRewardConfig::STEP_COUNT) || !step) return;
    // The claim is spent as the video starts, so it waits while another full-screen ad is up.
    AdsManager* ads = watchAds ? AdsManager::Instance(world()) : nullptr;
    if (ads && ads->FullScreenAdBusy()) return;
    SetLastDateReceiveBonus(prefs, TimeUtils::Epoch2sLocalDateTime(world().clock().NowUnixSeconds()));
    // Copied out of the step so that the video callback carries the number itself and not a
    // pointer into the config.
    const std::int32_t quantity = step->quantity;
    if (watchAds) {
        if (ads) {
            // The result may come after this component is gone, so the callback holds a Ref and
            // does nothing when it no longer yields an object.
            ads->ShowRewardAd([self = engine::Ref<DailyBonus>(this), quantity](ShowResult result) {
                if (DailyBonus* bonus = self.Get()) bonus->OnVideoResult(result, quantity);
            });
        }
    } else if (step->rewardType == DailyBonusRewardType::COIN) {
        FlyCoinsToCounter(world(), quantity, quantity);
    } else if (!GiveCharacter(*step)) {
        return;
    }
    // The stored index moves before SetupData reads it, so the refresh marks this step as
    // received.
    SetCurrentCheckInDay(prefs, day + 1);
    SetupData();
}

// Pays coins only for a finished video; any other result hides the video button and pays nothing.
void DailyBonus::OnVideoResult(ShowResult result, std::int32_t quantity) {
    if (result != ShowResult::Finished) {
        if (m_buttonWatchAds) m_buttonWatchAds->gameObject()->SetActive(false);
        return;
    }
    // Multiplied in 64 bits, then clamped to the int range: 100 pays 300, while 1,000,000,000
    // would give 3,000,000,000 and is cut to 2,147,483,647. Multiplying in 32 bits would overflow
    // before the clamp could act.
    const long long tripled = static_cast<long long>(quantity) * VIDEO_FACTOR;
    FlyCoinsToCounter(world(), quantity,
                      static_cast<std::int32_t>(std::clamp<long long>(tripled, INT_MIN, INT_MAX)));
    FirebaseManager::PushEventByName(world(), ToString(EVENT_TRACKING::ads_x3_checkin_reward));
}

// Collects the catalogue entries whose rarity is listed and which the user does not own, then
// draws one at random. It returns true for the coin fallback as well, since the step has been paid
// either way.
bool DailyBonus::GiveCharacter(const DailyRewardItem& step) {
    std::vector<CharacterRare> rarities;
    if (!ParseRarities(step.rewardName, rarities)) {
        engine::Log::Error("DailyBonus: the step \"{}\" names \"{}\", not a list of character rarities",
                           step.day, step.rewardName);
        return false;
    }
    UserManager* user = UserManager::Instance(world());
    std::vector<const CharacterData*> candidates;
    // Without a catalogue or a user the candidate list stays empty, which leads to the coin
    // payment below.
    if (m_characterConfig && user) {
        for (const CharacterData& entry : m_characterConfig->characterData) {
            const bool listed = std::find(rarities.begin(), rarities.end(), entry.rarity) != rarities.end();
            if (listed && entry.charName != CharacterName::None &&
                !user->userData().HasCharacter(entry.charName))
                candidates.push_back(&entry);
        }
    }
    // Every character of these rarities is owned already: the step pays its coins instead.
    if (candidates.empty()) {
        FlyCoinsToCounter(world(), step.quantity, step.quantity);
        return true;
    }
    // The drawn number indexes the list directly, so it must lie below the size: with three
    // candidates, 0 to 2. The empty list has already returned.
    const CharacterData& won =
        *candidates[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(candidates.size())))];
    if (ReceiveNewCharacterPopup* popup = m_newCharacterPopup.Get()) {
        popup->gameObject()->SetActive(true);
        popup->SetData(won);
    }
    // The user needs no null check here, because candidates are gathered only when there is one.
    // The character is granted even when no popup is set.
    user->AddUserCharacters(won.charName);
    return true;
}

// The registered names are strings apart from the member pointers, so renaming a member does not
// rename its entry.
TRICKSTEP_REGISTER_COMPONENT(DailyBonus) {
    type.Field("m_buttonWatchAds", &DailyBonus::m_buttonWatchAds)
        .Field("m_buttonCheckin", &DailyBonus::m_buttonCheckin)
        .Field("m_buttonClose", &DailyBonus::m_buttonClose)
        .Field("m_dailyBonusRewardConfig", &DailyBonus::m_dailyBonusRewardConfig)
        .Field("m_listItemDailyBonus", &DailyBonus::m_listItemDailyBonus)
        .Field("m_characterConfig", &DailyBonus::m_characterConfig)
        .Field("m_newCharacterPopup", &DailyBonus::m_newCharacterPopup)
        .Method("ReceiveReward", &DailyBonus::ReceiveReward)
        .Method("SetupData", &DailyBonus::SetupData);
}

}  // namespace game
