/*
 * Runs the levels of the play scene from load to completion and on to the next one. A change by
 * replay, next or previous detaches the player, saves the index, passes the interstitial gate and
 * then calls LoadLevelByIndex, which raises the curtain and schedules LoadStep to swap the level
 * and respawn the player. CurrentLevelIndex is the number shown and saved, while
 * CurrentLevelPrefabIndex names the template in use; a fallback makes them differ. Saving has to
 * come before loading, because next, previous and direct jumps read the level back from
 * preferences.
 */
#include "game/Manager/PlaySceneManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/store/Preferences.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Audio/AudioManager.h"
#include "game/Camera/CameraFollower.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/AssetManager.h"
#include "game/Manager/FirebaseManager.h"
#include "game/Manager/HUDManager.h"
#include "game/Manager/PlaySceneContext.h"
#include "game/Manager/TransitionSceneManager.h"
#include "game/Objects/ReleasePlayer.h"
#include "game/Player/PlayerController.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerMovement.h"
#include "game/UI/LevelCompletePopup.h"
#include "game/UI/PauseManager.h"
#include "game/UI/PopupRateUs.h"
#include "game/Utilities/CoinFlight.h"
#include "game/Utilities/Constants.h"
#include "game/Utilities/GameStatics.h"
#include "game/Utilities/PlayerPrefsManager.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(PlaySceneManager) {
    type.Field("persistent", &PlaySceneManager::persistent)
        .Field("levelManager", &PlaySceneManager::levelManager)
        .Field("cameraFollower", &PlaySceneManager::cameraFollower)
        .Field("levelContainerTransform", &PlaySceneManager::levelContainerTransform)
        .Field("playerController", &PlaySceneManager::playerController)
        .Field("levelIndexText", &PlaySceneManager::levelIndexText)
        .Field("isOnFirstLevel", &PlaySceneManager::isOnFirstLevel)
        .Field("CurrentLevelIndex", &PlaySceneManager::CurrentLevelIndex)
        .Field("CurrentLevelPrefabIndex", &PlaySceneManager::CurrentLevelPrefabIndex)
        .Field("levelState", &PlaySceneManager::levelState)
        .Field("m_popupLevelComplete", &PlaySceneManager::m_popupLevelComplete)
        .Field("m_buttonSkipLevel", &PlaySceneManager::m_buttonSkipLevel)
        .Field("popupRateShowCountDown", &PlaySceneManager::popupRateShowCountDown)
        .Field("popupRateUs", &PlaySceneManager::popupRateUs)
        .Field("isRewardBonused", &PlaySceneManager::isRewardBonused)
        .Method("CompleteCurrentLevel", &PlaySceneManager::CompleteCurrentLevel)
        .Method("Replay", &PlaySceneManager::Replay)
        .Method("NextLevel", &PlaySceneManager::NextLevel)
        .Method("PrevLevel", &PlaySceneManager::PrevLevel)
        .Method("GoToLevel", &PlaySceneManager::GoToLevel)
        .Method("SkipLevel", &PlaySceneManager::SkipLevel)
        .Method("BonusReward", &PlaySceneManager::BonusReward)
        .Method("BackMenuScene", &PlaySceneManager::BackMenuScene)
        .Method("SetTimeScale", &PlaySceneManager::SetTimeScale)
        .Method("DoCamFollowWhenComplete", &PlaySceneManager::DoCamFollowWhenComplete)
        .Method("SetupLevel", &PlaySceneManager::SetupLevel);
}

namespace {

void PushClick(engine::World& world, EVENT_TRACKING event, int levelIndex) {
    FirebaseManager::PushEventClickUI(world, ToString(event), std::to_string(levelIndex));
}

void PlayClick(engine::World& world) {
    if (AudioManager* audio = AudioManager::Instance(world)) audio->PlaySound(AudioType::buttonClick);
}

bool TransitionShowing(engine::World& world) {
    TransitionSceneManager* transition = TransitionSceneManager::Instance(world);
    return transition && transition->IsActivating();
}

}  // namespace

void PlaySceneManager::OnDestroy() {
    // If another object is the registered instance, this one leaves without touching the button;
    // with no instance registered the cleanup still runs.
    if (Instance(world()) && Instance(world()) != this) return;
    // The handler captures a raw this, so it has to be off the button before this object goes.
    // Token 0 means no handler was added.
    if (m_buttonSkipLevel && m_skipToken != 0) m_buttonSkipLevel->clicked.Remove(m_skipToken);
    m_skipToken = 0;
}

void PlaySceneManager::Start() {
    // The pause menu answers from the first frame, before a level is there.
    HandPlayerContext();
    AdsManager::Instance(world())->ShowBanner();
    CurrentLevelIndex = PlayerPrefsManager::LevelSelected(world().prefs());
    // With no curtain up, the load itself comes LOAD_DELAY later, so the player reset and the skip
    // handler below are in place before it.
    LoadLevelByIndex(CurrentLevelIndex);
    levelState = LevelState::Playing;
    DoResetPlayer();
    if (engine::Button* skip = m_buttonSkipLevel.Get())
        m_skipToken = skip->clicked.Add([this] { SkipLevel(); });
    if (CameraFollower* follower = cameraFollower.Get()) follower->FollowPlayerWhenComplete(false);
}

// --- loading

void PlaySceneManager::LoadLevelByIndex(int levelIndex) {
    // Read before StartTransition2 below, which would itself make the answer true. A curtain
    // already up needs no wait; otherwise the 0.4 seconds let it come up before the old level
    // disappears.
    const bool wasShowing = TransitionShowing(world());
    m_coinReward = BASE_COIN_REWARD;
    engine::DelayedCall(world(), wasShowing ? 0.0f : LOAD_DELAY, [this, levelIndex] {
        LoadStep(levelIndex);
    }).SetTarget(this);
    // The delayed call drives the load, not the end of the curtain. Passing nullptr also drops any
    // callback still stored from an earlier transition.
    if (TransitionSceneManager* transition = TransitionSceneManager::Instance(world())) {
        transition->StartTransition2(nullptr);
    }
}

// Swaps the level in one step: clears the old one, tries the requested template, then tries a
// single random fallback. The order matters, since ClearOldLevel empties levelManager and a
// successful TryLoadTemplate fills it again.
void PlaySceneManager::LoadStep(int levelIndex) {
    // The label uses CurrentLevelIndex and not levelIndex, so a replayed fallback template keeps
    // the number the player expects.
    if (engine::Text* label = levelIndexText.Get())
        label->text = "LEVEL " + std::to_string(CurrentLevelIndex);
    ClearOldLevel();

    CurrentLevelPrefabIndex = levelIndex;
    std::string error;
    if (!TryLoadTemplate(levelIndex, error)) {
        engine::Log::Error("=== ERROR : Cannot load level by path : " +
                           Constants::LevelPrefabPath(levelIndex) + " with err :" + error);
        const int total = PlayerPrefsManager::TotalLevel(world().prefs());
        // A stored total of 0 or 1 gives template 0; a total of 10 draws from Range(0, 9).
        const int fallback = total - 1 <= 0 ? 0 : world().random().Range(0, total - 1);
        engine::Log::Info("=== Now load old randomly level: " + std::to_string(fallback));
        CurrentLevelPrefabIndex = fallback;
        if (!TryLoadTemplate(fallback, error)) {
            // After a second failure levelManager stays empty and the player is neither moved nor
            // respawned.
            engine::Log::Error("=== ERROR : Cannot load level by path : " +
                               Constants::LevelPrefabPath(fallback) + " with err :" + error);
            return;
        }
    }

    // Compared with the level shown, not the template, so a fallback standing in for the frontier
    // level still pays in full. The answer is fixed at load: the win saved later raises
    // LevelReached but does not cut the reward of this run.
    isOnFirstLevel = PlayerPrefsManager::LevelReached(world().prefs()) == CurrentLevelIndex;
    // The previous context refers to the level that was just destroyed, so the player needs a new
    // one before it respawns.
    HandPlayerContext();
    PlayerController* controller = playerController.Get();
    // The spawn transform needs no check here, because TryLoadTemplate rejects a level without
    // one.
    if (controller) controller->SetPosition(levelManager->PlayerSpawnTransform->position());
    levelState = LevelState::Playing;
    if (!controller) return;
    controller->ResetState();
    if (PlayerLife* life = controller->playerLife.Get()) life->Respawn();
}

void PlaySceneManager::HandPlayerContext() {
    PlayerController* controller = playerController.Get();
    if (!controller) return;
    // The search runs only while the reference is empty, so later spawns reuse the pause menu once
    // it is found.
    if (!m_pauseManager) m_pauseManager = world().FindObjectOfType<PauseManager>();
    controller->SetContext(
        std::make_shared<PlaySceneContext>(this, levelManager.Get(), m_pauseManager.Get()));
}

bool PlaySceneManager::TryLoadTemplate(int levelIndex, std::string& error) {
    // LoadStep passes the same string for both attempts, and any text left in it would make the
    // check further down reject a good fallback.
    error.clear();
    const std::string path = Constants::LevelPrefabPath(levelIndex);
    const engine::PrefabHandle prefab = AssetManager::LoadResourcesByPath(world(), path);
    if (!prefab) {
        error = "no level template at " + path;
        return false;
    }
    engine::Transform* container = levelContainerTransform.Get();
    // Without a container the level has no parent and is placed at the world origin.
    const glm::vec3 origin = container ? container->position() : glm::vec3(0.0f);
    engine::GameObject* level = engine::Instantiate(world(), prefab, container, origin);
    if (!level) {
        error = "the template could not be built";
        return false;
    }
    m_levelObject = level;
    LevelManagerNew* descriptor = level->GetComponent<LevelManagerNew>();
    if (!descriptor) {
        error = "the template has no LevelManagerNew at its root";
    } else if (!descriptor->PlayerSpawnTransform) {
        error = "its LevelManagerNew has no PlayerSpawnTransform";
    }
    if (!error.empty()) {
        // A broken template leaves nothing of itself beside the fallback.
        engine::Destroy(level);
        return false;
    }
    // Assigned only after both checks, so a failed attempt never exposes its descriptor to the
    // rest of the loop.
    levelManager = descriptor;
    if (PlayerController* controller = playerController.Get()) {
        // levelGravity is an offset. Starting from the default each time keeps the offsets of
        // successive levels from adding up.
        controller->SetGravity(GameStatics::GRAVITY_DEFAULT + descriptor->levelGravity);
    }
    return true;
}

void PlaySceneManager::ClearOldLevel() {
    engine::Transform* container = levelContainerTransform.Get();
    // The player may still stand on a piece of the old level (a platform, the finish).
    if (container) ReleasePlayer(*container->gameObject());
    // Covers a level that was built without a container. Both releases come before the first
    // Destroy, since a player still parented to the level would be destroyed with it.
    if (engine::GameObject* old = m_levelObject.Get()) ReleasePlayer(*old);
    if (container) {
        // Clears every child of the container, not just the level root, so anything else placed
        // under it lasts no longer than the level.
        for (int i = 0; i < container->childCount(); ++i)
            engine::Destroy(container->GetChild(i)->gameObject());
    }
    if (engine::GameObject* old = m_levelObject.Get()) engine::Destroy(old);
    // Emptied at once, so a load that fails afterwards leaves no reference to the old level.
    m_levelObject = nullptr;
    levelManager = nullptr;
}

// Loads whatever level the preferences hold, without resetting the player, saving progress or
// passing the interstitial gate.
void PlaySceneManager::SetupLevel() {
    CurrentLevelIndex = PlayerPrefsManager::LevelSelected(world().prefs());
    LoadLevelByIndex(CurrentLevelIndex);
}

// --- progress

void PlaySceneManager::SaveLevelToPref(bool isWinCheck) {
    engine::PreferencesStore& prefs = world().prefs();
    PlayerPrefsManager::SetLevelSelected(prefs, CurrentLevelIndex);
    // Read back after writing, so the comparison uses the value as stored.
    const int selected = PlayerPrefsManager::LevelSelected(prefs);
    const int reached = PlayerPrefsManager::LevelReached(prefs);
    // A win on the frontier opens the next level: selected 7 with reached 7 asks for 8, while
    // winning level 3 again changes nothing. Without a win, reached is only raised to the selected
    // level, so a jump to 9 with reached 7 stores 9.
    if (isWinCheck && selected >= reached) {
        // The 1LL widens the sum, so the largest int cannot overflow before the clamp.
        PlayerPrefsManager::SetLevelReached(prefs, PlayerPrefsManager::ClampLevelIndex(selected + 1LL));
    } else if (!isWinCheck && reached < selected) {
        PlayerPrefsManager::SetLevelReached(prefs, selected);
    }
}

void PlaySceneManager::CheckAndShowInterThenLoadGame(std::function<void()> callback) {
    // A missing counter reads as 0, so the first change ever asks for an ad. That stores 1, the
    // next four changes step through 2, 3, 4 and 0 without one, and the following change asks
    // again.
    const int count = world().prefs().GetInt(PREF_TIME_LOAD_GAME_SCENE, 0);
    engine::Log::Info(std::to_string(count));
    engine::Log::Info("CheckAndShowInterThenLoadGame");
    if (count != 0) {
        world().prefs().SetInt(PREF_TIME_LOAD_GAME_SCENE, count < INTERSTITIAL_PERIOD - 1 ? count + 1 : 0);
        if (callback) callback();
        return;
    }
    world().prefs().SetInt(PREF_TIME_LOAD_GAME_SCENE, 1);
    // The ad's callback holds only this shared flag and not this, so it can still be called after
    // the loop is gone.
    auto finished = std::make_shared<bool>(false);
    AdsManager::Instance(world())->ShowInterstitial([finished] { *finished = true; }, true);
    StartCoroutine(IEWaitInterstitial(finished, std::move(callback)));
}

// Polling lets the level load run from the coroutine and not from inside the ad's callback. Both
// parameters are taken by value because the coroutine has to own them while it is suspended.
engine::Routine PlaySceneManager::IEWaitInterstitial(std::shared_ptr<bool> finished,
                                                     std::function<void()> callback) {
    // Checked at once, then once a frame.
    while (!*finished) co_await engine::NextFrame();
    if (callback) callback();
}

void PlaySceneManager::CheckShowRateUsPopup() {
    // Calls that stop here leave the countdown alone, so only changes on level 9 or later by a
    // player who has not rated count.
    if (world().prefs().GetInt(GameStatics::IS_GAME_RATED, 0) > 0 || CurrentLevelIndex < RATE_US_MIN_LEVEL) {
        return;
    }
    popupRateShowCountDown -= 1;
    engine::Log::Info("popup rate us count down: " + std::to_string(popupRateShowCountDown));
    // From 19, the fourth counted call reaches 15 and shows the popup; 10 and 5 show it again.
    // Zero and below are excluded, which ends the offers.
    if (popupRateShowCountDown > 0 && popupRateShowCountDown % RATE_US_PERIOD == 0) {
        if (PopupRateUs* popup = popupRateUs.Get()) popup->ShowPopup();
    }
}

// --- completion and reward

void PlaySceneManager::CompleteCurrentLevel() {
    // The state changes and the player stops at once, while the popup and the saved progress wait
    // for the coroutine.
    levelState = LevelState::Complete;
    PushClick(world(), EVENT_TRACKING::complete_level, CurrentLevelIndex);
    if (PlayerController* controller = playerController.Get()) {
        if (PlayerMovement* movement = controller->playerMovement.Get()) {
            movement->SetCurrentCharacterAction(CharacterActionState::sit);
            movement->SetCanMove(false);
        }
    }
    StartCoroutine(IECompleteLevel());
}

engine::Routine PlaySceneManager::IECompleteLevel() {
    // 1000 ms / 1000 gives one second of real time, so a changed time scale does not stretch the
    // wait.
    co_await engine::WaitForSecondsRealtime(COMPLETE_POPUP_DELAY_MS / 1000.0f);
    if (LevelCompletePopup* popup = m_popupLevelComplete.Get()) {
        // Its activation asks for the base reward.
        popup->gameObject()->SetActive(true);
        popup->DoCompleteAnim();
    }
    // Outside the popup check, so the win is saved even in a scene without a popup.
    SaveLevelToPref(true);
    if (CameraFollower* follower = cameraFollower.Get()) follower->FollowPlayerWhenComplete(true);
}

// With a base of 100 on the frontier level, the plain call credits and returns 100, and the video
// call returns 300 but credits 200, the part still owed. On an older level the plain call gives
// 33; the video call returns 100 and credits 67, which brings the two credits to 100.
int PlaySceneManager::ReceiveReward(bool isAdsBonus) {
    int reward = isAdsBonus ? m_coinReward * 3 : m_coinReward;
    engine::Log::Info(std::to_string(reward));
    // Integer division drops the remainder: 100 becomes 33.
    if (!isOnFirstLevel) reward /= 3;

    // Only the part not credited yet: the video adds two thirds of the tripled reward.
    const int credit =
        isAdsBonus ? static_cast<int>(static_cast<float>(reward) / 3.0f * 2.0f + 0.5f) : reward;
    FlyCoinsToCounter(world(), m_coinReward, credit);
    return reward;
}

void PlaySceneManager::BonusReward() {
    if (isRewardBonused) return;
    isRewardBonused = true;
    // ReceiveReward works from m_coinReward, so the field is tripled just for the call: 100
    // becomes 300, which credits 300 on the frontier level or 100 on an older one. Dividing a
    // multiple of 3 restores the base exactly.
    m_coinReward *= 3;
    ReceiveReward(false);
    m_coinReward /= 3;
}

// --- level changes

void PlaySceneManager::DoResetPlayer() {
    if (LevelCompletePopup* popup = m_popupLevelComplete.Get()) popup->gameObject()->SetActive(false);
    if (CameraFollower* follower = cameraFollower.Get()) follower->FollowPlayerWhenComplete(false);
    // It may ride a moving platform or stand on the finish.
    if (PlayerController* controller = playerController.Get())
        controller->transform()->SetParent(nullptr, true);
    // A restart still pending from a death would otherwise load on top of the change now under
    // way.
    CancelDeathRestart();
}

void PlaySceneManager::CancelDeathRestart() {
    PlayerController* controller = playerController.Get();
    if (PlayerLife* life = controller ? controller->playerLife.Get() : nullptr) life->CancelRestart();
}

void PlaySceneManager::Replay() {
    DoResetPlayer();
    SaveLevelToPref(false);
    PushClick(world(), EVENT_TRACKING::restart_level, CurrentLevelIndex);
    CheckShowRateUsPopup();
    // Uses the template index and not the level number, so replaying after a fallback brings back
    // the same level instead of drawing another.
    CheckAndShowInterThenLoadGame([this] { LoadLevelByIndex(CurrentLevelPrefabIndex); });
}

void PlaySceneManager::NextLevel() {
    DoResetPlayer();
    CurrentLevelIndex = PlayerPrefsManager::ClampLevelIndex(CurrentLevelIndex + 1LL);
    // The save must precede the gate: the lambda loads LevelSelected, possibly many frames later
    // when an ad is shown.
    SaveLevelToPref(false);
    CheckShowRateUsPopup();
    CheckAndShowInterThenLoadGame(
        [this] { LoadLevelByIndex(PlayerPrefsManager::LevelSelected(world().prefs())); });
}

void PlaySceneManager::PrevLevel() {
    DoResetPlayer();
    // Below the lowest level the result is left to ClampLevelIndex. Unlike NextLevel, going back
    // does not advance the rate-us countdown.
    CurrentLevelIndex = PlayerPrefsManager::ClampLevelIndex(CurrentLevelIndex - 1LL);
    SaveLevelToPref(false);
    CheckAndShowInterThenLoadGame(
        [this] { LoadLevelByIndex(PlayerPrefsManager::LevelSelected(world().prefs())); });
}

void PlaySceneManager::GoToLevel(int targetLevel) {
    DoResetPlayer();
    CurrentLevelIndex = PlayerPrefsManager::ClampLevelIndex(targetLevel);
    // Also raises LevelReached when the target lies beyond it. This path skips the interstitial
    // gate and loads directly.
    SaveLevelToPref(false);
    LoadLevelByIndex(PlayerPrefsManager::LevelSelected(world().prefs()));
}

void PlaySceneManager::SkipLevel() {
    AdsManager* ads = AdsManager::Instance(world());
    // A second tap before the first video opened is no second skip.
    if (ads->FullScreenAdBusy()) return;
    PushClick(world(), EVENT_TRACKING::skip_level, CurrentLevelIndex);
    PlayClick(world());
    // The video can outlast the scene, so the callback holds a Ref and checks it before use.
    engine::Ref<PlaySceneManager> self(this);
    ads->ShowRewardAd([self](ShowResult result) {
        PlaySceneManager* loop = self.Get();
        // Any result other than Finished leaves the player on the current level.
        if (!loop || result != ShowResult::Finished) return;
        // The skip is an ordinary NextLevel, so it still counts towards the interstitial and
        // rate-us counters.
        loop->NextLevel();
        FirebaseManager::PushEventByName(loop->world(), ToString(EVENT_TRACKING::ads_skip_level));
    });
}

void PlaySceneManager::BackMenuScene() {
    PlayClick(world());
    CancelDeathRestart();
    if (HUDManager* hud = HUDManager::Instance(world()))
        hud->LoadToSceneAsync(Constants::SCENE_MENU_NAME, 0.5f);
    // The scale belongs to the world's clock, so a pause that set it to 0 would otherwise carry on
    // after leaving.
    world().time().SetTimeScale(1);
}

// True restores normal speed; false freezes scaled time at 0.
void PlaySceneManager::SetTimeScale(bool reset) {
    world().time().SetTimeScale(reset ? 1.0f : 0.0f);
}

void PlaySceneManager::DoCamFollowWhenComplete(bool isFollow) {
    if (CameraFollower* follower = cameraFollower.Get()) follower->FollowPlayerWhenComplete(isFollow);
}

}  // namespace game
