#pragma once

#include "engine/core/Ref.h"
#include "game/UI/LifeMenuPanel.h"

namespace engine {
class Canvas;
}

namespace game {

// The start menu's life bank panel: the bank, the way to the fruit trade, and a start-again
// button while the bank is below zero.
class InsufficientLivesMenu : public LifeMenuPanel {
public:
    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> canvas;

    void OpenMenu();
    void CloseMenu();
    // Shows the start-again button when the life bank is below zero (not at zero).
    void SetStartAgainBtn();

    void Awake() override;
};

}  // namespace game
