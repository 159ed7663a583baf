/*
 * Hides the main panel while the extra-lives menu is open, restores it afterwards, and toggles the
 * start-again button; unset references are skipped.
 */
#include "game/UI/LifeMenuPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace game {

void LifeMenuPanel::OnExtraLivesMenuOpen() {
    if (mainPanel) mainPanel->SetActive(false);
}

void LifeMenuPanel::OnExtraLivesMenuClose() {
    if (mainPanel) mainPanel->SetActive(true);
}

void LifeMenuPanel::ShowStartAgain(bool shown) {
    if (startAgainBtn) startAgainBtn->gameObject()->SetActive(shown);
}

}  // namespace game
