#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "game/UI/LifeMenuPanel.h"

namespace engine {
class Canvas;
}

namespace game {

// The play scene's give-up menu: home, or the level again while the life bank (the preference
// "LifeCount", not the play life counter) is empty. Open, it holds the game clock.
class GameOverMenu : public LifeMenuPanel {
public:
    static inline const std::string START_SCENE = "Scenes/Start Screen";

    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> gameOverCanvas;

    void OpenGameOverMenu();
    void CloseGameOverMenu();
    void SetTimeScale(bool reset);
    // Shows the start-again button when the life bank is 0 or less.
    void SetStartAgainBtn();
    void Home();
    // The active scene again, by its build index.
    void StartAgain();

    void Awake() override;
};

}  // namespace game
