/*
 * Drives the on-screen controls with injected touches, keys and pad input, and checks what reaches
 * the player and which highlights light up. The fixture puts a landed player on a floor and
 * instantiates the controls prefab over it. Touch positions are computed from the laid-out
 * buttons, sent to the input system as screen fractions, and take effect as frames are run, so
 * each test alternates between injecting and stepping. The number of frames matters, because a
 * fresh press on an arrow takes two of them to move the player.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/store/Prefab.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/Input/OnScreenControls.h"
#include "game/Player/PlayerMovement.h"
#include "tests/support/PlayerTestLevel.h"

using testing_support::PlayerTestLevel;

namespace {

constexpr glm::vec2 SCREEN{1280, 720};
// A spot expected to be clear of all buttons, as a fraction from the top left: 640 by 288 pixels
// on this screen.
constexpr glm::vec2 EMPTY_SCREEN{0.5f, 0.4f};

// The player on a floor, and the on-screen controls over it.
class OnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The stored setting is removed before the prefab is instantiated, otherwise a value left
        // behind could show the controls from the start.
        level.world.prefs().DeleteKey(game::OnScreenControls::PREF_SHOW_TOUCH_CONTROLS);
        engine::Canvas::SetScreen(level.world, {1280, 720}, {0, 0, 1280, 720});
        level.input.SetScreenSize(1280, 720);
        level.world.AddSubsystem(&ui);
        level.AddFloor();
        level.SpawnPlayer({0, 0});
        engine::PrefabHandle prefab = level.world.resources().Load("Prefabs/UI/OnScreenControls");
        ASSERT_TRUE(prefab);
        root = engine::Instantiate(level.world, *prefab);
        controls = root->GetComponent<game::OnScreenControls>();
        ASSERT_NE(controls, nullptr);
        // The player is on the ground before a test begins, which the ground jump further down
        // needs.
        level.Land();
    }
    void TearDown() override {
        // The UI system goes before the world does.
        level.world.RemoveSubsystem(&ui);
        level.world.prefs().DeleteKey(game::OnScreenControls::PREF_SHOW_TOUCH_CONTROLS);
        // The message is evaluated just when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(level.Errors().empty()) << level.Errors().front();
    }

    engine::GameObject* Find(const std::string& path) const { return root->FindChild(path); }
    // A point of a control as a screen fraction: `at` is (0, 0) at its centre, (1, 1) at its
    // top-right corner.
    glm::vec2 On(const std::string& path, glm::vec2 at = {0, 0}) const {
        // The layout is brought up to date before the rectangle is read. The minus sign turns "up"
        // into a smaller window y: with a 200x200 control centred at (150, 600), {0, 0.9} gives y
        // = 600 - 90 = 510, a fraction of about 0.708.
        engine::Canvas::LayoutAll(root->world());
        const auto* rect = Find(path)->GetComponent<engine::RectTransform>();
        const engine::RectF& r = rect->screenRect();
        const glm::vec2 centre = rect->screenCenter();
        return (centre + glm::vec2(at.x * r.w, -at.y * r.h) * 0.5f) / SCREEN;
    }
    // Calling this again with down still true moves the same finger instead of adding one; a
    // second touch needs another finger number.
    void Touch(glm::vec2 at, bool down, int finger = 0) { level.input.InjectTouch(at, down, finger); }
    // A touch anywhere brings the buttons up.
    void ShowByTouch() {
        // Press and release each get a frame of their own so that both are seen. The controls must
        // still be shown after the finger has lifted.
        Touch(EMPTY_SCREEN, true);
        level.Frames(1);
        Touch(EMPTY_SCREEN, false);
        level.Frames(1);
        ASSERT_TRUE(controls->shown());
    }
    float HoverAlpha(const std::string& button) const {
        return Find("Controls/" + button + "/Hover")->GetComponent<engine::Image>()->color.a;
    }

    PlayerTestLevel level;
    engine::UISystem ui;
    engine::GameObject* root = nullptr;
    game::OnScreenControls* controls = nullptr;
};

TEST_F(OnScreen, ShownByATouchHiddenByAKeyOrAPadAndKeptByTheSetting) {
    EXPECT_FALSE(controls->shown());
    level.input.InjectPointer(EMPTY_SCREEN, true);
    level.Frames(1);
    level.input.InjectPointer(EMPTY_SCREEN, false);
    level.Frames(1);
    EXPECT_FALSE(controls->shown()) << "the mouse is not a touch";

    ShowByTouch();
    level.Tap("d");
    EXPECT_FALSE(controls->shown()) << "a key hides them";
    ShowByTouch();
    level.input.InjectPad("buttonWest", 1);
    level.Frames(1);
    EXPECT_FALSE(controls->shown()) << "a pad hides them";

    // No frame is run before the checks on the setting, so it has to show or hide the controls
    // immediately.
    controls->SetAlwaysShown(true);
    EXPECT_TRUE(controls->shown());
    level.Tap("d");
    EXPECT_TRUE(controls->shown()) << "the setting keeps them";
    EXPECT_EQ(level.world.prefs().GetInt(game::OnScreenControls::PREF_SHOW_TOUCH_CONTROLS), 1);
    controls->SetAlwaysShown(false);
    EXPECT_FALSE(controls->shown());
}

TEST_F(OnScreen, ArrowsFollowTheFingerAndHandBackWhenItLifts) {
    controls->SetAlwaysShown(true);
    game::PlayerMovement& player = *level.player;

    Touch(On("Controls/LeftArrow"), true);
    level.Frames(1);
    EXPECT_EQ(player.dirX, 0.0f) << "the first step only sees the finger go down";
    level.Frames(1);
    EXPECT_EQ(player.dirX, -1.0f);
    EXPECT_EQ(HoverAlpha("LeftArrow"), 0.5f);

    Touch(On("Controls/RightArrow"), true);  // slides across without lifting
    // One frame is enough here, since the finger was already down before it reached this arrow.
    level.Frames(1);
    EXPECT_EQ(player.dirX, 1.0f);
    EXPECT_EQ(HoverAlpha("LeftArrow"), 0.0f);
    EXPECT_EQ(HoverAlpha("RightArrow"), 0.5f);

    Touch(EMPTY_SCREEN, true);  // off the arrows
    level.Frames(3);
    EXPECT_EQ(player.dirX, 1.0f) << "the last arrow holds until the finger lifts";
    EXPECT_EQ(HoverAlpha("RightArrow"), 0.0f) << "the highlight goes out at once";

    // The key goes down while the touch still steers right, and takes effect once the finger
    // lifts.
    level.Key("a", true);
    level.Frames(1);
    Touch(EMPTY_SCREEN, false);
    level.Frames(1);
    EXPECT_EQ(player.dirX, -1.0f) << "the held key takes over again";
    level.Key("a", false);
    level.Frames(1);
    EXPECT_EQ(player.dirX, 0.0f);
}

TEST_F(OnScreen, HitAreasReachBeyondTheDrawnButtons) {
    ShowByTouch();
    const auto* drawn = Find("Controls/LeftArrow/Background")->GetComponent<engine::RectTransform>();
    const auto* hit = Find("Controls/LeftArrow")->GetComponent<engine::RectTransform>();
    // The factor makes the touch below meaningful. With a shared centre, 0.9 of the hit area's
    // half-height is more than 0.9 x 1.4 = 1.26 of the drawn one, so the finger is outside the
    // picture.
    ASSERT_GT(hit->size().y, drawn->size().y * 1.4f);
    ASSERT_GT(hit->size().x, drawn->size().x * 1.4f);

    // Near the top edge of the hit area, well above the drawn circle.
    Touch(On("Controls/LeftArrow", {0, 0.9f}), true);
    level.Frames(2);
    EXPECT_EQ(level.player->dirX, -1.0f);
    Touch(On("Controls/LeftArrow", {0, 0.9f}), false);
    level.Frames(1);
    EXPECT_EQ(level.player->dirX, 0.0f);
}

TEST_F(OnScreen, ASecondFingerOnAnArrowOutlastsTheFirst) {
    ShowByTouch();
    // The first finger takes the jump button and the second the arrow. Lifting finger 0 must not
    // end what finger 1 holds.
    Touch(On("Controls/JumpButton"), true, 0);
    level.Frames(1);
    Touch(On("Controls/RightArrow"), true, 1);
    level.Frames(2);
    EXPECT_EQ(level.player->dirX, 1.0f);
    Touch(On("Controls/JumpButton"), false, 0);
    level.Frames(2);
    EXPECT_EQ(level.player->dirX, 1.0f) << "the arrow is still held";
    Touch(On("Controls/RightArrow"), false, 1);
    level.Frames(1);
    EXPECT_EQ(level.player->dirX, 0.0f);
}

TEST_F(OnScreen, JumpDashAndPauseButtonsReachTheirActions) {
    // This context counts pause toggles, which lets the last check tell one press from several.
    const testing_support::FakePlayerContext& context = level.HandContext();
    ShowByTouch();
    level.Frames(50);  // past the dash cooldown

    // The button holds a control of the on-screen pad, which the actions read on the next frame.
    Touch(On("Controls/JumpButton"), true);
    level.Frames(2);
    EXPECT_GT(level.Velocity().y, 12.0f) << "a ground jump";
    EXPECT_EQ(HoverAlpha("JumpButton"), 0.5f);
    Touch(On("Controls/JumpButton"), false);
    level.Frames(1);
    EXPECT_EQ(HoverAlpha("JumpButton"), 0.0f);
    // The jump has to be over before the dash is tried.
    level.Land();

    // Near the corner of the hit area: (0.8, 0.8) is about 1.13 half-sizes from the centre,
    // outside an inscribed circle. The press must count all the same.
    Touch(On("Controls/DashButton", {0.8f, 0.8f}), true);
    level.Frames(2);
    EXPECT_TRUE(level.player->isDashing);
    Touch(On("Controls/DashButton", {0.8f, 0.8f}), false);
    level.Frames(1);

    Touch(On("Controls/PauseButton"), true);
    // Two frames down and two up must add up to a single toggle, so holding the button does not
    // repeat it.
    level.Frames(2);
    Touch(On("Controls/PauseButton"), false);
    level.Frames(2);
    EXPECT_EQ(context.pauseToggles, 1);
}

}  // namespace
