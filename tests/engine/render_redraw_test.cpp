// A renderer that redraws only changes must show, frame after frame, exactly what one that
// paints every frame shows; and leave unpainted the frames that change nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/support/DrawnWorld.h"
#include "tests/support/PixelDifference.h"

namespace engine {
namespace {

constexpr double FRAME = 1.0 / 60;

// The given colour is spliced into the JSON as the middle of Panel. With a border of 4 on a 12 by
// 12 sprite, that middle is the 4 by 4 square from (4, 4), so two documents can differ in those
// pixels alone while names, sizes and borders stay equal.
nlohmann::json Sprites(const char* centre) {
    return nlohmann::json::parse(std::string(R"({ "sprites": [
        { "name": "Quarters", "size": [16, 16], "pixelsPerUnit": 16, "shapes": [
            { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#FF0000" },
            { "type": "rect", "at": [8, 0], "size": [8, 8], "color": "#00FF00" },
            { "type": "rect", "at": [0, 8], "size": [8, 8], "color": "#0000FF" },
            { "type": "rect", "at": [8, 8], "size": [8, 8], "color": "#FFFF00" } ] },
        { "name": "Panel", "size": [12, 12], "border": [4, 4, 4, 4], "shapes": [
            { "type": "rect", "at": [0, 0], "size": [12, 12], "color": "#0000FF" },
            { "type": "rect", "at": [4, 4], "size": [4, 4], "color": ")") +
                                 centre + R"(" } ] } ] })");
}

// The caller owns the surface that is returned; Textures() takes it over and frees it.
SDL_Surface* SolidSurface(Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    return s;
}

// Seven texels across, so a copy scaled from it shows which texel each pixel took.
SDL_Surface* StripedSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 7, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int x = 0; x < 7; ++x) {
        const SDL_Rect column{x, 0, 1, 7};
        // Red rises by 36 per column, from 0 to 6 * 36 = 216, so each column has its own colour
        // and the value still fits a byte.
        SDL_FillRect(s, &column, SDL_MapRGBA(s->format, static_cast<Uint8>(x * 36), 0, 255, 255));
    }
    return s;
}

// Every call and argument that decides pixels, each changed alone between two frames.
struct Scene {
    // The atlas and the texture are borrowed. The fixture owns both and must keep them at the same
    // address while the scene points at them.
    SpriteAtlas* atlas = nullptr;
    const Texture* texture = nullptr;
    Color background{0.5f, 0.5f, 0.5f, 1};
    // It starts equal to the top colour, so the background is flat until a test changes one of the
    // two.
    Color backgroundBottom{0.5f, 0.5f, 0.5f, 1};
    glm::mat3 spriteAt{1.0f};
    RectF spriteLocal{100, 50, 80, 80};
    DrawStyle spriteStyle;
    const char* spriteName = "Quarters";
    RectF panelLocal{220, 40, 120, 60};
    float borderScale = 2;
    DrawStyle panelStyle;
    Color fill{1, 1, 1, 0.5f};
    RectF fillRect{10, 150, 60, 30};
    glm::mat3 quadAt{1.0f};
    Color quadColor{0, 0, 0, 1};
    RectF textureSource{0, 0, 8, 8};
    // It starts as the whole 400 by 200 picture, so it cuts nothing off until a test narrows it.
    RectI clip{0, 0, 400, 200};

    // The order of the calls decides what lies on top: the fill comes after both sprites, and the
    // texture comes after the fill and the quad. The clip is pushed and popped within the frame,
    // so none is left over for the next one.
    void Draw(Renderer& r) const {
        r.BeginFrame(background, backgroundBottom);
        r.PushClip(clip);
        r.DrawSprite(atlas->Find(spriteName), spriteAt, spriteLocal, spriteStyle);
        r.DrawSpriteSliced(atlas->Find("Panel"), glm::mat3(1.0f), panelLocal, panelStyle, borderScale);
        r.FillRect(fillRect, fill);
        r.FillQuad(quadAt, {300, 150, 40, 40}, quadColor);
        r.DrawTexture(*texture, glm::mat3(1.0f), {20, 20, 40, 40}, DrawStyle{}, &textureSource);
        r.PopClip();
        r.EndFrame();
    }
};

class RenderRedraw : public ::testing::Test {
protected:
    // Each renderer gets its own textures, since an SDL texture can be drawn only by the renderer
    // that created it. The scene starts with the striped texture of the renderer that redraws
    // changes; Frame() swaps in the other copy when it needs it.
    void SetUp() override {
        atlas.LoadDocuments({{"Sprites/Test.json", Sprites("#FFFFFF")}});
        ASSERT_TRUE(always.OpenOffscreen(400, 200));
        ASSERT_TRUE(changes.OpenOffscreen(400, 200));
        // Both paint pictures the same way; one paints every frame whole.
        always.renderer()->SetRedrawOnlyChanges(true);
        changes.renderer()->SetRedrawOnlyChanges(true);
        red = Textures(StripedSurface());
        green = Textures(SolidSurface(0, 255, 0));
        scene.atlas = &atlas;
        scene.texture = &red.second;
    }

    // The same picture made by each renderer.
    std::pair<Texture, Texture> Textures(SDL_Surface* surface) {
        // The first of the pair belongs to the renderer that paints every frame and the second to
        // the one that redraws changes. Frame() relies on that order. The surface is freed once
        // both copies are made, so the caller must not use it afterwards.
        std::pair<Texture, Texture> made{always.renderer()->CreateTexture(surface),
                                         changes.renderer()->CreateTexture(surface)};
        SDL_FreeSurface(surface);
        return made;
    }

    // Draws the scene on both; true when the one redrawing changes painted it.
    bool Frame() {
        const Texture* asked = scene.texture;
        // Finds the twin of the asked texture for the other renderer: red.second gives red.first,
        // and anything else gives green.first. A test must therefore point scene.texture at one of
        // the two second members before calling Frame().
        scene.texture = asked == &red.second ? &red.first : &green.first;
        // Without this the reference renderer would also skip what it thinks unchanged, and the
        // comparison would no longer be against a picture painted whole.
        always.renderer()->Invalidate();
        scene.Draw(*always.renderer());
        // The test's own choice is put back before the second draw, because changes needs its own
        // copy of the texture and later frames start from this pointer.
        scene.texture = asked;
        const auto before = changes.renderer()->framesPainted();
        scene.Draw(*changes.renderer());
        return changes.renderer()->framesPainted() > before;
    }

    // How the picture of the renderer that redraws changes differs from the one painted whole.
    std::string Difference() const {
        // The tests take an empty string to mean that the pictures are equal. 400 is the width of
        // both windows, needed to turn a position in the flat pixel array into a row and a column.
        return testing_support::PixelDifference(Pixels(changes), Pixels(always), 400);
    }

    // A failed read is reported with EXPECT_TRUE, since ASSERT_TRUE can be used only in functions
    // that return void.
    std::vector<std::uint8_t> Pixels(const Window& w) const {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(w.renderer()->ReadPixels(rgba, width, height));
        return rgba;
    }

    SpriteAtlas atlas;
    Window always, changes;
    // Declared after the windows, so these textures are destroyed before the windows whose
    // renderers made them.
    std::pair<Texture, Texture> red, green;
    Scene scene;
};

// The changes pile up: each case is applied to the scene the earlier ones left, so a new case must
// differ from that state and not just from the defaults. After each one a frame must be painted
// and match the reference. The same scene drawn again must then be skipped and leave the pixels as
// they were.
TEST_F(RenderRedraw, EachChangeIsPaintedAndAnUnchangedFrameIsNot) {
    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    // Turning the sprite replaces the whole matrix, including the earlier move. It maps (x, y) to
    // (260 - y, x), so the box spanning 100 to 180 across and 50 to 130 down lands at 130 to 210
    // across and 100 to 180 down. Turning the quad takes its corner (300, 150) to (150, 300),
    // below the 200 pixel high picture, so that frame has to restore what lay under the quad.
    const Change cases[] = {
        {"background",
         [](Scene& s) {
             s.background = {0, 0, 1, 1};
         }},
        {"background gradient",
         [](Scene& s) {
             s.backgroundBottom = {1, 0, 0, 1};
         }},
        {"sprite moved", [](Scene& s) { s.spriteAt[2].x = 30; }},
        {"sprite turned", [](Scene& s) { s.spriteAt = glm::mat3(0, 1, 0, -1, 0, 0, 260, 0, 1); }},
        {"sprite resized", [](Scene& s) { s.spriteLocal.w = 60; }},
        {"another sprite", [](Scene& s) { s.spriteName = "Panel"; }},
        {"tint",
         [](Scene& s) {
             s.spriteStyle.color = {1, 1, 1, 0.5f};
         }},
        {"mirrored", [](Scene& s) { s.spriteStyle.flipX = true; }},
        {"upside down", [](Scene& s) { s.spriteStyle.flipY = true; }},
        {"silhouette", [](Scene& s) { s.panelStyle.flat = true; }},
        {"border scale", [](Scene& s) { s.borderScale = 4; }},
        {"sliced box", [](Scene& s) { s.panelLocal.h = 100; }},
        {"fill colour",
         [](Scene& s) {
             s.fill = {1, 0, 0, 1};
         }},
        {"fill rectangle", [](Scene& s) { s.fillRect.x = 20; }},
        // Repainting only around the fill cuts the scaled texture it now covers a part of.
        {"fill over the texture",
         [](Scene& s) {
             s.fillRect = {33, 27, 9, 6};
         }},
        {"fill over the sprite",
         [](Scene& s) {
             s.fillRect = {117, 61, 9, 6};
         }},
        {"quad colour",
         [](Scene& s) {
             s.quadColor = {0, 1, 1, 1};
         }},
        {"quad turned", [](Scene& s) { s.quadAt = glm::mat3(0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 0, 0, 1); }},
        {"texture part",
         [](Scene& s) {
             s.textureSource = {0, 0, 4, 8};
         }},
        {"clip",
         [](Scene& s) {
             s.clip = {0, 0, 200, 100};
         }},
    };
    // Nothing has been shown yet, so the first frame has to be painted. It gives the cases a
    // picture to differ from.
    ASSERT_TRUE(Frame());
    for (const Change& c : cases) {
        c.apply(scene);
        EXPECT_TRUE(Frame()) << c.what;
        EXPECT_EQ(Difference(), "") << c.what;
        // Kept from before the repeated frame, to prove that skipping it leaves the shown picture
        // alone.
        const std::vector<std::uint8_t> painted = Pixels(changes);
        EXPECT_FALSE(Frame()) << c.what << " again";
        EXPECT_EQ(Pixels(changes), painted) << "the unpainted frame still shows " << c.what;
    }
    // The second call runs only if the first returned true, and it must then return false: taking
    // the new picture uses it up, however many frames were painted before.
    EXPECT_FALSE(changes.renderer()->TakeNewPicture() && changes.renderer()->TakeNewPicture())
        << "a painted frame is one new picture";
}

TEST_F(RenderRedraw, NewPicturesUnderTheSameNamesArePainted) {
    ASSERT_TRUE(Frame());
    scene.texture = &green.second;
    EXPECT_TRUE(Frame()) << "another texture";
    EXPECT_EQ(Difference(), "");

    // A texture made where a freed one lived is still another picture.
    green = Textures(SolidSurface(0, 0, 255));
    // The scene still points at green.second, whose address has not changed although it now holds
    // a blue texture. Comparing that pointer alone would miss the change.
    EXPECT_TRUE(Frame()) << "a texture remade";
    EXPECT_EQ(Difference(), "");

    // The path, sprite names and sizes stay the same; only the middle of Panel goes from white to
    // magenta.
    atlas.LoadDocuments({{"Sprites/Test.json", Sprites("#FF00FF")}});
    EXPECT_TRUE(Frame()) << "the atlas reloaded with other pixels";
    EXPECT_EQ(Difference(), "");

    // Another atlas in the place of a freed one, loaded as often, sprites named alike.
    atlas.~SpriteAtlas();
    // Building the new atlas in the same storage keeps scene.atlas valid and leaves a live object
    // for the fixture to destroy at the end.
    new (&atlas) SpriteAtlas();
    atlas.LoadDocuments({{"Sprites/Test.json", Sprites("#FFFFFF")}});
    // The first atlas was also loaded twice, once in SetUp() and once above, so neither its
    // address nor its number of loads tells the two apart.
    atlas.LoadDocuments({{"Sprites/Test.json", Sprites("#00FFFF")}});
    EXPECT_TRUE(Frame()) << "an atlas made anew";
    EXPECT_EQ(Difference(), "");
}

// The scene never changes here, so each painted frame comes from the invalidation or from the
// heartbeat. The frame after each of them must be skipped again, which shows that one request
// leads to one painting.
TEST_F(RenderRedraw, AnInvalidatedOrLongUnpaintedPictureIsPaintedAgain) {
    Renderer& r = *changes.renderer();
    ASSERT_TRUE(Frame());
    r.Invalidate();
    EXPECT_TRUE(Frame()) << "invalidated";
    EXPECT_FALSE(Frame());

    r.SetHeartbeat(0.05);
    EXPECT_FALSE(Frame()) << "within the heartbeat";
    // 60 ms is longer than the heartbeat of 0.05 s. The check before it needs the last painting to
    // be less than 50 ms old.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(Frame()) << "the heartbeat is due";
    EXPECT_FALSE(Frame());
}

// A small world drawn as the game draws it: a sprite, a flip-book animator, still particles, a
// UI label and a button over them.
class RenderRedrawWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stage.opened);
        World& world = stage.world;
        world.sprites().LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
            { "name": "White", "size": [16, 16], "pixelsPerUnit": 16, "shapes": [
                { "type": "rect", "at": [0, 0], "size": [16, 16], "color": "#FFFFFF" } ] },
            { "name": "Blue", "size": [16, 16], "pixelsPerUnit": 16, "shapes": [
                { "type": "rect", "at": [0, 0], "size": [16, 16], "color": "#0000FF" } ] } ] })")}});
        renderer().SetRedrawOnlyChanges(true);
        // The world takes ownership of the UI system; this pointer is only borrowed, to send
        // navigation events later.
        ui = static_cast<UISystem*>(world.AddSubsystem(std::make_unique<UISystem>()));

        hero = world.CreateGameObject("Hero");
        heroSprite = hero->AddComponent<SpriteRenderer>();
        heroSprite->SetSprite("White");

        GameObject* flipBook = world.CreateGameObject("FlipBook");
        flipBook->transform()->SetPosition({-3, 0, 0});
        flipBook->AddComponent<SpriteRenderer>()->SetSprite("White");
        flipBook->SetActive(false);  // the animator binds its controller as it wakes
        animator = flipBook->AddComponent<Animator>();
        // Still has no clip, so nothing moves until blink is set. Blink then shows a single frame
        // at 10 per second without looping, which is over after 0.1 s, or about 6 world frames,
        // well within the 30 the test allows for settling.
        animator->controller = AnimatorController::Parse(nlohmann::json::parse(R"({ "defaultState": "Still",
            "parameters": [ { "name": "blink", "type": "bool" } ],
            "states": [ { "name": "Still" }, { "name": "Blink", "clip": "Blink" } ],
            "transitions": [ { "from": "Still", "to": "Blink",
                               "conditions": [ { "bool": "blink", "value": true } ] } ],
            "clips": { "Blink": { "frames": ["Blue"], "fps": 10, "loop": false } } })"),
                                                         "Animations/Test.json", &world.services());
        ASSERT_NE(animator->controller, nullptr);
        flipBook->SetActive(true);

        GameObject* fx = world.CreateGameObject("Sparks");
        fx->transform()->SetPosition({3, 0, 0});
        fx->SetActive(false);  // configured before it wakes
        sparks = fx->AddComponent<ParticleSystem>();
        sparks->sprite = world.sprites().Find("White");
        sparks->playOnAwake = false;
        // The test runs 31 frames and then 61 for each of its nine changes, 580 in all or under 10
        // s, so no particle reaches the end of its 100 s life. With no speed and one colour
        // throughout, emitted particles give the renderer nothing new to paint.
        sparks->startLifetime = {100, 100};
        sparks->startSpeed = {0, 0};
        sparks->endColor = sparks->startColor;
        sparks->radius = 2;
        fx->SetActive(true);

        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        label = Box(canvas, "Label", {0, 0.8f}, {0.5f, 1})->gameObject()->AddComponent<Text>();
        label->text = "Coins: 100";
        label->fontSize = 60;
        RectTransform* play = Box(canvas, "Play", {0.6f, 0}, {0.9f, 0.3f});
        play->gameObject()->AddComponent<Image>()->color = {0, 0.6f, 0, 1};
        play->gameObject()->AddComponent<Button>();
    }

    // Makes a child of the parent that is placed by its anchors alone: with sizeDelta at zero,
    // (0.6, 0) to (0.9, 0.3) spans 30% of the parent each way. The caller adds the visible
    // component to the object.
    RectTransform* Box(GameObject* parent, const char* name, glm::vec2 min, glm::vec2 max) {
        GameObject* o = stage.world.CreateGameObject(name, parent->transform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->SetAnchors(min, max);
        rect->sizeDelta = {0, 0};
        return rect;
    }

    Renderer& renderer() { return *stage.window.renderer(); }

    // Runs the given number of world frames and returns how many of them were painted. The
    // renderer's counter keeps growing, so the count from before is subtracted.
    int PaintedFrames(int frames) {
        const auto before = renderer().framesPainted();
        for (int i = 0; i < frames; ++i) stage.world.Frame(FRAME);
        return static_cast<int>(renderer().framesPainted() - before);
    }

    // It holds the world that owns the objects below, so those pointers are valid only as long as
    // it lives.
    testing_support::DrawnWorld stage;
    UISystem* ui = nullptr;
    GameObject* hero = nullptr;
    SpriteRenderer* heroSprite = nullptr;
    Animator* animator = nullptr;
    ParticleSystem* sparks = nullptr;
    Text* label = nullptr;
};

TEST_F(RenderRedrawWorld, EveryKindOfChangeIsPaintedAndStillnessIsNot) {
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters, since the changes add up. The hero's position, sprite and colour must
    // change before it is switched off, because an inactive object is not drawn and the later
    // changes to it would paint nothing.
    const Change changes[] = {
        {"transform",
         [this] {
             hero->transform()->SetPosition({1, 0, 0});
         }},
        {"sprite", [this] { heroSprite->SetSprite("Blue"); }},
        {"colour",
         [this] {
             heroSprite->color = {1, 0, 0, 1};
         }},
        {"switched off", [this] { hero->SetActive(false); }},
        {"animation key", [this] { animator->SetBool("blink", true); }},
        {"particles", [this] { sparks->Emit(5); }},
        {"camera",
         [this] {
             stage.world.FindWithTag("MainCamera")->transform()->SetPosition({0, 1, -10});
         }},
        {"text", [this] { label->text = "Coins: 110"; }},
        {"UI state", [this] { ui->events().Navigate(MoveDirection::Down); }},
    };
    ASSERT_EQ(PaintedFrames(1), 1);
    EXPECT_EQ(PaintedFrames(30), 0) << "nothing changes";
    for (const Change& c : changes) {
        c.apply();
        EXPECT_EQ(PaintedFrames(1), 1) << c.what;
        // A button's colour fades over a few frames; then all is still.
        PaintedFrames(30);
        EXPECT_EQ(PaintedFrames(30), 0) << "still after " << c.what;
    }
}

}  // namespace
}  // namespace engine
