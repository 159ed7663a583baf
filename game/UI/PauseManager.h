#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
class PlayerInput;
}  // namespace engine

namespace game {

class SettingsManager;

// The play scene's pause menu. Paused is the pause canvas being enabled: game time stands still
// and the player's input drives the "UI" map. The movement's Pause action reaches TogglePauseMenu
// through the player's context. Escape, the back key, pauses too while no menu holds the focus
// (in a menu it goes back or closes). It does not open while a transition curtain moves or
// covers the screen.
class PauseManager : public engine::Behaviour {
public:
    static constexpr const char* UI_MAP = "UI";
    static constexpr const char* PLAYER_MAP = "Player";

    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> pauseCanvas;
    engine::Ref<SettingsManager> settingsManager;
    engine::Ref<engine::Canvas> controlsCanvas;
    // The scene's input component when left empty.
    engine::Ref<engine::PlayerInput> playerInput;

    bool IsPaused() const;
    void TogglePauseMenu();
    void OpenPauseMenu();
    void ClosePauseMenu(bool resetTimeScale);
    void HomeMenu();
    void Restart();
    void Settings();
    void OpenControls();
    void CloseControls();
    void SetTimeScale(bool reset);

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void SwitchMap(const char* map);
    // The pause menu or a panel opened from it (settings, controls) is showing.
    bool HoldsGamePaused() const;

    // The app came back while the game was held paused: the resume (the ad service sets normal
    // speed then) is undone in this frame's Update, whichever heard the resume first.
    bool m_resumedWhileHeld = false;
};

}  // namespace game
