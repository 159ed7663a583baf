#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
}  // namespace engine

namespace game {

// The play scene's give-up menu: home, or the level again while the life bank (the preference
// "LifeCount", not the play life counter) is empty. Open, it holds the game clock.
class GameOverMenu : public engine::Behaviour {
public:
    static inline const std::string START_SCENE = "Scenes/Start Screen";

    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> gameOverCanvas;
    engine::Ref<engine::GameObject> mainPanel;
    engine::Ref<engine::Button> startAgainBtn;

    void OpenGameOverMenu();
    void CloseGameOverMenu();
    void SetTimeScale(bool reset);
    // Shows the start-again button when the life bank is 0 or less.
    void SetStartAgainBtn();
    void Home();
    // The active scene again, by its build index.
    void StartAgain();
    void OnExtraLivesMenuOpen();
    void OnExtraLivesMenuClose();

    void Awake() override;
};

}  // namespace game
