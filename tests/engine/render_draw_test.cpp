/*
 * Draws into offscreen windows and checks the result pixel by pixel: sprite placement and tint,
 * nested clips, nine-slice borders, textures, letterboxing, and which of a world's sprites ends up
 * on top. The RenderDraw fixture opens a window and loads a few small sprites; its tests bracket
 * their draw calls with BeginFrame and EndFrame and read pixels back only afterwards. The viewport
 * tests lean mostly on static Renderer functions. The last tests go through World::Frame, so there
 * the RenderSystem does the drawing instead of the test.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "tests/support/DrawnWorld.h"

namespace engine {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
// Lets a failed EXPECT_EQ print both colours as (r,g,b); without it gtest falls back to dumping
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// GREY is the 0.5 clear colour handed to BeginFrame: 0.5 * 255 = 127.5, read back as 128. Finding
// GREY therefore means nothing was painted at that pixel.
constexpr Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, YELLOW{255, 255, 0}, GREY{128, 128, 128};

// A 400x200 offscreen picture (aspect 2: no bars), a camera at the origin showing 10 units of
// height (20 pixels per unit), and a one-unit sprite with four coloured quarters.
class RenderDraw : public ::testing::Test {
protected:
    SpriteAtlas atlas;
    void SetUp() override {
        // Shape coordinates run from the sprite's top-left with y down, so Quarters is red and
        // green on top, blue and yellow below. Track's borders use up all of its 8 pixels, while
        // Panel keeps a white 4x4 centre inside a blue frame. Loading needs no window, so it can
        // come first.
        atlas.LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
            { "name": "Quarters", "size": [16, 16], "pixelsPerUnit": 16, "shapes": [
                { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#FF0000" },
                { "type": "rect", "at": [8, 0], "size": [8, 8], "color": "#00FF00" },
                { "type": "rect", "at": [0, 8], "size": [8, 8], "color": "#0000FF" },
                { "type": "rect", "at": [8, 8], "size": [8, 8], "color": "#FFFF00" } ] },
            { "name": "Track", "size": [8, 8], "border": [4, 4, 4, 4], "shapes": [
                { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#00FF00" } ] },
            { "name": "Panel", "size": [12, 12], "border": [4, 4, 4, 4], "shapes": [
                { "type": "rect", "at": [0, 0], "size": [12, 12], "color": "#0000FF" },
                { "type": "rect", "at": [4, 4], "size": [4, 4], "color": "#FFFFFF" } ] } ] })")}});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with renderer
        // still null.
        ASSERT_TRUE(window.OpenOffscreen(400, 200));
        renderer = window.renderer();
        // The view takes half its height, 5 units, and the origin lands on pixel (200, 100).
        renderer->SetView({{0, 0}, 5});
    }

    // Copies the whole picture back on each call and picks out one pixel, dropping its alpha. The
    // check is an EXPECT because gtest's ASSERT macros return without a value, which a function
    // returning Rgb cannot do.
    Rgb At(int x, int y) {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    // Draws the sprite four units wide at the origin (80 pixels around (200, 100)).
    void DrawQuarters(const glm::mat4& extra, const DrawStyle& style) {
        renderer->BeginFrame({0.5f, 0.5f, 0.5f, 1});
        // glm::scale multiplies on the right, so the sprite grows first and extra acts on the
        // result: a translation in extra stays in world units and is not multiplied by four.
        renderer->DrawSpriteWorld(atlas.Find("Quarters"), glm::scale(extra, glm::vec3(4.0f)), style);
        renderer->EndFrame();
    }

    Window window;
    Renderer* renderer = nullptr;
};

TEST_F(RenderDraw, SpritesLandWhereTheTransformPutsThemRotatedMirroredAndTinted) {
    const glm::mat4 id(1.0f);
    struct Case {
        const char* name;
        glm::mat4 model;
        DrawStyle style;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    };
    DrawStyle plain;
    DrawStyle flipX;
    flipX.flipX = true;
    DrawStyle flipY;
    flipY.flipY = true;
    DrawStyle tint;
    // The tint multiplies each channel: red 255 * 0.5 becomes 128, yellow becomes (128, 255, 0),
    // and green and blue have no red to lose.
    tint.color = {0.5f, 1, 1, 1};
    DrawStyle flat;
    // flat replaces the sprite's own colours with the style's, so all quarters match: 0.2, 0.4 and
    // 0.6 times 255 give 51, 102 and 153.
    flat.flat = true;
    flat.color = {0.2f, 0.4f, 0.6f, 1};
    const Rgb flatRgb{51, 102, 153};
    // Colours are listed by screen corner, not by sprite corner. "rotated 90 and flipped" pins the
    // order of the two steps: flipping first gives green, red over yellow, blue, and turning that
    // counter-clockwise gives red, blue over green, yellow. Rotating first and mirroring
    // afterwards would give yellow, green over blue, red. The half turns about x and y also need a
    // sprite seen from behind to be drawn.
    const Case cases[] = {
        {"upright", id, plain, RED, GREEN, BLUE, YELLOW},
        {"flipX", id, flipX, GREEN, RED, YELLOW, BLUE},
        {"flipY", id, flipY, BLUE, YELLOW, RED, GREEN},
        {"mirrored by a negative x scale", glm::scale(id, {-1, 1, 1}), plain, GREEN, RED, YELLOW, BLUE},
        {"turned 180 about y", glm::mat4_cast(Transform::EulerToQuat({0, 180, 0})), plain, GREEN, RED, YELLOW,
         BLUE},
        {"upside down (180 about x)", glm::mat4_cast(Transform::EulerToQuat({180, 0, 0})), plain, BLUE,
         YELLOW, RED, GREEN},
        {"rotated 90 counter-clockwise", glm::mat4_cast(Transform::EulerToQuat({0, 0, 90})), plain, GREEN,
         YELLOW, RED, BLUE},
        {"rotated 90 and flipped", glm::mat4_cast(Transform::EulerToQuat({0, 0, 90})), flipX, RED, BLUE,
         GREEN, YELLOW},
        {"tinted", id, tint, {128, 0, 0}, GREEN, {0, 0, 255}, {128, 255, 0}},
        {"flat colour", id, flat, flatRgb, flatRgb, flatRgb, flatRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawQuarters(c.model, c.style);
        // The sprite covers x 160 to 240 and y 60 to 140, so these points are the centres of its
        // 40-pixel quarters, well away from filtered edges.
        EXPECT_EQ(At(180, 80), c.topLeft);
        EXPECT_EQ(At(220, 80), c.topRight);
        EXPECT_EQ(At(180, 120), c.bottomLeft);
        EXPECT_EQ(At(220, 120), c.bottomRight);
        EXPECT_EQ(At(100, 100), GREY);  // background outside the sprite
    }
}

TEST_F(RenderDraw, ATranslatedSpriteMovesByPixelsPerUnit) {
    // World y points up while pixel rows count down. Red's centre moves from (180, 80) to (280,
    // 40) and yellow's from (220, 120) to (320, 80); the sprite now starts at x 260, so red's old
    // place shows background.
    DrawQuarters(glm::translate(glm::mat4(1.0f), {5, 2, 0}), {});
    // Moved 100 pixels right and 40 up.
    EXPECT_EQ(At(280, 40), RED);
    EXPECT_EQ(At(320, 80), YELLOW);
    EXPECT_EQ(At(180, 80), GREY);
}

TEST_F(RenderDraw, ClipsIntersectAndPopBack) {
    renderer->BeginFrame({0.5f, 0.5f, 0.5f, 1});
    renderer->PushClip({0, 0, 200, 200});
    renderer->PushClip({190, 0, 100, 200});  // intersected: x 190..200
    EXPECT_EQ(renderer->CurrentClip(), (RectI{190, 0, 10, 200}));
    renderer->FillRect({0, 0, 400, 200}, {1, 0, 0, 1});
    renderer->PopClip();
    // Popping has to restore the outer clip, not end clipping: this strip spans the full width but
    // must stop at x 200.
    renderer->FillRect({0, 0, 400, 10}, {0, 0, 1, 1});
    renderer->PopClip();
    renderer->EndFrame();
    EXPECT_EQ(At(195, 100), RED);
    // This point is inside the outer clip only and (250, 100) inside the inner rectangle only.
    // Both staying grey shows an intersection, not one rectangle replacing the other.
    EXPECT_EQ(At(180, 100), GREY);
    EXPECT_EQ(At(250, 100), GREY);
    EXPECT_EQ(At(100, 5), BLUE);
    EXPECT_EQ(At(300, 5), GREY);
}

TEST_F(RenderDraw, NineSliceKeepsCornersAndStretchesTheCentre) {
    renderer->BeginFrame({0.5f, 0.5f, 0.5f, 1});
    renderer->DrawSpriteSliced(atlas.Find("Panel"), glm::mat3(1.0f), {100, 50, 200, 100}, {}, 2.0f);
    renderer->EndFrame();
    EXPECT_EQ(At(103, 53), BLUE);                   // corner, 8 pixels wide at border scale 2
    EXPECT_EQ(At(200, 100), (Rgb{255, 255, 255}));  // the centre stretches
    EXPECT_EQ(At(104, 100), BLUE);                  // left edge stays 8 pixels thick
    EXPECT_EQ(At(296, 146), BLUE);

    // Borders that fill the whole sprite: the stretched middle repeats the seam, leaving no gap.
    renderer->BeginFrame({0.5f, 0.5f, 0.5f, 1});
    // With 4 + 4 border pixels in a width of 8, the middle has no source pixels, yet 192 by 92
    // target pixels remain to be covered between the borders.
    renderer->DrawSpriteSliced(atlas.Find("Track"), glm::mat3(1.0f), {100, 50, 200, 100}, {}, 1.0f);
    renderer->EndFrame();
    EXPECT_EQ(At(200, 100), GREEN) << "centre";
    EXPECT_EQ(At(200, 52), GREEN) << "top middle";
    EXPECT_EQ(At(102, 100), GREEN) << "left middle";
}

TEST_F(RenderDraw, TexturesFromSurfacesDrawWithTheirTint) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
    Texture texture = renderer->CreateTexture(surface);
    // The surface is gone before the texture is drawn, so the texture must not depend on its
    // memory.
    SDL_FreeSurface(surface);
    ASSERT_TRUE(texture.valid());
    EXPECT_EQ(texture.width(), 10);
    DrawStyle style;
    style.color = {0, 1, 0, 1};
    renderer->BeginFrame({0.5f, 0.5f, 0.5f, 1});
    renderer->DrawTexture(texture, glm::mat3(1.0f), {20, 20, 40, 40}, style);
    renderer->EndFrame();
    EXPECT_EQ(At(40, 40), GREEN);
    EXPECT_EQ(At(70, 40), GREY);
}

// A window too narrow or too wide is cut to the nearer limit and the picture centred. For 1024x768
// the height is 1024 * 9 / 16 = 576 and each bar (768 - 576) / 2 = 96. For 3440x1080 the width is
// 1080 * 21 / 9 = 2520 and each bar 460. An odd remainder rounds down: 437.5 becomes 437 for
// 720x1280.
TEST(RenderViewport, LetterboxKeepsTheAspectBetween16By9And21By9) {
    struct Case {
        int w, h;
        RectI expected;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},    // 16:9
        {2520, 1080, {0, 0, 2520, 1080}},  // 21:9
        {1920, 1080, {0, 0, 1920, 1080}},
        {2000, 1000, {0, 0, 2000, 1000}},    // 2:1 lies between
        {1024, 768, {0, 96, 1024, 576}},     // 4:3: bars above and below
        {720, 1280, {0, 437, 720, 405}},     // portrait
        {3440, 1080, {460, 0, 2520, 1080}},  // wider than 21:9: bars at the sides
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(Renderer::LetterboxViewport(c.w, c.h), c.expected);
    }
}

TEST(RenderViewport, BarsStayBlackAroundTheBackground) {
    Window window;
    ASSERT_TRUE(window.OpenOffscreen(400, 400));
    // A square window forces bars: the picture gets 400 * 9 / 16 = 225 rows, from 87 to 311, and
    // the clear colour must stay within them.
    window.renderer()->BeginFrame({0.5f, 0.5f, 0.5f, 1});
    window.renderer()->EndFrame();
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window.renderer()->ReadPixels(rgba, w, h));
    auto red = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(red(200, 10), 0);
    EXPECT_EQ(red(200, 390), 0);
    EXPECT_EQ(red(200, 200), 128);
    EXPECT_EQ(window.renderer()->Viewport(), (RectI{0, 87, 400, 225}));
}

TEST(RenderViewport, WorldAndScreenTransformsInvertEachOther) {
    const CameraView view{{10.5f, 4}, 14};
    const RectI viewport = Renderer::LetterboxViewport(1280, 720);
    // The wide view: 28 units tall, so y 18 is the top edge and x 10.5 the centre.
    EXPECT_EQ(Renderer::WorldToScreen(view, viewport, {10.5f, 4, 0}), glm::vec2(640, 360));
    EXPECT_EQ(Renderer::WorldToScreen(view, viewport, {10.5f, 18, 0}), glm::vec2(640, 0));
    // 28 units over 720 pixels is about 25.7 pixels per unit, so half the width reaches 24.9 units
    // and the left edge is near 10.5 - 24.9 = -14.4. That figure is rounded, hence the half-pixel
    // tolerance on x.
    const glm::vec2 left = Renderer::WorldToScreen(view, viewport, {-14.4f, -10, 0});
    EXPECT_NEAR(left.x, 0, 0.5f);
    EXPECT_NEAR(left.y, 720, 1e-3f);
    for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(-13, 17, 0), glm::vec3(34, -9, 0)}) {
        const glm::vec3 back =
            Renderer::ScreenToWorld(view, viewport, Renderer::WorldToScreen(view, viewport, p));
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
    }
    // Through a letterboxed viewport the picture keeps its scale: 28 units fill the viewport height.
    const RectI boxed = Renderer::LetterboxViewport(1024, 768);
    EXPECT_NEAR(Renderer::WorldToScreen(view, boxed, {10.5f, 18, 0}).y, 96, 1e-3f);
}

TEST(RenderWorld, SpriteRenderersDrawBySortingLayerThenOrderThenCreation) {
    testing_support::DrawnWorld stage;
    ASSERT_TRUE(stage.opened);
    World& world = stage.world;

    auto make = [&](const char* name, Color color, int layer, int order, float x) {
        GameObject* o = world.CreateGameObject(name);
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->sprite = world.sprites().Find("White");
        sr->color = color;
        sr->sortingLayer.value = layer;
        sr->sortingOrder = order;
        o->transform()->SetPosition({x, 0, 0});
        return sr;
    };
    // Overlapping pairs: (a) higher layer wins over higher order, (b) order within a layer,
    // (c) creation breaks ties.
    make("a-front", {1, 0, 0, 1}, SortingLayer::NameToValue("Player"), -5, -6);
    make("a-back", {0, 0, 1, 1}, SortingLayer::NameToValue("Ground"), 50, -6);
    make("b-front", {0, 1, 0, 1}, 1, 3, 0);
    make("b-back", {0, 0, 1, 1}, 1, 2, 0);
    make("c-first", {0, 0, 1, 1}, 1, 0, 6);
    make("c-second", {1, 1, 0, 1}, 1, 0, 6);
    world.Frame(1.0 / 60);
    const std::vector<std::uint8_t> rgba = stage.Pixels();
    ASSERT_FALSE(rgba.empty());
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * stage.WIDTH + x) * 4;
        return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    EXPECT_EQ(at(80, 100), RED);
    EXPECT_EQ(at(200, 100), GREEN);
    EXPECT_EQ(at(320, 100), YELLOW);
    // Covered sprites count as drawn too; nothing is skipped for being hidden.
    EXPECT_EQ(stage.render->drawnLastFrame(), 6);
    EXPECT_EQ(RenderSystem::FrameRenderer(world), nullptr);  // the frame closed at its end
}

TEST(RenderWorld, HeadlessWithoutDrawingPaintsNothing) {
    Window window;
    // Declared after the window so that it is destroyed first, since its RenderSystem was given
    // the window's renderer.
    World world;
    ASSERT_TRUE(window.OpenOffscreen(64, 36));
    auto& render =
        *static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>(window.renderer())));
    render.SetDrawing(false);
    world.CreateGameObject("cam")->AddComponent<Camera>()->backgroundColor = {1, 0, 0, 1};
    world.Frame(1.0 / 60);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window.renderer()->ReadPixels(rgba, w, h));
    // The centre pixel. 64x36 is exactly 16:9, so a black bar cannot be the reason for the zero.
    EXPECT_EQ(rgba[(18 * 64 + 32) * 4], 0);  // never cleared to the camera's red
    // The same world with drawing on turns red, which shows that the earlier zero came from the
    // switch and not from a badly set up camera.
    render.SetDrawing(true);
    world.Frame(1.0 / 60);
    ASSERT_TRUE(window.renderer()->ReadPixels(rgba, w, h));
    EXPECT_EQ(rgba[(18 * 64 + 32) * 4], 255);
}

}  // namespace
}  // namespace engine
