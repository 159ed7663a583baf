#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/Manager/AdsManager/ShowResult.h"
#include "game/Player/CharacterDataSO.h"
#include "game/UI/DailyBonus/DailyBonusRewardConfig.h"
#include "game/Utilities/TimeUtils.h"

namespace engine {
class Button;
class PreferencesStore;
}  // namespace engine

namespace game {

class ItemDailyBonus;
class ReceiveNewCharacterPopup;

// The seven-step check-in calendar of the start menu. Once per local calendar day the next step
// can be claimed: coins (or three times as many by watching a video) or a random character not yet
// owned. The start menu shows it by activating its object; its own buttons drive it.
class DailyBonus : public engine::Behaviour {
public:
    static constexpr const char* KEY_CHECK_IN_DAY = "current_check_in_day";
    static constexpr const char* KEY_LAST_DATE = "last_date_receive_bonus";
    static constexpr int VIDEO_FACTOR = 3;

    engine::Ref<engine::Button> m_buttonWatchAds;
    engine::Ref<engine::Button> m_buttonCheckin;
    engine::Ref<engine::Button> m_buttonClose;
    DailyBonusRewardConfigRef m_dailyBonusRewardConfig;
    std::vector<engine::Ref<ItemDailyBonus>> m_listItemDailyBonus;
    CharacterCatalogueRef m_characterConfig;
    engine::Ref<ReceiveNewCharacterPopup> m_newCharacterPopup;

    // The moment of the last claim in local time (1970 on a fresh install). Stored text that is not
    // decimal Unix seconds within the clock's range reads as 1970, with one warning.
    static DateTime LastDateReceiveBonus(const engine::PreferencesStore& prefs);
    static void SetLastDateReceiveBonus(engine::PreferencesStore& prefs, const DateTime& moment);
    // The steps claimed so far, which is the index of the next one. A stored value below zero reads
    // as 0, with one warning, and is stored back so the next read is quiet.
    static int CurrentCheckInDay(engine::PreferencesStore& prefs);
    static void SetCurrentCheckInDay(engine::PreferencesStore& prefs, int day);

    // Claims today's step; nothing when it is claimed already or the calendar is finished.
    void ReceiveReward(bool watchAds);
    // Buttons and cells from the stored state.
    void SetupData();

    void Start() override;
    void OnDestroy() override;

private:
    bool ClaimedToday() const;
    const DailyRewardItem* Step(int day) const;
    void OnVideoResult(ShowResult result, std::int32_t quantity);
    // False, with one error line, when a rarity of the step is not one; otherwise wins a character
    // (or the step's coins when none of its rarities is left).
    bool GiveCharacter(const DailyRewardItem& step);

    engine::Event<>::Token m_watchToken = 0;
    engine::Event<>::Token m_checkinToken = 0;
    engine::Event<>::Token m_closeToken = 0;
};

}  // namespace game
