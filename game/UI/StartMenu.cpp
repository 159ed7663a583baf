/*
 * Switches the start menu's panels and runs the free-coin offer. Opening the levels, settings,
 * characters or controls hides the home canvas first, and closing the levels or controls brings it
 * back through OpenHomeMenu. The offer rests on two preferences, the claims left and the last
 * check-in moment: Start resets both on a new local day, Update shows or hides the button from
 * them, and a finished rewarded video spends a claim and restarts the gap. Linked objects and
 * managers are looked up at the moment of use, and a step whose object is absent is skipped.
 */
#include "game/UI/StartMenu.h"

#include <string>

#include <spdlog/fmt/fmt.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/Audio/AudioManager.h"
#include "game/Level/LevelLoadItem.h"
#include "game/Level/LevelsLoadUI.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/EVENT_TRACKING.h"
#include "game/Manager/FirebaseManager.h"
#include "game/Manager/HUDManager.h"
#include "game/UI/CharacterSelectionMenu.h"
#include "game/UI/DailyBonus/DailyBonus.h"
#include "game/UI/InsufficientLivesMenu.h"
#include "game/UI/SettingsManager.h"
#include "game/Utilities/CoinFlight.h"
#include "game/Utilities/Constants.h"
#include "game/Utilities/PlayerPrefsManager.h"
#include "game/Utilities/TimeUtils.h"

namespace game {
namespace {

// An empty reference is skipped, so a scene may leave out a canvas without breaking the panel
// switches.
void SetCanvas(engine::Ref<engine::Canvas>& canvas, bool enabled) {
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(enabled);
}

}  // namespace

// A missing key reads as "0" and unreadable text also ends as 0, both without a log entry, because
// FreeCoinOffered calls this on every frame.
std::int64_t StartMenu::LastDateCheckin() const {
    return TimeUtils::ParseEpoch(world().prefs().GetString(PREF_LAST_DATE_CHECKIN, "0")).value_or(0);
}

void StartMenu::SetLastDateCheckin(std::int64_t unixSeconds) {
    world().prefs().SetString(PREF_LAST_DATE_CHECKIN, std::to_string(unixSeconds));
}

void StartMenu::Start() {
    if (engine::Image* icon = adsCoinImage.Get()) icon->gameObject()->SetActive(true);
    if (AdsManager* ads = AdsManager::Instance(world())) ads->ShowBanner();

    engine::PreferencesStore& prefs = world().prefs();
    // The raw text is parsed here only to report a bad value once per start; LastDateCheckin does
    // its own fallback to 0.
    const std::string stored = prefs.GetString(PREF_LAST_DATE_CHECKIN, "0");
    if (!TimeUtils::ParseEpoch(stored)) {
        engine::Log::Warning("Prefs: \"{}\" holds \"{}\", not Unix seconds; using 0", PREF_LAST_DATE_CHECKIN,
                             stored);
    }
    if (DailyBonus* daily = m_dailyBonusPopup.Get()) daily->gameObject()->SetActive(false);
    const std::int64_t now = world().clock().NowUnixSeconds();
    // A first run reads 0, a day in 1970, so it counts as a new day and gets the full 5 claims.
    // Storing today's midnight makes a second start on the same day skip this block, and so does
    // the moment of a later claim, so spent claims are not refilled by reopening the menu.
    if (!engine::Clock::SameLocalDay(LastDateCheckin(), now)) {
        prefs.SetInt(Constants::MAX_DAYLY_FREE_COIN, FREE_COIN_CLAIMS_PER_DAY);
        SetLastDateCheckin(engine::Clock::StartOfLocalDay(now));
    }
    if (engine::Button* button = freeCoinButton.Get()) {
        // The label shows how many coins one claim pays, not how many claims are left.
        if (engine::Text* label = button->gameObject()->GetComponentInChildren<engine::Text>()) {
            label->text = fmt::format(FREE_COIN_LABEL_FORMAT, FreeCoin());
        }
    }
    if (engine::GameObject* mark = dailyNotification.Get()) {
        // A claim stamped exactly at midnight still counts as waiting; one made a second later
        // clears the mark.
        const std::int64_t lastClaim = DailyBonus::LastDateReceiveBonus(prefs).unixSeconds;
        mark->SetActive(lastClaim <= engine::Clock::StartOfLocalDay(now));
    }
}

void StartMenu::Update() {
    if (engine::Button* button = freeCoinButton.Get()) {
        const bool offered = FreeCoinOffered();
        // Comparing first means SetActive is called only when the offer changes, not on every
        // frame.
        if (button->gameObject()->activeSelf() != offered) button->gameObject()->SetActive(offered);
    }
}

// The gap is strict: 60 seconds after a claim the answer is still no, at 61 it is yes. On a new
// day the stored moment is midnight, so at 09:00 the offer stands at once, while within the first
// minute after midnight it does not. A missing claim count reads as 0 and withholds the offer
// until Start writes one.
bool StartMenu::FreeCoinOffered() const {
    const std::int64_t now = world().clock().NowUnixSeconds();
    return now - LastDateCheckin() > FREE_COIN_GAP_SECONDS &&
           world().prefs().GetInt(Constants::MAX_DAYLY_FREE_COIN, 0) > 0;
}

// Without a linked config the default-constructed one supplies the amount, so the label and the
// payout still agree.
int StartMenu::FreeCoin() const {
    return rewardConfig ? rewardConfig->freeCoin : DailyBonusRewardConfig{}.freeCoin;
}

void StartMenu::PlayClickSound() {
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::buttonClick);
}

void StartMenu::StartGame() {
    PlayClickSound();
    GoToLastestLevelReached();
}

// The selected level is stored before the scene load is requested, so the choice is already in the
// preferences when the play scene comes up. Without a HUD manager the choice is still stored and
// only the load is skipped.
void StartMenu::GoToLastestLevelReached() {
    engine::PreferencesStore& prefs = world().prefs();
    PlayerPrefsManager::SetLevelSelected(prefs, PlayerPrefsManager::LevelReached(prefs));
    if (HUDManager* hud = HUDManager::Instance(world())) {
        hud->LoadToSceneAsync(Constants::SCENE_PLAY_NAME, PLAY_SCENE_LOAD_DELAY);
    }
}

void StartMenu::OpenHomeMenu() {
    PlayClickSound();
    SetCanvas(HomeCanvas, true);
}

void StartMenu::CloseHomeMenu() {
    SetCanvas(HomeCanvas, false);
}

void StartMenu::OpenLevelsMenu() {
    PlayClickSound();
    CloseHomeMenu();
    // An explicitly linked object wins; otherwise the entry of the level reached is searched for,
    // which may give null.
    engine::GameObject* first =
        firstSelectedLevelMenuObj ? firstSelectedLevelMenuObj.Get() : FirstLevelEntry();
    if (engine::Canvas* levels = LevelsCanvas.Get()) {
        // The scope gets its entry before the canvas is enabled, so it does not show with the
        // entry of an earlier opening. A null entry clears the scope's choice.
        if (auto* scope = levels->gameObject()->GetComponent<engine::FocusScope>())
            scope->firstSelected = first;
        levels->SetEnabled(true);
    }
    // The selection moves only when there is an entry to select; with none, the event system keeps
    // what it had.
    if (engine::UISystem* ui = world().FindSubsystem<engine::UISystem>(); ui && first)
        ui->events().SetSelected(first);
}

// Matches entries by their level index, not by their position in the list, and skips empty
// references. Null means that no list is linked or that no entry carries the level reached.
engine::GameObject* StartMenu::FirstLevelEntry() const {
    const LevelsLoadUI* list = levelsList.Get();
    if (!list) return nullptr;
    const int reached = PlayerPrefsManager::LevelReached(world().prefs());
    for (const engine::Ref<LevelLoadItem>& entry : list->listLevelItem) {
        if (const LevelLoadItem* item = entry.Get(); item && item->_levelIndex == reached)
            return item->gameObject();
    }
    return nullptr;
}

void StartMenu::CloseLevelsMenu() {
    PlayClickSound();
    SetCanvas(LevelsCanvas, false);
    OpenHomeMenu();
}

void StartMenu::OpenSettingsMenu() {
    PlayClickSound();
    CloseHomeMenu();
    if (SettingsManager* settings = settingsManager.Get()) settings->OpenMenu();
}

void StartMenu::OpenCharSelectionMenu() {
    PlayClickSound();
    CloseHomeMenu();
    if (CharacterSelectionMenu* characters = characterSelectionMenu.Get()) characters->OpenMenu();
}

// Unlike the other menus, this one opens without a click sound and leaves the home canvas as it
// is.
void StartMenu::OpenInsufficientLivesMenu() {
    if (InsufficientLivesMenu* lives = insufficientLivesMenu.Get()) lives->OpenMenu();
}

void StartMenu::OpenControlsMenu() {
    PlayClickSound();
    CloseHomeMenu();
    SetCanvas(ControlsCanvas, true);
}

// No click sound is played here because OpenHomeMenu plays it.
void StartMenu::CloseControlsMenu() {
    SetCanvas(ControlsCanvas, false);
    OpenHomeMenu();
}

void StartMenu::GetFreeCoin() {
    AdsManager* ads = AdsManager::Instance(world());
    if (!ads) return;
    // The result arrives through a callback, and the menu may be gone by then. The callback
    // therefore holds a reference that it checks, not a bare this.
    ads->ShowRewardAd([self = engine::Ref<StartMenu>(this)](ShowResult result) {
        if (StartMenu* menu = self.Get()) menu->OnFreeCoinVideo(result);
    });
}

void StartMenu::OnFreeCoinVideo(ShowResult result) {
    if (result != ShowResult::Finished) {
        // The per-frame check shows it again while the offer stands.
        if (engine::Button* button = freeCoinButton.Get()) button->gameObject()->SetActive(false);
        return;
    }
    engine::PreferencesStore& prefs = world().prefs();
    // The claim is spent and its moment stored before the coins start to fly. With 5 claims left
    // this writes 4, and as the elapsed time is now about 0, the next Update hides the button
    // until the gap has passed.
    prefs.SetInt(Constants::MAX_DAYLY_FREE_COIN, prefs.GetInt(Constants::MAX_DAYLY_FREE_COIN, 0) - 1);
    SetLastDateCheckin(world().clock().NowUnixSeconds());
    FirebaseManager::PushEventByName(world(), ToString(EVENT_TRACKING::ads_daily_reward));
    // The same amount is passed twice: once as the value the flying pieces stand for, once as the
    // coins credited.
    FlyCoinsToCounter(world(), FreeCoin(), FreeCoin());
}

void StartMenu::ShowDailyBonus() {
    PlayClickSound();
    if (DailyBonus* daily = m_dailyBonusPopup.Get()) daily->gameObject()->SetActive(true);
    // Only a claim made exactly at today's midnight keeps the mark: opening the calendar hides it.
    if (engine::GameObject* mark = dailyNotification.Get()) {
        const std::int64_t today = engine::Clock::StartOfLocalDay(world().clock().NowUnixSeconds());
        mark->SetActive(DailyBonus::LastDateReceiveBonus(world().prefs()).unixSeconds == today);
    }
}

// The strings are the names these members are registered under, so data or lookups that use them
// depend on the exact spelling. IsPersistence is inherited from the Singleton base.
TRICKSTEP_REGISTER_COMPONENT(StartMenu) {
    type.Field("IsPersistence", &StartMenu::IsPersistence)
        .Field("HomeCanvas", &StartMenu::HomeCanvas)
        .Field("LevelsCanvas", &StartMenu::LevelsCanvas)
        .Field("ControlsCanvas", &StartMenu::ControlsCanvas)
        .Field("settingsManager", &StartMenu::settingsManager)
        .Field("characterSelectionMenu", &StartMenu::characterSelectionMenu)
        .Field("insufficientLivesMenu", &StartMenu::insufficientLivesMenu)
        .Field("freeCoinButton", &StartMenu::freeCoinButton)
        .Field("adsCoinImage", &StartMenu::adsCoinImage)
        .Field("rewardConfig", &StartMenu::rewardConfig)
        .Field("firstSelectedLevelMenuObj", &StartMenu::firstSelectedLevelMenuObj)
        .Field("levelsList", &StartMenu::levelsList)
        .Field("m_dailyBonusPopup", &StartMenu::m_dailyBonusPopup)
        .Field("dailyNotification", &StartMenu::dailyNotification)
        .Method("StartGame", &StartMenu::StartGame)
        .Method("GoToLastestLevelReached", &StartMenu::GoToLastestLevelReached)
        .Method("OpenHomeMenu", &StartMenu::OpenHomeMenu)
        .Method("CloseHomeMenu", &StartMenu::CloseHomeMenu)
        .Method("OpenLevelsMenu", &StartMenu::OpenLevelsMenu)
        .Method("CloseLevelsMenu", &StartMenu::CloseLevelsMenu)
        .Method("OpenSettingsMenu", &StartMenu::OpenSettingsMenu)
        .Method("OpenCharSelectionMenu", &StartMenu::OpenCharSelectionMenu)
        .Method("OpenControlsMenu", &StartMenu::OpenControlsMenu)
        .Method("OpenInsufficientLivesMenu", &StartMenu::OpenInsufficientLivesMenu)
        .Method("CloseControlsMenu", &StartMenu::CloseControlsMenu)
        .Method("GetFreeCoin", &StartMenu::GetFreeCoin)
        .Method("ShowDailyBonus", &StartMenu::ShowDailyBonus);
}

}  // namespace game
