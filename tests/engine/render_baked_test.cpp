/*
 * Draws one sprite several times with the same placement and style, reads the pixels back and
 * compares the first picture with later ones. The fixture opens an offscreen window, borrows its
 * renderer and fixes the view; Frame() draws and reads one picture, and Differing() measures how
 * far two of them are apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/SpriteAtlas.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// The software renderer bakes a picture that holds still and copies the baked one after: what
// it draws from the cache must look like what SDL drew directly the first time.
class RenderBaked : public ::testing::Test {
protected:
    SpriteAtlas atlas;
    void SetUp() override {
        // Four quarters in four colours make a turn or a mirroring visible, which a plain square
        // would hide. At 16 pixels per unit the sprite is one world unit wide.
        atlas.LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
            { "name": "Quarters", "size": [16, 16], "pixelsPerUnit": 16, "shapes": [
                { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#FF0000" },
                { "type": "rect", "at": [8, 0], "size": [8, 8], "color": "#00FF00" },
                { "type": "rect", "at": [0, 8], "size": [8, 8], "color": "#0000FF" },
                { "type": "rect", "at": [8, 8], "size": [8, 8], "color": "#FFFF00" } ] } ] })")}});
        ASSERT_TRUE(window.OpenOffscreen(400, 200));
        renderer = window.renderer();
        // A half-height of 5 shows 10 units over 200 pixels, or 20 pixels a unit. The test scales
        // the sprite to 4 units, so it covers 80 pixels a side.
        renderer->SetView({{0, 0}, 5});
    }

    std::vector<std::uint8_t> Frame(const glm::mat4& model, const DrawStyle& style) {
        renderer->BeginFrame({0.5f, 0.5f, 0.5f, 1});
        renderer->DrawSpriteWorld(atlas.Find("Quarters"), model, style);
        renderer->EndFrame();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        // ASSERT_TRUE cannot be used in a function that returns a value; after a failed read the
        // test goes on with whatever the buffer holds.
        EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
        return rgba;
    }

    // Counts pixels in which red, green or blue differs by more than 8. The break keeps a pixel
    // from counting twice, and alpha is ignored. Buffers of different sizes are compared up to the
    // shorter one.
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                if (std::abs(a[i + c] - b[i + c]) > 8) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    Window window;
    Renderer* renderer = nullptr;
};

TEST_F(RenderBaked, CachedPicturesMatchDirectOnes) {
    struct Case {
        const char* name;
        float degrees;
        DrawStyle style;
    };
    const Case cases[] = {
        {"turned and tinted", 30.0f, {{0.6f, 1.0f, 0.6f, 0.8f}}},
        {"turned and mirrored", -25.0f, {{1, 1, 1, 1}, true, true}},
        {"upright, mirrored", 0.0f, {{1, 1, 1, 1}, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::mat4 model =
            glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, -0.2f, 0)),
                                   glm::radians(c.degrees), glm::vec3(0, 0, 1)),
                       glm::vec3(4.0f));
        // The first frame gives the direct picture, the second shows the renderer the same thing
        // again, and the third is taken as the cached one.
        const std::vector<std::uint8_t> first = Frame(model, c.style);
        Frame(model, c.style);
        const std::vector<std::uint8_t> cached = Frame(model, c.style);
        // The sprite covers 80x80 pixels; only a thin rim may sample differently.
        EXPECT_LT(Differing(first, cached), 80 * 4 * 2);
        EXPECT_EQ(Differing(cached, Frame(model, c.style)), 0);
    }
}

}  // namespace
}  // namespace engine
