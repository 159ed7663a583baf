#pragma once

#include <functional>

namespace game {

// The first-level tutorial as the movement reports moves to it.
class MovementTutorial {
public:
    virtual ~MovementTutorial() = default;
    virtual float currentStep() const = 0;
    // Its scene object is active.
    virtual bool isShowing() const = 0;
    virtual void TutorialAdquired(int index) = 0;
    // TutorialSlowStart(2, {jumpButton}, 1): the slowed double-jump step.
    virtual void SlowStartDoubleJump() = 0;
};

// What the movement asks of other parts of the game: the loaded level's gravity-flip flag, the
// pause menu and the tutorial. Each owner sets its link when it comes to life and clears it when
// it goes; an empty link does nothing (an ordinary level, no pause menu, no tutorial), which is
// also how a test level runs.
struct MovementLinks {
    // PlaySceneManager.Instance.levelManager.isFliping.
    static inline std::function<bool()> isFlipLevel;
    // The pause menu's TogglePauseMenu().
    static inline std::function<void()> togglePauseMenu;
    // The tutorial controller, or null when there is none.
    static inline std::function<MovementTutorial*()> tutorial;

    static bool IsFlipLevel() { return isFlipLevel && isFlipLevel(); }
    static MovementTutorial* Tutorial() { return tutorial ? tutorial() : nullptr; }
    static void Clear() {
        isFlipLevel = nullptr;
        togglePauseMenu = nullptr;
        tutorial = nullptr;
    }
};

}  // namespace game
