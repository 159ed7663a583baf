/*
 * Checks the game's own sprites and animation controllers instead of made-up ones. The sprites are
 * baked once for the whole suite into a shared atlas, which the tests then search by name and
 * sample pixel by pixel. The last test loads each controller file against the same services, so
 * its sprite names are looked up in that atlas. Errors are counted through the static log, which
 * is why the count from baking is saved before a later test clears it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/SpriteAtlas.h"
#include "tests/support/LogLines.h"

namespace engine {
namespace {

// Counts from the first line of the log, so the result covers what was logged since the last
// Log::Clear().
std::size_t ErrorCount() {
    return testing_support::ErrorsSince(0).size();
}

struct Rgba {
    int r, g, b, a;
};

// Samples a sprite by fractions of its size: 0 is the first column or row and 1 the last, hence
// the "- 1". In a sprite 16 wide, u = 1 gives column 15 and u = 0.5 column 7. An unknown name
// gives all zeros, which reads as a transparent pixel.
Rgba Pixel(SpriteAtlas& atlas, std::string_view sprite, float u, float v) {
    const SpriteInfo* info = atlas.Info(atlas.Find(sprite));
    if (!info) return {0, 0, 0, 0};
    const int x = info->x + static_cast<int>(u * (info->width - 1));
    const int y = info->y + static_cast<int>(v * (info->height - 1));
    // Pixels lie row by row over the whole atlas, one 32-bit value each with alpha in the top
    // byte, then red, green and blue: 0xFF102030 is r 16, g 32, b 48, a 255. The row is widened
    // before it is multiplied, so the index is not computed in int.
    const std::uint32_t p = atlas.pixels()[static_cast<std::size_t>(y) * atlas.width() + x];
    return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF),
            static_cast<int>(p >> 24)};
}

class RenderAssets : public ::testing::Test {
protected:
    // The game's own assets, baked once for the suite.
    static void SetUpTestSuite() {
        // Runs once, before the first test. The log is cleared before baking and counted right
        // after it, because EveryControllerLoadsCleanly clears the log again.
        services = std::make_unique<Services>();
        Log::Clear();
        services->Get<SpriteAtlas>().EnsureLoaded();
        bakeErrors = ErrorCount();
    }
    // Frees the services while the program is still running normally, not during static
    // destruction.
    static void TearDownTestSuite() { services.reset(); }
    static Rgba Pixel(std::string_view sprite, float u, float v) {
        // The qualifier is needed: inside the class, plain Pixel finds this member and hides the
        // free function.
        return engine::Pixel(services->Get<SpriteAtlas>(), sprite, u, v);
    }
    static inline std::unique_ptr<Services> services;
    static inline std::size_t bakeErrors = 0;
};

TEST_F(RenderAssets, EveryRecipeBakesCleanlyWithTheSpritesTheGameNames) {
    EXPECT_EQ(bakeErrors, 0u);
    for (const char* name : {"PlayerIdle0",
                             "PlayerIdle1",
                             "PlayerRun0",
                             "PlayerRun3",
                             "PlayerJump",
                             "PlayerFall",
                             "PlayerPull",
                             "PlayerSit",
                             "PlayerAttack",
                             "PlayerDead",
                             "PlayerIdle0_Red",
                             "PlayerSit_WhiteVision",
                             "TileGround",
                             "TileGroundTop",
                             "TileWall",
                             "TileIce",
                             "TileCracked",
                             "TilePlatform",
                             "Spike",
                             "SpikeSingle",
                             "Saw",
                             "Enemy0",
                             "Enemy1",
                             "Bullet",
                             "CheckpointFlag",
                             "CheckpointFlagActive",
                             "FinishFlag",
                             "FinishDoor",
                             "Portal",
                             "Spring",
                             "Crate",
                             "Fan",
                             "Cherry",
                             "CoinGold",
                             "Heart",
                             "HeartEmpty",
                             "UIPanel",
                             "UIButton",
                             "UIRoundButton",
                             "SliderTrack",
                             "SliderHandle",
                             "IconArrowLeft",
                             "IconArrowRight",
                             "IconJump",
                             "IconDash",
                             "IconPause",
                             "IconPlay",
                             "IconClose",
                             "IconSettings",
                             "Cloud",
                             "BackgroundGradient",
                             "Particle"}) {
        // Not fatal, so one run lists all the missing names.
        EXPECT_TRUE(services->Get<SpriteAtlas>().Find(name)) << name;
    }
}

// Colours are checked as ranges, not exact values, so the art can be adjusted as long as its
// meaning stays readable.
TEST_F(RenderAssets, ColoursSayWhatThingsAre) {
    // Danger is red-orange with a dark outline.
    const Rgba spike = Pixel("Spike", 0.25f, 0.75f);
    EXPECT_GT(spike.r, 200);
    EXPECT_LT(spike.g, 150);
    EXPECT_LT(spike.b, 100);
    const Rgba sawEdge = Pixel("Saw", 0.5f, 0.03f);
    // The three channels add up to at most 765, so a sum below 200 means a dark pixel whatever its
    // hue. The sample sits 3% down from the top, at the rim.
    EXPECT_LT(sawEdge.r + sawEdge.g + sawEdge.b, 200);
    // Safe ground is a calm blue-grey; ice is light and cold; coins gold.
    const Rgba ground = Pixel("TileGround", 0.5f, 0.5f);
    EXPECT_GT(ground.b, ground.r);
    EXPECT_LT(std::abs(ground.r - ground.g), 40);
    const Rgba ice = Pixel("TileIce", 0.8f, 0.7f);
    EXPECT_GT(ice.b, 200);
    EXPECT_GT(ice.g, 180);
    const Rgba coin = Pixel("CoinGold", 0.5f, 0.15f);
    EXPECT_GT(coin.r, 220);
    EXPECT_GT(coin.g, 150);
    EXPECT_LT(coin.b, 120);
    // Ground tiles fill their cell edge to edge, so a tile map has no gaps.
    EXPECT_EQ(Pixel("TileGround", 0, 0).a, 255);
    EXPECT_EQ(Pixel("TileGround", 1, 1).a, 255);
    // UI art is white so an image colour tints it.
    const Rgba panel = Pixel("UIPanel", 0.5f, 0.5f);
    // 3 * 255 is the largest possible sum, reached just when all three channels are full.
    EXPECT_EQ(panel.r + panel.g + panel.b, 3 * 255);
    // A hill ends inside its own picture: hills overlapping side by side show no straight cut.
    for (float v = 0; v <= 1.0f; v += 0.05f) {
        EXPECT_EQ(Pixel("Hill", 0, v).a, 0) << v;
        EXPECT_EQ(Pixel("Hill", 1, v).a, 0) << v;
    }
    // This also shows that Hill exists, since an unknown sprite would read as transparent and pass
    // the edge checks above.
    EXPECT_EQ(Pixel("Hill", 0.5f, 1).a, 255) << "its foot fills the bottom edge";
}

TEST_F(RenderAssets, EveryControllerLoadsCleanly) {
    const std::filesystem::path root = services->assets().Resolve("Animations");
    std::size_t loaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        // Load() takes the path without its extension, so Characters/Red.json below the root
        // becomes "Animations/Characters/Red".
        const std::string relative =
            std::filesystem::relative(entry.path(), root).replace_extension().string();
        // Cleared for each file, so that an error is blamed on the controller that caused it.
        Log::Clear();
        EXPECT_NE(services->Get<AnimatorControllers>().Load("Animations/" + relative), nullptr) << relative;
        EXPECT_EQ(ErrorCount(), 0u) << relative;
        ++loaded;
    }
    // Without this a folder with no controllers in it would pass, as the loop would have nothing
    // to check.
    EXPECT_GE(loaded, 20u);
    const AnimatorControllerRef player = services->Get<AnimatorControllers>().Load("Animations/Player");
    ASSERT_NE(player, nullptr);
    for (const char* trigger : {"idle", "run", "jump", "pull", "sit", "attack"}) {
        // FindParameter gives an index, so 0 is a valid answer and a negative one means not found.
        EXPECT_GE(player->FindParameter(trigger), 0) << trigger;
    }
    // A character's controller is the player's with its own colours.
    const AnimatorControllerRef red = services->Get<AnimatorControllers>().Load("Animations/Characters/Red");
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(red->states.size(), player->states.size());
    // The first key of the first clip stands for the rest: the same sprite name with "_Red" added.
    EXPECT_EQ(red->clips[0].curves[0].keys[0].sprite.name(),
              player->clips[0].curves[0].keys[0].sprite.name() + "_Red");
}

}  // namespace
}  // namespace engine
