#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

// What the game-over and insufficient-lives menus share: a main panel the extra-lives menu
// replaces while it is open, and a start-again button shown by the life bank.
class LifeMenuPanel : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> mainPanel;
    engine::Ref<engine::Button> startAgainBtn;

    void OnExtraLivesMenuOpen();
    void OnExtraLivesMenuClose();

protected:
    void ShowStartAgain(bool shown);
};

}  // namespace game
