/*
 * Shows a confirmation canvas and, on confirming, puts the journey back to its beginning. Level
 * progress is reset through the level manager first, then the start scene is requested and the
 * starting preferences are written: character 0, 3 lives and 0 foods. Rejecting only hides the
 * canvas and leaves the stored values alone.
 */
#include "game/UI/RestartJourneyConfirmationMenu.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "game/Level/LevelManager.h"

namespace game {

void RestartJourneyConfirmationMenu::OpenConfirmationPanel() {
    if (confirmationCanvas) confirmationCanvas->SetEnabled(true);
}

void RestartJourneyConfirmationMenu::OnReject() {
    if (confirmationCanvas) confirmationCanvas->SetEnabled(false);
}

void RestartJourneyConfirmationMenu::OnConfirm() {
    // A missing manager does not stop the restart: the scene load and the preference writes still
    // follow.
    if (LevelManager* levels = LevelManager::Instance(world())) {
        levels->ResetLevelProgress();
    } else {
        engine::Log::Warning(
            "RestartJourneyConfirmationMenu on {}: no LevelManager in the scene, level statuses kept",
            gameObject()->Path());
    }
    world().scenes().LoadScene(START_SCENE);
    world().prefs().SetInt(PREF_CHARACTER, 0);
    world().prefs().SetInt(PREF_LIFE_COUNT, START_LIFE_COUNT);
    world().prefs().SetInt(PREF_FOODS, 0);
    // The clock may be stopped when the player confirms, and the start screen must not begin at
    // scale 0.
    world().time().SetTimeScale(1.0f);
}

TRICKSTEP_REGISTER_COMPONENT(RestartJourneyConfirmationMenu) {
    type.Field("confirmationCanvas", &RestartJourneyConfirmationMenu::confirmationCanvas)
        .Method("OpenConfirmationPanel", &RestartJourneyConfirmationMenu::OpenConfirmationPanel)
        .Method("OnReject", &RestartJourneyConfirmationMenu::OnReject)
        .Method("OnConfirm", &RestartJourneyConfirmationMenu::OnConfirm);
}

}  // namespace game
