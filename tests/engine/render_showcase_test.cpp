#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/core/AssetPaths.h"
#include "engine/store/ObjectLoader.h"

namespace engine {
namespace {

struct Rgb {
    int r, g, b;
};

// The world half of the showcase scene (its UI is checked through the executable): sky, clouds, a tile map, hazards, sprites rotated, mirrored,
// upside down, tinted and flat, and a particle burst, drawn at 1280x720 in software.
class RenderShowcase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.OpenOffscreen(1280, 720));
        render =
            static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>(window.renderer())));
        std::ifstream in(std::filesystem::path(TRICKSTEP_SOURCE_DIR) / "assets/Scenes/Showcase.json");
        ASSERT_TRUE(in);
        std::vector<std::unique_ptr<GameObject>> roots;
        Log::Clear();
        ASSERT_TRUE(
            ObjectLoader::BuildScene(nlohmann::json::parse(in), "Scenes/Showcase.json", roots, world));
        for (auto& root : roots) world.Adopt(std::move(root), nullptr);
        for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
        for (int i = 0; i < 30; ++i) world.Frame(1.0 / 60);
        ASSERT_TRUE(window.renderer()->ReadPixels(rgba, width, height));
    }

    Rgb At(const glm::vec3& worldPoint) {
        const glm::vec2 p =
            Renderer::WorldToScreen(Camera::main(world)->View(), window.renderer()->Viewport(), worldPoint);
        const std::size_t i = (static_cast<std::size_t>(p.y) * width + static_cast<std::size_t>(p.x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    Window window;
    World world;
    RenderSystem* render = nullptr;
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
};

TEST_F(RenderShowcase, KnownPixelsOfTheWorld) {
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    const Rgb sky = At({-8, 4.8f, 0});
    EXPECT_GT(sky.b, 200);
    EXPECT_GT(sky.b, sky.r);
    const Rgb ground = At({-4.5f, -4.5f, 0});  // inside a ground tile, away from its border
    EXPECT_GT(ground.b, ground.r);
    EXPECT_LT(ground.r, 140);
    const Rgb ice = At({1.5f, -2.5f, 0});
    EXPECT_GT(ice.b, 200);
    const Rgb spike = At({2.25f, -1.8f, 0});
    EXPECT_GT(spike.r, 200);
    EXPECT_LT(spike.b, 110);
    const Rgb player = At({-5.6f, -1.5f, 0});  // the mint body below the eyes
    EXPECT_GT(player.g, 180);
    EXPECT_GT(player.g, player.r);
    const Rgb silhouette = At({0.9f, -1.5f, 0});
    EXPECT_LT(silhouette.r + silhouette.g + silhouette.b, 120);
    const Rgb coin = At({-0.5f, 2.55f, 0});
    EXPECT_GT(coin.r, 200);
    EXPECT_LT(coin.b, 130);
    const Rgb tinted = At({4, -1.3f, 0});
    EXPECT_LT(tinted.r, 180);  // a gold coin with its red dimmed
    EXPECT_GT(tinted.g, 150);

    if (const char* out = std::getenv("TRICKSTEP_SHOWCASE_PNG")) window.renderer()->SaveScreenshot(out);
}

TEST_F(RenderShowcase, MirroredAndUpsideDownSpritesShowTheirFacing) {
    // The plain player looks right: its pupils sit right of the eye centres. The mirrored one
    // looks left, so its left eye shows dark pupil where the plain one shows white.
    const Rgb plainLeftEyeOuter = At({-5.5f + (38 - 7 - 3.5f - 32) / 64.0f, -1.5f + (32 - 28) / 64.0f, 0});
    const Rgb mirroredLeftEyeOuter = At({-3.8f - (38 - 7 - 3.5f - 32) / 64.0f, -1.5f + (32 - 28) / 64.0f, 0});
    EXPECT_GT(plainLeftEyeOuter.r, 200);  // the white of the eye
    EXPECT_LT(mirroredLeftEyeOuter.r + mirroredLeftEyeOuter.g, 200);
    // Upside down: the feet (dark) are above the body.
    const Rgb feet = At({-2.2f + (24 - 32) / 64.0f, 1.2f + (54 - 32) / 64.0f, 0});
    EXPECT_LT(feet.r + feet.g + feet.b, 200);
}

}  // namespace
}  // namespace engine
