/*
 * Shows the game over canvas and stops game time while it is open. Opening sets the world's time
 * scale to 0 and closing sets it back to 1. Both ways out, Home and StartAgain, close the menu
 * before they load a scene.
 */
#include "game/UI/GameOverMenu.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/Utilities/LifeBank.h"

namespace game {

void GameOverMenu::Awake() {
    if (!gameOverCanvas) gameOverCanvas = GetComponent<engine::Canvas>();
}

void GameOverMenu::OpenGameOverMenu() {
    if (gameOverCanvas) gameOverCanvas->SetEnabled(true);
    SetTimeScale(false);
}

void GameOverMenu::CloseGameOverMenu() {
    if (gameOverCanvas) gameOverCanvas->SetEnabled(false);
    SetTimeScale(true);
}

// True means normal speed (1) and false means stopped (0).
void GameOverMenu::SetTimeScale(bool reset) {
    world().time().SetTimeScale(reset ? 1.0f : 0.0f);
}

// Passes true when the bank holds 0 lives or fewer; a single life gives false.
void GameOverMenu::SetStartAgainBtn() {
    ShowStartAgain(LifeBank::Get(world().prefs()) <= 0);
}

void GameOverMenu::Home() {
    // Closing first restores the time scale, which belongs to the world and not to this menu.
    CloseGameOverMenu();
    world().scenes().LoadScene(START_SCENE);
}

void GameOverMenu::StartAgain() {
    CloseGameOverMenu();
    // Loads the active scene again by its build index, so this works in whichever level is
    // running.
    world().scenes().LoadScene(world().scenes().GetActiveScene().buildIndex);
}

TRICKSTEP_REGISTER_COMPONENT(GameOverMenu) {
    type.Field("gameOverCanvas", &GameOverMenu::gameOverCanvas)
        .Field("mainPanel", &GameOverMenu::mainPanel)
        .Field("startAgainBtn", &GameOverMenu::startAgainBtn)
        .Method("OpenGameOverMenu", &GameOverMenu::OpenGameOverMenu)
        .Method("CloseGameOverMenu", &GameOverMenu::CloseGameOverMenu)
        .Method("SetTimeScale", &GameOverMenu::SetTimeScale)
        .Method("SetStartAgainBtn", &GameOverMenu::SetStartAgainBtn)
        .Method("Home", &GameOverMenu::Home)
        .Method("StartAgain", &GameOverMenu::StartAgain)
        .Method("OnExtraLivesMenuOpen", &GameOverMenu::OnExtraLivesMenuOpen)
        .Method("OnExtraLivesMenuClose", &GameOverMenu::OnExtraLivesMenuClose);
}

}  // namespace game
