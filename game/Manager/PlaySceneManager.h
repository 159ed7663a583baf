#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/Level/LevelState.h"
#include "game/Utilities/SceneSingleton.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class CameraFollower;
class LevelCompletePopup;
class LevelManagerNew;
class PauseManager;
class PlayerController;
class PopupRateUs;

// The level loop of the play scene: loads the level template of "LEVEL_SELECTED" under the
// level container behind the transition curtain, places the player at its spawn point with its
// gravity, runs the completion (popup, reward, progress), and changes level (replay, next,
// previous, any, skip by video) through the interstitial gate. It also owns the coin reward of a
// completed level and the countdown that offers the rate-us popup.
class PlaySceneManager : public SceneSingleton<PlaySceneManager> {
public:
    static constexpr int BASE_COIN_REWARD = 100;
    static constexpr float LOAD_DELAY = 0.4f;
    static constexpr float COMPLETE_POPUP_DELAY_MS = 1000.0f;
    static constexpr int RATE_US_MIN_LEVEL = 9;
    static constexpr int RATE_US_PERIOD = 5;
    static constexpr int INTERSTITIAL_PERIOD = 5;
    static inline const std::string PREF_TIME_LOAD_GAME_SCENE = "time_load_game_scene";

    // The descriptor of the loaded level; empty between clearing and loading.
    engine::Ref<LevelManagerNew> levelManager;
    engine::Ref<CameraFollower> cameraFollower;
    engine::Ref<engine::Transform> levelContainerTransform;
    engine::Ref<PlayerController> playerController;
    // Shows "LEVEL {0}".
    engine::Ref<engine::Text> levelIndexText;
    // The loaded level is the frontier one ("LEVEL_REACHED" at load time).
    bool isOnFirstLevel = false;
    // The level the player is on, as shown.
    int CurrentLevelIndex = 0;
    // The template actually loaded (another one after a missing-template fallback).
    int CurrentLevelPrefabIndex = 0;
    LevelState levelState = LevelState::Ready;
    engine::Ref<LevelCompletePopup> m_popupLevelComplete;
    engine::Ref<engine::Button> m_buttonSkipLevel;
    int popupRateShowCountDown = 19;
    engine::Ref<PopupRateUs> popupRateUs;
    // BonusReward was used; never reset while the scene lives.
    bool isRewardBonused = false;

    // The base coin reward of the current level; back to 100 at every load.
    int CoinReward() const { return m_coinReward; }
    void SetCoinReward(int value) { m_coinReward = value; }

    void CompleteCurrentLevel();
    void Replay();
    void NextLevel();
    void PrevLevel();
    void GoToLevel(int targetLevel);
    void SkipLevel();
    // Starts the coin flight of the reward and credits it when the coins land; returns the
    // amount to show.
    int ReceiveReward(bool isAdsBonus);
    void BonusReward();
    void BackMenuScene();
    void SetTimeScale(bool reset);
    void DoCamFollowWhenComplete(bool isFollow);
    void SetupLevel();

    // Shows the curtain and loads the template of `levelIndex` once it is up.
    void LoadLevelByIndex(int levelIndex);
    void SaveLevelToPref(bool isWinCheck);
    // Every fifth level change asks for an interstitial first; `callback` runs after it.
    void CheckAndShowInterThenLoadGame(std::function<void()> callback);
    void CheckShowRateUsPopup();
    void DoResetPlayer();
    // Drops the restart a death in the last second is waiting to ask for: every level change,
    // and leaving for the menu, takes its place.
    void CancelDeathRestart();

    void Start() override;
    void OnDestroy() override;

private:
    void LoadStep(int levelIndex);
    // What the player reaches of this level and scene, new for every spawn.
    void HandPlayerContext();
    // Instantiates the template of `levelIndex`; false with `error` set when it cannot.
    bool TryLoadTemplate(int levelIndex, std::string& error);
    void ClearOldLevel();
    engine::Routine IECompleteLevel();
    engine::Routine IEWaitInterstitial(std::shared_ptr<bool> finished, std::function<void()> callback);

    int m_coinReward = BASE_COIN_REWARD;
    // The loaded level's root, also when there is no container to find it under.
    engine::Ref<engine::GameObject> m_levelObject;
    engine::Event<>::Token m_skipToken = 0;
    // The scene's pause menu, found at the first spawn.
    engine::Ref<PauseManager> m_pauseManager;
};

}  // namespace game
