#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Player/PlayerMovement.h"
#include "game/Player/TutorialManager.h"
#include "tests/support/PlayerTestLevel.h"

using engine::Color;
using engine::GameObject;
using game::TutorialManager;
using testing_support::PlayerTestLevel;

namespace {

const Color FOG{0.1f, 0.1f, 0.2f, 0.6f};

// The tutorial on a long floor, the player's feet at `spawnX`, with its fog and four texts, each
// with an animator; the player reports to it as the play scene's player does.
struct TutorialLevel {
    explicit TutorialLevel(float spawnX, int levelReached = 0) {
        level.world.prefs().SetInt("LEVEL_REACHED", levelReached);
        level.AddFloor();
        level.SpawnPlayer({spawnX, 0});
        GameObject* root = level.world.CreateGameObject("Tutorial");
        tutorial = root->AddComponent<TutorialManager>();
        fog = level.world.CreateGameObject("Fog", root->transform())->AddComponent<engine::Image>();
        fog->color = FOG;
        tutorial->fog = fog;
        for (int i = 0; i < 4; ++i) {
            GameObject* text = level.world.CreateGameObject("Text" + std::to_string(i), root->transform());
            text->AddComponent<engine::Animator>();
            tutorial->listTutorialText.emplace_back(text->AddComponent<engine::Text>());
            text->SetActive(false);
        }
        level.HandContext().tutorialInstance = tutorial;
        level.Land();
    }

    float Step() const { return tutorial->currentStep; }
    float X() const { return level.Position().x; }
    float TimeScale() const { return static_cast<float>(level.world.time().timeScale()); }
    bool Shows(int text) const {
        return tutorial->listTutorialText[static_cast<std::size_t>(text)]->gameObject()->activeSelf();
    }
    // Holds a direction until the player's x passes `x` (at most five seconds of frames).
    void WalkTo(float x) {
        const bool right = x > X();
        level.Key(right ? "d" : "a", true);
        for (int i = 0; i < 250 && (right ? X() < x : X() > x); ++i) level.Frames(1);
        level.Key(right ? "d" : "a", false);
    }
    // Frames until `done`, at most `limit`.
    template <typename Done>
    void Until(Done done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i) level.Frames(1);
    }

    PlayerTestLevel level;
    TutorialManager* tutorial = nullptr;
    engine::Image* fog = nullptr;
};

TEST(Tutorial, TheFourStepsWithTheirPositionsAndTheSlowedMoves) {
    TutorialLevel t(-6);
    EXPECT_EQ(t.Step(), -1.0f) << "nothing shows until the respawn starts the walk";
    EXPECT_EQ(t.fog->color, Color(0, 0, 0, 0));
    EXPECT_EQ(t.tutorial->defaultFogColor, FOG);

    t.tutorial->StartFirstStep();
    EXPECT_EQ(t.Step(), 0.0f);
    EXPECT_TRUE(t.Shows(0));

    // Pacing counts: two units right and back past the start walk more than three.
    t.WalkTo(-4);
    t.WalkTo(-5.2f);
    t.level.Frames(1);
    EXPECT_EQ(t.Step(), 0.5f) << "walked " << t.tutorial->totalDistanceX;
    EXPECT_FALSE(t.Shows(0));

    // The jump waits for x 1.
    t.WalkTo(0.8f);
    EXPECT_EQ(t.Step(), 0.5f);
    t.WalkTo(1.05f);
    t.level.Frames(1);
    EXPECT_EQ(t.Step(), 1.0f);
    EXPECT_TRUE(t.Shows(1));

    // A ground jump learns it; the double jump shows 0.15 s later, slowing the game to 0.3.
    t.level.Tap("space");
    EXPECT_EQ(t.Step(), 1.5f);
    t.level.Frames(5);
    EXPECT_EQ(t.Step(), 1.5f) << "0.1 s after the jump";
    t.level.Frames(4);
    EXPECT_EQ(t.Step(), 2.0f);
    EXPECT_TRUE(t.Shows(2));
    EXPECT_TRUE(t.tutorial->isTimeScaleTrigger);
    t.level.Frames(10);
    EXPECT_LT(t.TimeScale(), 1.0f);
    EXPECT_GT(t.TimeScale(), 0.3f) << "the slow-down takes about half a second";
    t.level.Frames(30);
    EXPECT_FLOAT_EQ(t.TimeScale(), 0.3f);
    EXPECT_EQ(t.fog->color, FOG);
    EXPECT_FLOAT_EQ(t.tutorial->listTutorialText[2]->gameObject()->GetComponent<engine::Animator>()->speed,
                    1 / 0.3f)
        << "the text keeps its own pace";

    // The air jump brings normal speed back.
    t.level.Tap("space");
    EXPECT_EQ(t.Step(), 2.5f);
    EXPECT_FLOAT_EQ(t.TimeScale(), 1.0f);
    EXPECT_FALSE(t.Shows(2));
    t.level.Land();

    // The dash waits for x 7 and is slowed the same way; the dash ends the tutorial.
    t.WalkTo(6.8f);
    EXPECT_EQ(t.Step(), 2.5f);
    t.WalkTo(7.05f);
    t.level.Frames(1);
    EXPECT_EQ(t.Step(), 3.0f);
    EXPECT_TRUE(t.Shows(3));
    t.level.Frames(60);
    EXPECT_FLOAT_EQ(t.TimeScale(), 0.3f);
    t.level.Tap("leftShift");
    EXPECT_EQ(t.Step(), 3.5f);
    EXPECT_FLOAT_EQ(t.TimeScale(), 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(t.Shows(i)) << i;
    t.level.Frames(60);
    EXPECT_EQ(t.Step(), 3.5f) << "nothing after the dash";
}

TEST(Tutorial, APassedFirstLevelSwitchesItOff) {
    TutorialLevel t(0, 1);
    EXPECT_FALSE(t.tutorial->gameObject()->activeSelf());
    EXPECT_FALSE(t.tutorial->isShowing());
}

TEST(Tutorial, AResetBringsNormalSpeedBackAndTheRespawnWalkIsNoDistance) {
    TutorialLevel t(-6);
    t.tutorial->StartFirstStep();
    t.WalkTo(-2.8f);
    t.level.Frames(1);
    ASSERT_EQ(t.Step(), 0.5f);
    t.WalkTo(1.05f);
    t.level.Frames(1);
    t.level.Tap("space");
    t.Until([&] { return t.TimeScale() < 0.5f; });
    ASSERT_EQ(t.Step(), 2.0f);

    // A death mid-step: the respawn resets, then starts the walk again a second later.
    t.tutorial->ResetTutorial();
    EXPECT_FLOAT_EQ(t.TimeScale(), 1.0f);
    t.level.playerObject->transform()->SetPosition({-6, 0.5f, 0});
    t.tutorial->StartFirstStep();
    t.level.Frames(2);
    EXPECT_EQ(t.Step(), 0.0f) << "moving back to the spawn point walks nothing";
    EXPECT_LT(t.tutorial->totalDistanceX, 0.5f);
}

// Pauses the game from its Update, as the pause key does from the input of a frame: after the
// frame's time has moved on, before its routines run.
struct PauseInUpdate : engine::Behaviour {
    bool armed = false;
    void Update() override {
        if (armed) world().time().SetTimeScale(0);
        armed = false;
    }
};

// A pause (time scale 0, as the pause and game-over menus set it) at any moment of a slowed step
// holds the game until the resume, and the step goes on after it.
TEST(Tutorial, APauseDuringASlowedStepHoldsTheGame) {
    for (const int framesIntoTheStep : {1, 10, 40}) {
        SCOPED_TRACE(framesIntoTheStep);
        TutorialLevel t(1.05f);
        auto* pause = t.level.world.CreateGameObject("Pause")->AddComponent<PauseInUpdate>();
        t.tutorial->StartFirstStep();
        t.tutorial->TutorialAdquired(0);
        t.level.Frames(1);
        ASSERT_EQ(t.Step(), 1.0f);
        t.level.Tap("space");
        t.Until([&] { return t.Step() == 2.0f; });
        ASSERT_EQ(t.Step(), 2.0f);
        t.level.Frames(framesIntoTheStep);

        pause->armed = true;
        t.level.Frames(1);
        const glm::vec2 held = t.level.Position();
        t.level.Frames(60);
        EXPECT_EQ(t.TimeScale(), 0.0f) << "the slow-down took the pause back";
        EXPECT_EQ(t.level.Position(), held);

        t.level.world.time().SetTimeScale(1);
        t.level.Frames(40);
        EXPECT_GE(t.TimeScale(), 0.3f) << "the game goes on after the resume";
        EXPECT_EQ(t.Step(), 2.0f);
        EXPECT_TRUE(t.tutorial->isTimeScaleTrigger);
    }
}

}  // namespace
