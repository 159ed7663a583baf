/*
 * Draws trigger and solid colliders into an offscreen window and reads single pixels back to check
 * what F3 shows and hides. The fixture puts input, renderer and overlay into one world as
 * subsystems, so one world frame takes in the injected key, draws, and leaves the picture to be
 * read. The test first takes the background colour from a frame with the overlay hidden and
 * measures later pixels against it, so it depends on no exact colour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TriggerOverlay.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// 400x200 pixels showing y -5..5 and x -10..10: 20 pixels a unit, the origin at (200, 100).
class RenderTriggerOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.OpenOffscreen(400, 200));
        // Built here and not as a plain member because it needs the window's renderer, so the
        // window has to be open first.
        render = std::make_unique<RenderSystem>(window.renderer());
        world.AddSubsystem(&input);
        world.AddSubsystem(render.get());
        world.AddSubsystem(&overlay);
    }
    void TearDown() override {
        // The world was given plain pointers to these three. Members die in reverse order, the
        // world last, so they are taken out before it could be left pointing at dead objects.
        world.RemoveSubsystem(&overlay);
        world.RemoveSubsystem(render.get());
        world.RemoveSubsystem(&input);
    }

    Collider2D* AddBox(glm::vec2 center, bool trigger) {
        GameObject* object = world.CreateGameObject(trigger ? "Area" : "Block");
        object->transform()->SetPosition({center, 0.0f});
        auto* box = object->AddComponent<BoxCollider2D>();
        box->SetSize({2, 2});
        box->SetIsTrigger(trigger);
        return box;
    }

    // One frame, with F3 pressed and let go first when `toggle`.
    void Frame(bool toggle = false) {
        if (toggle) input.InjectKey("f3", true);
        world.Frame(1.0 / 60);
        if (toggle) input.InjectKey("f3", false);
    }

    // The red, green and blue of a pixel of the last frame.
    glm::ivec3 Pixel(int x, int y) {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(window.renderer()->ReadPixels(rgba, w, h));
        // Four bytes a pixel, row after row: pixel (140, 100) of a 400 wide picture starts at byte
        // (100 * 400 + 140) * 4 = 160560.
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    World world;
    Window window;
    InputSystem input;
    std::unique_ptr<RenderSystem> render;
    TriggerOverlay overlay{world};
};

TEST_F(RenderTriggerOverlay, F3OutlinesTriggerCollidersOnlyAndAgainHidesThem) {
    AddBox({-4, 0}, true);  // edges at x -5 and -3: pixels 100 and 140
    AddBox({4, 0}, false);  // edges at x 3 and 5: pixels 260 and 300
    GameObject* ring = world.CreateGameObject("Ring");
    ring->transform()->SetPosition({0, 3, 0});
    ring->AddComponent<CircleCollider2D>()->SetIsTrigger(true);  // radius 0.5: its top at pixel y 30
    Collider2D* off = AddBox({0, -3}, true);
    off->SetEnabled(false);

    Frame();
    // Read on what will be the trigger's right edge, while nothing is outlined yet.
    const glm::ivec3 background = Pixel(140, 100);
    EXPECT_EQ(Pixel(260, 100), background);

    Frame(true);
    ASSERT_TRUE(overlay.shown());
    const glm::ivec3 outline = Pixel(140, 100);
    EXPECT_GT(outline.g, background.g + 100) << "the trigger's edge is outlined";
    EXPECT_GT(Pixel(100, 100).g, background.g + 100);
    EXPECT_GT(Pixel(200, 30).g, background.g + 100) << "circles too";
    const glm::ivec3 inside = Pixel(120, 100);
    EXPECT_GT(inside.g, background.g) << "a faint fill";
    EXPECT_LT(inside.g, outline.g);
    EXPECT_EQ(Pixel(260, 100), background) << "solid colliders are left alone";
    // The disabled box reaches from x -1 to 1 around y -3, so this pixel lies on its left edge:
    // 200 - 20 and 100 + 60.
    EXPECT_EQ(Pixel(180, 160), background) << "so are disabled triggers";

    Frame();
    EXPECT_TRUE(overlay.shown()) << "holding F3 toggles once";
    Frame(true);
    EXPECT_FALSE(overlay.shown());
    EXPECT_EQ(Pixel(140, 100), background);
}

}  // namespace
}  // namespace engine
