#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "game/Manager/AdsManager/ShowResult.h"
#include "game/UI/DailyBonus/DailyBonusRewardConfig.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Image;
}  // namespace engine

namespace game {

class CharacterSelectionMenu;
class DailyBonus;
class InsufficientLivesMenu;
class LevelsLoadUI;
class SettingsManager;

// The menu scene's home: opens and closes its panels (home, level list, controls help) and the
// menus over them, starts the game at the latest level reached, and offers free coins for a
// rewarded video, FREE_COIN_CLAIMS_PER_DAY times a local day with FREE_COIN_GAP_SECONDS between
// claims.
//
// "last_date_checkin" holds the free-coin day's start (local midnight) when a day begins and the
// moment of the last claim after one, as decimal Unix seconds.
class StartMenu : public Singleton<StartMenu> {
public:
    static inline const std::string PREF_LAST_DATE_CHECKIN = "last_date_checkin";
    static constexpr int FREE_COIN_CLAIMS_PER_DAY = 5;
    static constexpr std::int64_t FREE_COIN_GAP_SECONDS = 60;
    static constexpr float PLAY_SCENE_LOAD_DELAY = 0.5f;
    static constexpr const char* FREE_COIN_LABEL_FORMAT = "{0} <sprite name=CoinGold>";

    engine::Ref<engine::Canvas> HomeCanvas;
    engine::Ref<engine::Canvas> LevelsCanvas;
    engine::Ref<engine::Canvas> ControlsCanvas;
    engine::Ref<SettingsManager> settingsManager;
    engine::Ref<CharacterSelectionMenu> characterSelectionMenu;
    engine::Ref<InsufficientLivesMenu> insufficientLivesMenu;
    engine::Ref<engine::Button> freeCoinButton;
    engine::Ref<engine::Image> adsCoinImage;
    std::shared_ptr<const DailyBonusRewardConfig> rewardConfig;
    // Focused when the level list opens; left empty, the entry of the level reached is.
    engine::Ref<engine::GameObject> firstSelectedLevelMenuObj;
    engine::Ref<LevelsLoadUI> levelsList;
    engine::Ref<DailyBonus> m_dailyBonusPopup;
    // The mark on the daily bonus button while today's check-in waits.
    engine::Ref<engine::GameObject> dailyNotification;

    // The stored free-coin moment, in Unix seconds; what cannot be read counts as 0 (1970).
    std::int64_t LastDateCheckin() const;
    void SetLastDateCheckin(std::int64_t unixSeconds);

    void StartGame();
    void GoToLastestLevelReached();
    void OpenHomeMenu();
    void CloseHomeMenu();
    void OpenLevelsMenu();
    void CloseLevelsMenu();
    void OpenSettingsMenu();
    void OpenCharSelectionMenu();
    void OpenControlsMenu();
    void CloseControlsMenu();
    void OpenInsufficientLivesMenu();
    void GetFreeCoin();
    void ShowDailyBonus();

    void Start() override;
    void Update() override;

private:
    void PlayClickSound();
    void OnFreeCoinVideo(ShowResult result);
    int FreeCoin() const;
    bool FreeCoinOffered() const;
    engine::GameObject* FirstLevelEntry() const;
};

}  // namespace game
