/*
 * Checks the menu's decorations: rain made of pooled drops, a pulsing group and an image cut out
 * around its mask. The rain and pulse tests step the world at a fixed frame length, so their frame
 * counts stand for seconds of game time. The cut-out test runs no frames; it lays out and draws
 * one offscreen picture and reads single pixels back. The rain fixture empties the pool at both
 * ends, because instance counts are part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/store/ObjectPool.h"
#include "engine/store/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/UI/CuttofMaskUI.h"
#include "game/UI/TweenAlphaObject.h"
#include "game/UI/VazozuRain.h"
#include "game/UI/VazozuRainDrop.h"

using namespace engine;
using namespace game;

namespace {

// Sixty steps make one second, which is how the frame counts below convert to time.
constexpr double FRAME = 1.0 / 60.0;
constexpr const char* DROP = "Prefabs/UI/RainDrop";

// The menu's rain on a full-screen canvas, raining the game's drop template.
class MenuRain : public ::testing::Test {
protected:
    MenuRain() {
        Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
        world.AddSubsystem(&ui);
        // A fixed seed gives the same random drops on each run.
        world.random().Seed(3);
        world.pool().Clear();
        canvas->AddComponent<RectTransform>()->Stretch();
        canvas->AddComponent<Canvas>();
        // The rain is set up on an inactive canvas and each test switches it on when ready, so the
        // interval can be chosen before the first drop falls.
        canvas->SetActive(false);
        rain = canvas->AddComponent<VazozuRain>();
        rain->rainFrame = RectTransform::Of(*canvas);
        rain->listRainObject.push_back(world.services().Get<Resources>().Load(DROP));
    }
    ~MenuRain() override { world.pool().Clear(); }

    std::size_t FallingDrops() const {
        std::size_t n = 0;
        // Landed drops stay behind as inactive children, so only the active ones are counted as
        // falling.
        for (std::size_t i = 0; i < canvas->childCount(); ++i) n += canvas->child(i)->activeSelf();
        return n;
    }

    // Declared before the world, which holds a pointer to it: members are destroyed in reverse
    // order, so the world goes first. The canvas is made from the world and has to come after it.
    UISystem ui;
    World world;
    GameObject* canvas = world.CreateGameObject("Rain");
    VazozuRain* rain = nullptr;
};

TEST_F(MenuRain, EachDropsDepthSetsItsSizeSpeedOpacityAndFallTime) {
    // Taken straight from the pool while the canvas is inactive, so the rain adds no drops of its
    // own.
    GameObject* object = world.pool().Spawn(rain->listRainObject[0], canvas->transform());
    ASSERT_NE(object, nullptr);
    VazozuRainDrop* drop = object->GetComponent<VazozuRainDrop>();
    ASSERT_NE(drop, nullptr);
    drop->vazozuScale = 1.5f;
    for (const bool straight : {true, false}) {
        // The same drop is rolled again each time, so a property scaled from its last value
        // instead of its base would drift and fail.
        for (int i = 0; i < 200; ++i) {
            drop->SetFallDirection(straight);
            drop->SetRandomProperties(900.0f);
            const float z = drop->zDistance;
            ASSERT_GE(z, VazozuRainDrop::MIN_DEPTH);
            ASSERT_LE(z, VazozuRainDrop::MAX_DEPTH);
            // Depth divides everything: at a depth of 2 a drop would fall at half speed, be 1.5 x
            // 100 / 2 = 75 wide and have an opacity of 0.5 / 2 + 0.5 = 0.75.
            EXPECT_FLOAT_EQ(drop->randomFallingSpeed, drop->fallingSpeed / z);
            EXPECT_NEAR(RectTransform::Of(*drop->image->gameObject())->sizeDelta.x, 1.5f * 100.0f / z, 1e-3f);
            EXPECT_NEAR(drop->image->color.a, 0.5f / z + 0.5f, 1e-5f);
            // Straight drops turn their picture; slanted ones turn themselves by half a turn of
            // -180..179, in whole degrees.
            float dropTurn = drop->transform()->localEulerAngles().z;
            // Brings an angle reported as 0 to 360 back to a signed one, so 270 becomes -90 and
            // can be compared with the range below.
            if (dropTurn > 180.0f) dropTurn -= 360.0f;
            if (straight) {
                EXPECT_NEAR(dropTurn, 0.0f, 1e-3f);
            } else {
                EXPECT_NEAR(dropTurn, std::round(dropTurn), 1e-3f);
                EXPECT_GE(dropTurn, -90.0f);
                EXPECT_LE(dropTurn, 89.0f);
            }
        }
    }
}

TEST_F(MenuRain, AtIntervalZeroOneDropFallsEachFrameAndThePoolIsReusedOnceTheFirstLand) {
    rain->rainTimeInterver = 0.0f;
    canvas->SetActive(true);
    world.Frame(FRAME);
    EXPECT_EQ(FallingDrops(), 1u);
    // Even the fastest drop needs about 6 seconds to land, so none can leave during this first
    // half second and the count equals the frame number.
    for (int frame = 2; frame <= 30; ++frame) {
        world.Frame(FRAME);
        ASSERT_EQ(FallingDrops(), static_cast<std::size_t>(frame)) << "one new drop each frame";
    }
    // A drop falls 1.5 screen heights at 260 units a second over its depth: 6 to 37 s.
    const int frames = 30 + 60 * 40;
    for (int frame = 30; frame < frames; ++frame) world.Frame(FRAME);
    const std::size_t made = world.pool().InstanceCount(rain->listRainObject[0]);
    EXPECT_LT(made, static_cast<std::size_t>(frames) * 3 / 4) << "landed drops fall again";
    EXPECT_LT(FallingDrops(), made) << "some drops are back in the pool, waiting";
}

TEST_F(MenuRain, DropsStartAboveTheFrameAcrossItsWidthAndWaitTheIntervalOfGameTime) {
    rain->rainTimeInterver = 0.5f;
    canvas->SetActive(true);
    world.Frame(FRAME);
    ASSERT_EQ(FallingDrops(), 1u);
    const RectTransform* box = nullptr;
    for (std::size_t i = 0; i < canvas->childCount() && !box; ++i)
        if (canvas->child(i)->activeSelf()) box = RectTransform::Of(*canvas->child(i));
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->anchoredPosition.x, 0.0f);
    EXPECT_LE(box->anchoredPosition.x, RectTransform::Of(*canvas)->size().x);
    // The start is 1188. The tolerance of 5 covers a first frame of falling, at most 260 / 60 or
    // about 4.3 units.
    EXPECT_NEAR(box->anchoredPosition.y, 1080.0f * 1.1f, 5.0f) << "a tenth above the top";
    // 29 frames are 0.48 seconds, just short of the interval. Two more pass it, leaving a frame to
    // spare for rounding in the summed time.
    for (int frame = 0; frame < 29; ++frame) world.Frame(FRAME);
    EXPECT_EQ(FallingDrops(), 1u);
    world.Frame(FRAME);
    world.Frame(FRAME);
    EXPECT_EQ(FallingDrops(), 2u);
    world.time().SetTimeScale(0.0f);
    // Two seconds of frames, enough for four more drops if the rain ignored the time scale.
    for (int frame = 0; frame < 120; ++frame) world.Frame(FRAME);
    EXPECT_EQ(FallingDrops(), 2u) << "a paused game holds the rain";
    world.time().SetTimeScale(1.0f);
}

TEST(MenuPulse, TheGroupsOpacityEasesToHalfOverTwoSecondsAndBackForever) {
    World world;
    GameObject* object = world.CreateGameObject("Pulse");
    CanvasGroup* group = object->AddComponent<CanvasGroup>();
    object->AddComponent<TweenAlphaObject>();
    world.Frame(FRAME);
    // With the frame before it this makes 120, two seconds, where the opacity is at its lowest. A
    // second later it is midway between 0.5 and 1, at 0.75.
    for (int frame = 0; frame < 119; ++frame) world.Frame(FRAME);
    EXPECT_NEAR(group->alpha, 0.5f, 0.01f);
    for (int frame = 0; frame < 60; ++frame) world.Frame(FRAME);
    EXPECT_NEAR(group->alpha, 0.75f, 0.02f) << "half way back, on the sine ease";
    // Three seconds in: one more second up, then three whole down-and-up cycles of four seconds.
    for (int frame = 0; frame < 60 * 13; ++frame) world.Frame(FRAME);
    EXPECT_NEAR(group->alpha, 1.0f, 0.01f) << "still going after several cycles";
}

TEST(MenuCutOut, ACutOutImageShowsAroundItsMaskAndNotInsideIt) {
    Window window;
    if (!window.OpenOffscreen(192, 108)) GTEST_SKIP() << "no offscreen renderer";
    UISystem ui;
    World world;
    world.AddSubsystem(&ui);
    Canvas::SetScreen(world, {192, 108}, {0, 0, 192, 108});
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    // A mask of 40 x 40 pixels in the middle of the picture, a red cut-out of 80 x 80 inside it.
    auto box = [&](const char* name, GameObject* parent, float size) {
        GameObject* o = world.CreateGameObject(name, parent->transform());
        // Sizes are passed in picture pixels and ten canvas units make one pixel here, so 40
        // becomes 400.
        o->AddComponent<RectTransform>()->sizeDelta = {size * 10, size * 10};
        return o;
    };
    GameObject* hole = box("Hole", canvas, 40);
    hole->AddComponent<Image>();
    // The image gives the mask its shape, and hiding the mask's graphic keeps it from being
    // painted, so the middle shows the background.
    hole->AddComponent<Mask>()->showMaskGraphic = false;
    box("Frame", hole, 80)->AddComponent<CuttofMaskUI>()->color = Color(1, 0, 0, 1);
    // No world frame runs in this test, so the layout has to be done by hand before drawing.
    Canvas::LayoutAll(world);
    Renderer& renderer = *window.renderer();
    // A blue background, so a red pixel can only come from the cut-out.
    renderer.BeginFrame(Color(0, 0, 1, 1));
    ui.Draw(renderer);
    renderer.EndFrame();
    auto red = [&](int x, int y) {
        std::uint32_t pixel = 0;
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer.sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        // In this format red is the third byte from the bottom and blue the lowest. Both are
        // tested, so neither the background nor a blend of the two counts as red.
        return ((pixel >> 16) & 0xFF) > 200 && (pixel & 0xFF) < 50;
    };
    // Around the centre at 96, 54 the mask covers x 76 to 116 and y 34 to 74, the red box x 56 to
    // 136 and y 14 to 94. Only points between the two may be red.
    const struct {
        int x, y;
        bool shown;
        const char* where;
    } cases[] = {{96, 54, false, "inside the mask"},   {80, 40, false, "inside, near a corner"},
                 {96, 20, true, "above the mask"},     {96, 88, true, "below it"},
                 {62, 54, true, "left of it"},         {130, 54, true, "right of it"},
                 {60, 18, true, "the frame's corner"}, {40, 54, false, "beyond the frame's own box"}};
    for (const auto& c : cases) EXPECT_EQ(red(c.x, c.y), c.shown) << c.where;
}

}  // namespace
