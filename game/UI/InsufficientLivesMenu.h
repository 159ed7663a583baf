#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
}  // namespace engine

namespace game {

// The start menu's life bank panel: the bank, the way to the fruit trade, and a start-again
// button while the bank is below zero.
class InsufficientLivesMenu : public engine::Behaviour {
public:
    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::GameObject> mainPanel;
    engine::Ref<engine::Button> startAgainBtn;

    void OpenMenu();
    void CloseMenu();
    // Shows the start-again button when the life bank is below zero (not at zero).
    void SetStartAgainBtn();
    void OnExtraLivesMenuOpen();
    void OnExtraLivesMenuClose();

    void Awake() override;
};

}  // namespace game
