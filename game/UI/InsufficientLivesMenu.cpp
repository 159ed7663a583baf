#include "game/UI/InsufficientLivesMenu.h"

#include "engine/core/GameObject.h"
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
    if (startAgainBtn) startAgainBtn->gameObject()->SetActive(LifeBank::Get(world().prefs()) < 0);
}

void InsufficientLivesMenu::OnExtraLivesMenuOpen() {
    if (mainPanel) mainPanel->SetActive(false);
}

void InsufficientLivesMenu::OnExtraLivesMenuClose() {
    if (mainPanel) mainPanel->SetActive(true);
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
