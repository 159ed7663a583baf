// The HUD of the real menu and play scenes at 1280x720: whatever the stored values, every
// counter stays on one line inside its panel; the level-complete celebration keeps off the HUD
// band; the on-screen controls leave every level's spawn and finish in sight.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/Level/LevelArea.h"
#include "game/Manager/AssetManager.h"
#include "game/Manager/HUDManager.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Manager/UserManager.h"
#include "game/Objects/Finish.h"
#include "game/Player/PlayerController.h"
#include "game/Utilities/Constants.h"

using namespace engine;
using namespace game;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The comparisons are strict, so rectangles that merely share an edge do not overlap: {0, 0, 10,
// 10} and {10, 0, 5, 5} fail on 10 < 10.
bool Overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Disjoint rectangles give a zero size instead of a negative one: {0, 0, 10, 10} and {20, 0, 5,
// 10} have x0 = 20 and x1 = 10, so the width becomes 0. The celebration test relies on this to
// skip graphics that are clipped away.
RectF Intersect(const RectF& a, const RectF& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A disc inscribed in `box` against a rectangle.
bool DiscTouches(const RectF& box, const RectF& r) {
    // The radius is half the width, so the box is expected to be square. Clamping the centre into
    // the rectangle finds its nearest point. For the box {0, 0, 100, 100} and the rectangle {90,
    // 90, 20, 20} that is (90, 90), about 56.6 from the centre and beyond the radius of 50: no
    // touch, though the two boxes overlap at the corner.
    const glm::vec2 centre{box.x + box.w * 0.5f, box.y + box.h * 0.5f};
    const glm::vec2 nearest = glm::clamp(centre, glm::vec2(r.x, r.y), glm::vec2(r.x + r.w, r.y + r.h));
    return glm::distance(centre, nearest) < box.w * 0.5f;
}

// Runs the real scenes offscreen and reads positions back in window pixels. Preferences are
// reached through the world and wiped on both sides of a test, since the tests store a level
// number in them.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        world.prefs().DeleteAll();
        ASSERT_TRUE(window.OpenOffscreen(1280, 720));
        world.AddSubsystem(&ui);
    }
    void TearDown() override { world.prefs().DeleteAll(); }

    void Draw() {
        Renderer& renderer = *window.renderer();
        renderer.BeginFrame(Color::Black());
        ui.Draw(renderer);
        renderer.EndFrame();
    }

    // The label's rendered line sits inside `panel` (and inside its own box).
    void ExpectInside(const char* labelPath, const char* panelPath, const std::string& value) {
        // Needs a Draw() beforehand, as surface() is what the label rendered. The half pixel in
        // the checks below absorbs rounding: a 120-pixel surface still passes in a box 119.6 wide.
        const GameObject* object = world.Find(labelPath);
        ASSERT_NE(object, nullptr) << labelPath;
        const Text* label = object->GetComponent<Text>();
        ASSERT_NE(label, nullptr) << labelPath;
        ASSERT_NE(label->surface(), nullptr) << labelPath << " " << value;
        const RectF& box = label->rectTransform()->screenRect();
        const RectF& panel = world.Find(panelPath)->GetComponent<RectTransform>()->screenRect();
        EXPECT_EQ(label->layout().lines.size(), 1u) << labelPath << " " << value;
        EXPECT_LE(label->surface()->w, box.w + 0.5f) << labelPath << " " << value;
        EXPECT_LE(label->surface()->h, box.h + 0.5f) << labelPath << " " << value;
        EXPECT_GE(box.x, panel.x) << labelPath;
        EXPECT_LE(box.x + box.w, panel.x + panel.w + 0.5f) << labelPath;
    }

    RectF ScreenRect(const char* path) {
        return world.Find(path)->GetComponent<RectTransform>()->screenRect();
    }
    // A sprite's world bounds in window pixels, through the main camera.
    RectF OnScreen(const SpriteRenderer& sprite) {
        glm::vec2 lo, hi;
        EXPECT_TRUE(sprite.WorldBounds(lo, hi));
        const CameraView view = Camera::main(world)->View();
        const glm::vec2 a = Renderer::WorldToScreen(view, Canvas::viewport(world), {lo, 0});
        const glm::vec2 b = Renderer::WorldToScreen(view, Canvas::viewport(world), {hi, 0});
        // World y grows upwards and window y downwards, so the lower world corner lands at the
        // larger y. Sorting the corners restores a positive size: (100, 500) and (160, 420) become
        // {100, 420, 60, 80}.
        const glm::vec2 min = glm::min(a, b), max = glm::max(a, b);
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    // The window and the UI system are declared before the world so that they outlive it; the
    // scene manager holds on to the world and goes first.
    Window window;
    UISystem ui;
    World world;
    SceneManager scenes{world};
};

// The minimum int gives the longest text, 11 characters with its sign.
const int VALUES[] = {
    0, 7, 9999, 10000, 123456, 99999999, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};

TEST_F(Hud, CoinsAndLivesFitTheirPanelsForAnyStoredValue) {
    for (const char* scene : {"Menu", "PlayScene"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(scenes.LoadSceneNow(scene));
        world.Frame(FRAME);
        UserManager* user = UserManager::Instance(world);
        HUDManager* hud = HUDManager::Instance(world);
        ASSERT_NE(user, nullptr);
        ASSERT_NE(hud, nullptr);
        for (int value : VALUES) {
            // The edited copy keeps the user's other fields. The two handlers are then called by
            // hand, so the labels are refreshed before Draw() whether or not SetUserData raises
            // them.
            UserData data = user->userData();
            data.Coin = value;
            data.LifeCount = value;
            user->SetUserData(data);
            hud->OnUserCoinChange();
            hud->OnUserLivesChange();
            Draw();
            ASSERT_EQ(hud->m_textCointQuantity->text, std::to_string(value))
                << "the counter shows the value whole";
            ExpectInside("/Canvas/HUD/Coins", "/Canvas/HUD/CoinBar", std::to_string(value));
            ExpectInside("/Canvas/HUD/Lives", "/Canvas/HUD/LifeBar", std::to_string(value));
        }
    }
}

TEST_F(Hud, TheLevelLabelFitsItsBarForAnyLevel) {
    for (int level : {0, 123456, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(level);
        // Written before the load so that the starting scene can pick it up.
        world.prefs().SetInt("LEVEL_SELECTED", level);
        ASSERT_TRUE(scenes.LoadSceneNow("PlayScene"));
        for (int i = 0; i < 60; ++i) world.Frame(FRAME);
        Draw();
        ExpectInside("/Canvas/HUD/Level", "/Canvas/HUD/LevelBar", std::to_string(level));
    }
}

TEST_F(Hud, TheLevelCompleteCelebrationKeepsOffTheHud) {
    ASSERT_TRUE(scenes.LoadSceneNow("PlayScene"));
    // Lets the scene run for 1.5 seconds before the level is completed.
    for (int i = 0; i < 90; ++i) world.Frame(FRAME);
    PlaySceneManager::Instance(world)->CompleteCurrentLevel();
    const char* hud[] = {"/Canvas/HUD/CoinBar", "/Canvas/HUD/LifeBar", "/Canvas/HUD/LevelBar",
                         "/Canvas/HUD/Skip", "/Canvas/HUD/Pause"};
    const Canvas* popup = world.Find("/Canvas/LevelComplete")->GetComponent<Canvas>();
    int frames = 0;
    // Through the whole show: the pop-ins overshoot, the rays spin and swell.
    for (int i = 0; i < 5 * 60; ++i) {
        world.Frame(FRAME);
        if (!popup->gameObject()->activeInHierarchy()) continue;
        ++frames;
        // The frame has just moved the animation on, so the layout is redone before any rectangle
        // is read.
        Canvas::LayoutAll(world);
        for (const Graphic* g : popup->drawList()) {
            // The graphic named Fog is exempt from the check, so it may cover the HUD.
            if (g->gameObject()->name == "Fog") continue;
            const RectTransform* rect = g->rectTransform();
            // A clipped graphic counts with its visible part alone, so one that extends past its
            // clip rectangle does not fail for pixels that are not drawn.
            const RectF drawn =
                rect->clipped() ? Intersect(rect->screenRect(), rect->clipRect()) : rect->screenRect();
            if (drawn.w <= 0 || drawn.h <= 0 || g->DrawColor(rect->groupAlpha()).a <= 0) continue;
            for (const char* part : hud) {
                ASSERT_FALSE(Overlap(drawn, ScreenRect(part))) << g->gameObject()->Path() << " over " << part;
            }
        }
    }
    // Without this count a popup that stayed inactive would pass, because the checks above would
    // be skipped. It must be active in at least 181 of the 300 frames.
    EXPECT_GT(frames, 3 * 60) << "the popup showed";
}

TEST_F(Hud, TheHudFitsTheBandAboveThePlayArea) {
    ASSERT_TRUE(scenes.LoadSceneNow("PlayScene"));
    for (int i = 0; i < 60; ++i) world.Frame(FRAME);
    Canvas::LayoutAll(world);
    // The top of the play area is converted to a window y through the main camera. Since window y
    // grows downwards, a HUD part is above that line when its bottom edge, y + h, is the smaller
    // number.
    const CameraView view = Camera::main(world)->View();
    const float playTop =
        Renderer::WorldToScreen(view, Canvas::viewport(world), {0.0f, LevelArea::PLAY_MAX.y, 0.0f}).y;
    for (const char* part : {"/Canvas/HUD/CoinBar", "/Canvas/HUD/LifeBar", "/Canvas/HUD/LevelBar",
                             "/Canvas/HUD/Skip", "/Canvas/HUD/Pause"}) {
        const RectF rect = ScreenRect(part);
        EXPECT_LE(rect.y + rect.h, playTop + 0.5f) << part << " reaches down into the play area";
    }
}

TEST_F(Hud, OnScreenControlsLeaveEveryLevelsSpawnAndFinishInSight) {
    // The level count comes from the prefabs found, so an added level is covered without touching
    // the test. The assertion below stops an empty result from passing as a loop with no rounds.
    const int levels =
        static_cast<int>(AssetManager::LoadResourcesAll(world, Constants::PATH_LEVEL_PREFAB).size());
    ASSERT_GT(levels, 0);
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE(level);
        world.prefs().SetInt("LEVEL_SELECTED", level);
        ASSERT_TRUE(scenes.LoadSceneNow("PlayScene"));
        for (int i = 0; i < 60; ++i) world.Frame(FRAME);
        // Switched on directly, as no touch is injected here to bring the buttons up. The layout
        // has to follow, so that the button rectangles are current when they are measured.
        world.Find("/OnScreenControls/Controls")->SetActive(true);
        Canvas::LayoutAll(world);
        const SpriteRenderer* finish =
            world.FindObjectOfType<Finish>()->gameObject()->GetComponentInChildren<SpriteRenderer>();
        const SpriteRenderer* player = world.FindObjectOfType<PlayerController>()
                                           ->gameObject()
                                           ->GetComponentInChildren<SpriteRenderer>();
        ASSERT_NE(finish, nullptr);
        ASSERT_NE(player, nullptr);
        // The player is measured one second after the load with no input given, so this is where
        // it stands after spawning.
        const RectF sights[] = {OnScreen(*player), OnScreen(*finish)};
        for (const char* button : {"LeftArrow", "RightArrow", "DashButton", "JumpButton"}) {
            // The drawn Background is measured, not the button object around it. The temporary
            // path string lives until the ScreenRect call is done, so passing its c_str() is fine.
            const RectF disc =
                ScreenRect((std::string("/OnScreenControls/Controls/") + button + "/Background").c_str());
            EXPECT_FALSE(DiscTouches(disc, sights[0])) << button << " over the spawn";
            EXPECT_FALSE(DiscTouches(disc, sights[1])) << button << " over the finish";
        }
    }
}

}  // namespace
