#pragma once

namespace game {

// The first-level tutorial as the player reports to it: the moves the movement learns and the
// restart of a respawn.
class PlayerTutorial {
public:
    virtual ~PlayerTutorial() = default;
    virtual float CurrentStep() const = 0;
    // Its scene object is active.
    virtual bool isShowing() const = 0;
    virtual void TutorialAdquired(int index) = 0;
    // TutorialSlowStart(2, {jumpButton}, 1): the slowed double-jump step.
    virtual void SlowStartDoubleJump() = 0;
    virtual void ResetTutorial() = 0;
    // TutorialStart(0, moveButton, -10).
    virtual void StartFirstStep() = 0;
};

}  // namespace game
