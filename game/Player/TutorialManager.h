#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Player/PlayerTutorial.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class PlayerMovement;

// Teaches the four moves on the first level while no level has been passed: walk, jump, double
// jump and dash, one instruction at a time with the on-screen buttons that move needs, over a
// fog; the double jump and the dash slow the game down until the player does them.
//
// `currentStep` is the step: a whole number while its instruction shows, a half once its move is
// learned (0 walk, 1 jump, 2 double jump, 3 dash; 3.5 is the end).
class TutorialManager : public Singleton<TutorialManager>, public PlayerTutorial {
public:
    static constexpr const char* TAG_MOVE_BUTTON = "Move Button";
    static constexpr const char* TAG_JUMP_BUTTON = "Jump Button";
    static constexpr const char* TAG_DASH_BUTTON = "Dash Button";

    float currentStep = -1;
    bool isTimeScaleTrigger = false;
    float minimumTimeScale = 0.3f;
    // Length of the slow-down; the fog fades in and out in half of it.
    float timeToSlowest = 0.5f;
    float moveDistanceRequire = 3;
    engine::Ref<engine::Image> fog;
    engine::Color defaultFogColor;
    // By step: 0 walk, 1 jump, 2 double jump, 3 dash. Each has an animator.
    std::vector<engine::Ref<engine::Text>> listTutorialText;
    std::vector<engine::Ref<engine::GameObject>> moveButton;
    engine::Ref<engine::GameObject> jumpButton;
    engine::Ref<engine::GameObject> dashButton;
    engine::Ref<PlayerMovement> playerMovement;
    float lastX = 0;
    float totalDistanceX = 0;

    using Buttons = std::vector<engine::Ref<engine::GameObject>>;
    void TutorialStart(int tutorialTextIndex, const Buttons& buttons, float positionXRequire);
    void TutorialSlowStart(int tutorialTextIndex, const Buttons& buttons, float positionXRequire);
    float GAME_SPEED() const;
    void SetGAME_SPEED(float speed);

    // What the player reports.
    float CurrentStep() const override { return currentStep; }
    bool isShowing() const override;
    void TutorialAdquired(int tutorialTextIndex) override;
    void SlowStartDoubleJump() override;
    void ResetTutorial() override;
    void StartFirstStep() override;

    void Start() override;
    void Update() override;

private:
    bool LevelPassed();
    float PlayerX() const;
    engine::Text* TextAt(int index) const;
    engine::Animator* AnimatorOf(int index) const;
    // Time scale back to normal (never below the slowest).
    void NormalSpeed();
    // The wait of one step of the tutorial's routines: one physics step of game time scaled down
    // by the time scale, held on through a pause (time scale 0), so that what a routine writes
    // next (the time scale above all) never lands under the pause or game-over menu.
    engine::WaitUntil StepWait() const;
    engine::Routine IESlowDown(float duration);
    engine::Routine IEShowFog(float duration);
    engine::Routine IEFadeFog(float duration);
    void SetFogAlpha(float fraction);

    // Shows the step's instruction and buttons over the fog.
    void Show(int tutorialTextIndex, const Buttons& buttons);

    engine::Ref<engine::Animator> m_slowedTextAnimator;
    // The button lists of the steps that add one button, made once so no frame allocates.
    Buttons m_jumpOnly;
    Buttons m_dashOnly;
};

}  // namespace game
