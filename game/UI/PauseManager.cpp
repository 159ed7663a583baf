/*
 * Pauses and resumes the game by moving three things together: the pause canvas, the world's time
 * scale and the player's input map. Escape and the menu's own actions pass through OpenPauseMenu
 * and ClosePauseMenu. Going on to settings or controls hides the pause canvas but leaves time
 * stopped, so a held pause is wider than IsPaused. Update uses that wider test to stop the clock
 * again after the app returns.
 */
#include "game/UI/PauseManager.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/PlayerInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UISystem.h"
#include "game/Manager/HUDManager.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Manager/TransitionSceneManager.h"
#include "game/UI/SettingsManager.h"
#include "game/Utilities/Constants.h"

namespace game {
namespace {

constexpr float MENU_LOAD_DELAY = 0.5f;

}  // namespace

void PauseManager::Awake() {
    if (!pauseCanvas) pauseCanvas = GetComponent<engine::Canvas>();
    if (!playerInput) playerInput = world().FindObjectOfType<engine::PlayerInput>();
}

void PauseManager::Update() {
    if (m_resumedWhileHeld) {
        m_resumedWhileHeld = false;
        // The test is repeated here because the menu may have been closed between the app's return
        // and this frame; time then has to keep running.
        if (HoldsGamePaused()) world().time().SetTimeScale(0.0f);
    }
    if (!engine::Input(world()).GetKeyDown(engine::Key::Escape)) return;
    // The menu on screen when the key went down takes it as its back key.
    engine::UISystem* ui = world().FindSubsystem<engine::UISystem>();
    if (ui && ui->events().focusScope()) return;
    TogglePauseMenu();
}

bool PauseManager::IsPaused() const {
    return pauseCanvas && pauseCanvas->enabled();
}

// Settings and OpenControls disable the pause canvas, so IsPaused alone would report a running
// game while those panels are up.
bool PauseManager::HoldsGamePaused() const {
    const SettingsManager* settings = settingsManager.Get();
    return IsPaused() || (controlsCanvas && controlsCanvas->enabled()) ||
           (settings && settings->settingsCanvas && settings->settingsCanvas->enabled());
}

void PauseManager::OnApplicationPause(bool paused) {
    if (!paused && HoldsGamePaused()) m_resumedWhileHeld = true;
}

void PauseManager::TogglePauseMenu() {
    if (IsPaused()) {
        ClosePauseMenu(true);
    } else {
        OpenPauseMenu();
    }
}

void PauseManager::OpenPauseMenu() {
    // Behind a curtain a level or a scene is loading on game time and the character cannot move
    // yet: pausing there would freeze the curtain over this menu.
    if (const TransitionSceneManager* curtain = TransitionSceneManager::Instance(world());
        curtain && curtain->CurtainShows())
        return;
    if (pauseCanvas) pauseCanvas->SetEnabled(true);
    world().time().SetTimeScale(0.0f);
    SwitchMap(UI_MAP);
}

// Pass true to go back to play at scale 1. Pass false when another panel takes over: the scale
// stays as it is, so a paused game remains at 0.
void PauseManager::ClosePauseMenu(bool resetTimeScale) {
    if (pauseCanvas) pauseCanvas->SetEnabled(false);
    if (resetTimeScale) world().time().SetTimeScale(1.0f);
    SwitchMap(PLAYER_MAP);
}

void PauseManager::SwitchMap(const char* map) {
    // The player may have woken after this menu.
    if (!playerInput) playerInput = world().FindObjectOfType<engine::PlayerInput>();
    // With no input component in the scene the menu still opens and closes; only the map switch is
    // skipped.
    if (engine::PlayerInput* input = playerInput.Get()) input->SwitchCurrentActionMap(map);
}

void PauseManager::HomeMenu() {
    // A death in the last second would restart the level on the way out.
    if (PlaySceneManager* play = PlaySceneManager::Instance(world())) play->CancelDeathRestart();
    if (HUDManager* hud = HUDManager::Instance(world()))
        hud->LoadToSceneAsync(Constants::SCENE_MENU_NAME, MENU_LOAD_DELAY);
    // Scenes load behind the curtain on game time, so a scale left at 0 would hold up the way out.
    world().time().SetTimeScale(1.0f);
}

void PauseManager::Restart() {
    if (PlaySceneManager* play = PlaySceneManager::Instance(world())) play->Replay();
    world().time().SetTimeScale(1.0f);
    // Besides the clock, this hides the canvas and hands input back to the player map.
    ClosePauseMenu(true);
}

void PauseManager::Settings() {
    // Time stays stopped; from here the settings canvas is what marks the pause as held.
    ClosePauseMenu(false);
    if (settingsManager) settingsManager->OpenMenu();
}

void PauseManager::OpenControls() {
    ClosePauseMenu(false);
    if (controlsCanvas) controlsCanvas->SetEnabled(true);
}

void PauseManager::CloseControls() {
    if (controlsCanvas) controlsCanvas->SetEnabled(false);
    // Reopening sets the clock to 0 and the UI map again, and is subject to the same curtain test
    // as a first opening.
    OpenPauseMenu();
}

// True gives scale 1 and false gives 0. Canvas and input map are left alone, so this is not a full
// pause or resume.
void PauseManager::SetTimeScale(bool reset) {
    world().time().SetTimeScale(reset ? 1.0f : 0.0f);
}

TRICKSTEP_REGISTER_COMPONENT(PauseManager) {
    type.Field("pauseCanvas", &PauseManager::pauseCanvas)
        .Field("settingsManager", &PauseManager::settingsManager)
        .Field("controlsCanvas", &PauseManager::controlsCanvas)
        .Field("playerInput", &PauseManager::playerInput)
        .Method("TogglePauseMenu", &PauseManager::TogglePauseMenu)
        .Method("OpenPauseMenu", &PauseManager::OpenPauseMenu)
        .Method("ClosePauseMenu", &PauseManager::ClosePauseMenu)
        .Method("HomeMenu", &PauseManager::HomeMenu)
        .Method("Restart", &PauseManager::Restart)
        .Method("Settings", &PauseManager::Settings)
        .Method("OpenControls", &PauseManager::OpenControls)
        .Method("CloseControls", &PauseManager::CloseControls)
        .Method("SetTimeScale", &PauseManager::SetTimeScale);
}

}  // namespace game
