// The raining menu painted the way a window paints it, only the areas that changed, must show
// frame after frame what painting the whole frame shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/UISystem.h"
#include "tests/support/PixelDifference.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr int WIDTH = 1280, HEIGHT = 720;

std::vector<std::uint8_t> Pixels(const Renderer& renderer) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    // A failed read marks the test as failed but still returns the buffer. The size is dropped,
    // since the caller compares with its own WIDTH.
    EXPECT_TRUE(renderer.ReadPixels(rgba, w, h));
    return rgba;
}

TEST(MenuRepaint, RepaintingTheChangedAreasShowsWhatAWholePaintShows) {
    Window window;
    ASSERT_TRUE(window.OpenOffscreen(WIDTH, HEIGHT));
    Renderer& renderer = *window.renderer();
    renderer.SetRedrawOnlyChanges(true);
    // Declared after the window so that it is destroyed first: its render system holds a pointer
    // to the window's renderer.
    World world;
    // A fixed seed repeats the random sequence from run to run, so a frame that differs can be
    // reproduced.
    world.random().Seed(7);
    auto* render = static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>(&renderer)));
    auto* ui = static_cast<UISystem*>(world.AddSubsystem(std::make_unique<UISystem>()));
    SceneManager scenes(world);
    scenes.LoadSceneNow("Menu");

    int painted = 0, partly = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        // Read afresh on each pass, so the extra whole paint at the end of the body is not taken
        // for a painted frame.
        const auto before = renderer.framesPainted();
        world.Frame(FRAME);
        if (renderer.framesPainted() == before) continue;
        ++painted;
        if (renderer.repaintedAreas().empty()) continue;
        ++partly;
        // Must be copied out before the second paint replaces the picture.
        const std::vector<std::uint8_t> repainted = Pixels(renderer);
        // The same frame drawn again, painted whole.
        renderer.Invalidate();
        // Drawing without world.Frame keeps the simulation still, so both pictures show the same
        // moment of the rain.
        render->Render();
        ui->Render();
        render->EndOfFrame();
        ASSERT_EQ(testing_support::PixelDifference(repainted, Pixels(renderer), WIDTH), "")
            << "frame " << frame;
    }
    EXPECT_GT(painted, 120) << "the rain changes the picture on almost every frame";
    EXPECT_GT(partly, painted / 2) << "most frames repaint only what changed";
}

}  // namespace
