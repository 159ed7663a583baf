/*
 * Switches a start-menu panel on and off through its canvas, and decides from the stored life bank
 * whether the start-again button shows. Opening does not refresh that button: SetStartAgainBtn is
 * a separate call, and the button keeps its last state until it runs.
 */
#include "game/UI/InsufficientLivesMenu.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/Utilities/LifeBank.h"

namespace game {

void InsufficientLivesMenu::Awake() {
    if (!canvas) canvas = GetComponent<engine::Canvas>();
}

void InsufficientLivesMenu::OpenMenu() {
    if (canvas) canvas->SetEnabled(true);
}

void InsufficientLivesMenu::CloseMenu() {
    if (canvas) canvas->SetEnabled(false);
}

void InsufficientLivesMenu::SetStartAgainBtn() {
    // The test is strict, so a bank of -1 shows the button while 0 and 3 both hide it.
    ShowStartAgain(LifeBank::Get(world().prefs()) < 0);
}

TRICKSTEP_REGISTER_COMPONENT(InsufficientLivesMenu) {
    type.Field("canvas", &InsufficientLivesMenu::canvas)
        .Field("mainPanel", &InsufficientLivesMenu::mainPanel)
        .Field("startAgainBtn", &InsufficientLivesMenu::startAgainBtn)
        .Method("OpenMenu", &InsufficientLivesMenu::OpenMenu)
        .Method("CloseMenu", &InsufficientLivesMenu::CloseMenu)
        .Method("SetStartAgainBtn", &InsufficientLivesMenu::SetStartAgainBtn)
        .Method("OnExtraLivesMenuOpen", &InsufficientLivesMenu::OnExtraLivesMenuOpen)
        .Method("OnExtraLivesMenuClose", &InsufficientLivesMenu::OnExtraLivesMenuClose);
}

}  // namespace game
