/*
 * Bakes sprite recipes written as JSON into a SpriteAtlas and inspects the resulting pixels,
 * layout data and logged errors, with no window involved. The fixture takes its atlas from a
 * Services object; Bake loads one document into it, and PixelOf finds a sprite by name and reads a
 * pixel relative to its top-left corner. The tests cover shapes, edge handling, inheritance,
 * variants and packing, then bad recipes, which must be reported without stopping the rest. The
 * log is shared between tests, so those that read it clear it or note its length first.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/render/SpriteAtlas.h"
#include "tests/support/LogLines.h"

namespace engine {
namespace {

class RenderPainter : public ::testing::Test {
protected:
    // The colour of a sprite's pixel (x, y from its top-left) in the baked atlas, as 0xAARRGGBB.
    std::uint32_t PixelOf(std::string_view sprite, int x, int y) {
        // Info gives the sprite's place in the atlas, so (x, y) is shifted by it before indexing
        // the row-major pixel array. An unknown name fails the test and returns 0, transparent
        // black, instead of dereferencing null.
        const SpriteInfo* info = atlas.Info(atlas.Find(sprite));
        EXPECT_NE(info, nullptr) << sprite;
        if (!info) return 0;
        return atlas.pixels()[static_cast<std::size_t>(info->y + y) * atlas.width() + info->x + x];
    }

    void Bake(const char* json) { atlas.LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(json)}}); }

    // Must stay above atlas, which is a reference into it. Getting the atlas from here also lets a
    // LoadContext built on the same services look up the sprites a test baked.
    Services services;
    SpriteAtlas& atlas = services.Get<SpriteAtlas>();
};

TEST_F(RenderPainter, ShapesBakeIntoTheAtlasWithTheirColours) {
    Bake(R"({ "sprites": [
        { "name": "Box", "size": [16, 16], "shapes": [
            { "type": "rect", "at": [0, 0], "size": [16, 16], "color": "#FF0000",
              "outline": { "color": "#000000", "width": 2 } },
            { "type": "circle", "center": [8, 8], "radius": 3, "color": [0, 0, 1] } ] },
        { "name": "Dot", "size": [20, 20], "shapes": [
            { "type": "circle", "center": [10, 10], "radius": 5, "color": "#00FF0080" } ] },
        { "name": "Ramp", "size": [4, 32], "shapes": [
            { "type": "gradient", "at": [0, 0], "size": [4, 32], "from": "#000000", "to": "#FFFFFF" } ] },
        { "name": "Wedge", "size": [20, 20], "shapes": [
            { "type": "triangle", "points": [[0, 20], [20, 20], [0, 0]], "color": "#FFFF00" } ] },
        { "name": "Ring", "size": [20, 20], "shapes": [
            { "type": "circle", "center": [10, 10], "radius": 9, "color": "#FFFFFF" },
            { "type": "circle", "center": [10, 10], "radius": 4, "erase": true } ] }
    ] })");
    // The outline is 2 wide and lies inside the box, so it covers the corner pixel, while (4, 4)
    // is already past it. The circle of radius 3 around (8, 8) starts beyond (4, 4), so that pixel
    // still shows the fill.
    EXPECT_EQ(PixelOf("Box", 0, 0), 0xFF000000u);    // outline, drawn inside the edge
    EXPECT_EQ(PixelOf("Box", 4, 4), 0xFFFF0000u);    // fill
    EXPECT_EQ(PixelOf("Box", 8, 8), 0xFF0000FFu);    // the circle on top
    // Recipes write colours as RRGGBBAA while the atlas stores AARRGGBB, so #00FF0080 becomes
    // 0x8000FF00. Premultiplied storage would have halved the green to 0x80.
    EXPECT_EQ(PixelOf("Dot", 10, 10), 0x8000FF00u);  // straight alpha kept
    EXPECT_EQ(PixelOf("Dot", 0, 0), 0x00000000u);    // outside: transparent
    // A vertical gradient darkest at the top.
    const std::uint32_t top = PixelOf("Ramp", 1, 0) & 0xFF, bottom = PixelOf("Ramp", 1, 31) & 0xFF;
    // Black to white over 32 rows is about 8 levels a row, so the bounds allow the end rows to be
    // roughly one step away from pure black and white.
    EXPECT_LT(top, 10u);
    EXPECT_GT(bottom, 245u);
    // The triangle's long edge runs from (0, 0) to (20, 20), so pixels with y greater than x are
    // inside: (2, 17) is, (17, 2) is not.
    EXPECT_EQ(PixelOf("Wedge", 2, 17), 0xFFFFFF00u);  // inside the lower-left triangle
    EXPECT_EQ(PixelOf("Wedge", 17, 2) >> 24, 0u);     // the other half is empty
    EXPECT_EQ(PixelOf("Ring", 10, 10) >> 24, 0u);     // erased hole
    // About 7 pixels above the centre, between the erased radius 4 and the outer radius 9, so the
    // erase must leave it untouched.
    EXPECT_EQ(PixelOf("Ring", 10, 3), 0xFFFFFFFFu);
}

TEST_F(RenderPainter, EdgesAreAntialiased) {
    Bake(R"({ "sprites": [ { "name": "Disc", "size": [32, 32], "shapes": [
        { "type": "circle", "center": [16, 16], "radius": 10.5, "color": "#FFFFFF" } ] } ] })");
    // Somewhere along the rim the coverage is partial.
    bool partial = false;
    // Radius 10.5 around x 16 puts the left rim at 5.5, in the middle of a pixel, so its alpha
    // should be near half. The scan looks for any value clearly between empty and full, so it does
    // not depend on the exact coverage formula.
    for (int x = 0; x < 16; ++x) {
        const std::uint32_t a = PixelOf("Disc", x, 16) >> 24;
        partial = partial || (a > 20 && a < 235);
    }
    EXPECT_TRUE(partial);
}

// Filtered sampling mixes an edge texel with its neighbours: the empty texels next to a shape
// carry the shape's colour (still fully transparent), so an edge never blends towards black.
TEST_F(RenderPainter, EmptyTexelsBesideAShapeTakeItsColour) {
    Bake(R"({ "sprites": [ { "name": "Hill", "size": [16, 16], "shapes": [
        { "type": "rect", "at": [4, 4], "size": [8, 8], "color": "#8FCBC4" } ] } ] })");
    EXPECT_EQ(PixelOf("Hill", 6, 6), 0xFF8FCBC4u);
    // Only the colour spreads, with alpha left at 0. The shape starts at 4, so this texel is one
    // step out, (2, 2) is two, and (0, 0), four steps out, stays zero.
    EXPECT_EQ(PixelOf("Hill", 3, 6), 0x008FCBC4u) << "beside the edge";
    EXPECT_EQ(PixelOf("Hill", 2, 2), 0x008FCBC4u) << "two texels out, diagonally";
    EXPECT_EQ(PixelOf("Hill", 0, 0), 0x00000000u) << "far from the shape nothing is needed";
}

TEST_F(RenderPainter, ExtendsPaintsTheBaseFirstAndKeepsItsLayout) {
    Bake(R"({ "sprites": [
        { "name": "Base", "size": [8, 8], "pivot": [0.5, 0], "pixelsPerUnit": 8, "shapes": [
            { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#0000FF" } ] },
        { "name": "Derived", "extends": "Base", "shapes": [
            { "type": "rect", "at": [0, 0], "size": [4, 8], "color": "#FF0000" } ] } ] })");
    EXPECT_EQ(PixelOf("Derived", 1, 1), 0xFFFF0000u);
    // Derived paints only its left 4 columns, so the blue at column 6 can come only from the
    // base's shapes being painted first.
    EXPECT_EQ(PixelOf("Derived", 6, 1), 0xFF0000FFu);
    const SpriteInfo* info = atlas.Info(atlas.Find("Derived"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pivot, glm::vec2(0.5f, 0.0f));
    // Derived states no size or scale of its own: the inherited 8 pixels at 8 pixels per unit give
    // one world unit.
    EXPECT_EQ(Sprite{atlas.Find("Derived")}.worldSize(), glm::vec2(1.0f, 1.0f));
}

// A variant adds a copy named with the suffix for each sprite whose name starts with the prefix,
// and leaves the original as it was. Colours match without regard to letter case, and on RGB
// alone: #11223380 matches the key #112233, turns blue and keeps its alpha of 0x80. Coin uses a
// listed colour but lacks the prefix, so it gets no copy.
TEST_F(RenderPainter, VariantsRepaintPrefixedSpritesInOtherColours) {
    Bake(R"({ "sprites": [
        { "name": "HeroIdle", "size": [8, 8], "shapes": [
            { "type": "rect", "at": [0, 0], "size": [8, 4], "color": "#3ddc97" },
            { "type": "rect", "at": [0, 4], "size": [8, 4], "color": "#11223380" } ] },
        { "name": "Coin", "size": [8, 8], "shapes": [ { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#3DDC97" } ] }
    ], "variants": [ { "suffix": "_Red", "prefix": "Hero", "colors": { "#3DDC97": "#FF0000", "#112233": "#0000FF" } } ] })");
    EXPECT_EQ(PixelOf("HeroIdle", 2, 1), 0xFF3DDC97u);
    EXPECT_EQ(PixelOf("HeroIdle_Red", 2, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelOf("HeroIdle_Red", 2, 6), 0x800000FFu);  // the alpha of the original colour stays
    EXPECT_FALSE(atlas.Find("Coin_Red"));
}

// The wear follows the eyes from frame to frame; the face changes only the eyes.
TEST_F(RenderPainter, VariantsDressEverySpriteWithEyesRelativeToThem) {
    Bake(R"({ "sprites": [
        { "name": "HeroLow", "size": [16, 16], "shapes": [
            { "type": "eyes", "center": [8, 10], "spacing": 10, "radius": 4 } ] },
        { "name": "HeroHigh", "size": [16, 16], "shapes": [
            { "type": "eyes", "center": [8, 6], "spacing": 10, "radius": 4 } ] },
        { "name": "HeroSword", "size": [16, 16], "shapes": [
            { "type": "rect", "at": [0, 0], "size": [2, 2], "color": "#00FF00" } ] }
    ], "variants": [ { "suffix": "_Hat", "prefix": "Hero", "colors": {},
                       "face": { "white": "#0000FF" },
                       "wear": [ { "type": "rect", "at": [-2, -5], "size": [4, 2], "color": "#FF0000" } ] } ] })");
    // Wear is placed from the centre of the eyes. In HeroLow that is (8, 10), so the rect at (-2,
    // -5) covers x 6 to 9 and y 5 to 6. In HeroHigh the centre is (8, 6) and the same rect lands
    // on y 1 to 2.
    EXPECT_EQ(PixelOf("HeroLow_Hat", 7, 6), 0xFFFF0000u);
    EXPECT_EQ(PixelOf("HeroHigh_Hat", 7, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelOf("HeroHigh_Hat", 7, 6) >> 24, 0u) << "the hat is not where the other frame has it";
    EXPECT_EQ(PixelOf("HeroLow", 7, 6) >> 24, 0u);
    // A pixel in the left eye, away from its middle. Blue must be high and red low; exact values
    // are avoided because the point is close to the sprite's border.
    const std::uint32_t white = PixelOf("HeroLow_Hat", 0, 10);
    EXPECT_LT((white >> 16) & 0xFF, 0x20u) << "the face's white is blue";
    EXPECT_GT(white & 0xFF, 0xC0u);
    // The prefix matches, so HeroSword still gets its variant and keeps its own green square, but
    // without eyes there is nothing to place the wear from.
    EXPECT_EQ(PixelOf("HeroSword_Hat", 7, 2) >> 24, 0u) << "no eyes, no hat";
    EXPECT_EQ(PixelOf("HeroSword_Hat", 1, 1), 0xFF00FF00u);
}

TEST_F(RenderPainter, FlatCopyIsWhiteWithTheSameAlpha) {
    Bake(R"({ "sprites": [ { "name": "Dot", "size": [20, 20], "shapes": [
        { "type": "circle", "center": [10, 10], "radius": 5, "color": "#12345680" } ] } ] })");
    const SpriteInfo* info = atlas.Info(atlas.Find("Dot"));
    ASSERT_NE(info, nullptr);
    const std::size_t at = static_cast<std::size_t>(info->y + 10) * atlas.width() + info->x + 10;
    EXPECT_EQ(atlas.pixels()[at], 0x80123456u);
    // Flat works on a single ARGB value: the alpha byte stays and the three colour bytes become
    // FF.
    EXPECT_EQ(SpriteAtlas::Flat(atlas.pixels()[at]), 0x80FFFFFFu);
}

TEST_F(RenderPainter, SpritesDoNotOverlapAndEdgesAreRepeatedIntoThePadding) {
    std::string json = R"({ "sprites": [)";
    for (int i = 0; i < 40; ++i) {
        if (i > 0) json += ",";
        // Widths run from 30 to 303 and heights vary between 20 and 109, giving the packer an
        // uneven mix. The 400x400 rect is larger than any of these sprites, so each one is filled
        // right to its edges. Doubled braces are literal braces to fmt.
        json += fmt::format(R"({{ "name": "S{}", "size": [{}, {}], "shapes": [
            {{ "type": "rect", "at": [0, 0], "size": [400, 400], "color": "#FF8000" }}] }})",
                            i, 30 + i * 7, 20 + (i * 13) % 90);
    }
    json += "] }";
    Bake(json.c_str());
    // Fatal, because the loop below builds sprites from the indices 0 to 39 and dereferences their
    // info without a check.
    ASSERT_EQ(atlas.count(), 40u);
    for (int i = 0; i < 40; ++i) {
        const SpriteInfo& a = *atlas.Info(Sprite{&atlas, i});
        EXPECT_LE(a.x + a.width + SpriteAtlas::PADDING, atlas.width());
        EXPECT_LE(a.y + a.height + SpriteAtlas::PADDING, atlas.height());
        for (int j = i + 1; j < 40; ++j) {
            const SpriteInfo& b = *atlas.Info(Sprite{&atlas, j});
            // Both sprites bring their own padding, so neighbours stand at least two paddings
            // apart. Being clear on one side is enough for two rectangles not to overlap.
            const bool apart = a.x + a.width + SpriteAtlas::PADDING <= b.x - SpriteAtlas::PADDING ||
                               b.x + b.width + SpriteAtlas::PADDING <= a.x - SpriteAtlas::PADDING ||
                               a.y + a.height + SpriteAtlas::PADDING <= b.y - SpriteAtlas::PADDING ||
                               b.y + b.height + SpriteAtlas::PADDING <= a.y - SpriteAtlas::PADDING;
            EXPECT_TRUE(apart) << a.name << " and " << b.name;
        }
        // The texel just outside the sprite repeats its edge.
        EXPECT_EQ(atlas.pixels()[static_cast<std::size_t>(a.y - 1) * atlas.width() + a.x], 0xFFFF8000u);
    }
}

TEST_F(RenderPainter, BadRecipesGiveOneErrorEachAndTheRestStillBakes) {
    // The checks below search the log and count its errors, so lines from before this bake must
    // go.
    Log::Clear();
    Bake(R"({ "sprites": [
        { "name": "Good", "size": [8, 8], "shapes": [ { "type": "rect", "at": [0, 0], "size": [8, 8] } ] },
        { "name": "NoSize", "shapes": [] },
        { "size": [8, 8] },
        { "name": "Good", "size": [4, 4] },
        { "name": "Huge", "size": [5000, 8] },
        { "name": "Partly", "size": [8, 8], "shapes": [
            { "type": "hexagon" },
            { "type": "circle", "center": [4, 4] },
            { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#00FF00" } ] },
        { "name": "Child", "extends": "Missing" } ] })");
    EXPECT_TRUE(atlas.Find("Good"));
    EXPECT_FALSE(atlas.Find("NoSize"));
    EXPECT_FALSE(atlas.Find("Huge"));
    EXPECT_FALSE(atlas.Find("Child"));
    EXPECT_EQ(PixelOf("Partly", 4, 4), 0xFF00FF00u);
    EXPECT_EQ(atlas.Info(atlas.Find("Good"))->width, 8);  // the first definition is kept
    EXPECT_TRUE(Log::Contains("Sprites/Test.json: sprites[1].size"));
    EXPECT_TRUE(Log::Contains("sprites[5].shapes[0].type: unknown shape type \"hexagon\""));
    EXPECT_TRUE(Log::Contains("sprites[5].shapes[1]"));
    EXPECT_TRUE(Log::Contains("sprites[6].extends"));
    std::size_t errors = 0;
    for (const LogLine& line : Log::Lines()) errors += line.level == LogLevel::Error;
    // One each for the missing size, the missing name, the repeated name, the oversized sprite and
    // the unknown base, plus two for the bad shapes in Partly. A higher count would mean that one
    // mistake was reported twice.
    EXPECT_EQ(errors, 7u);
}

// Each shape type reports its own bad field with the JSON path down to it, once, and the sprite
// still bakes without that shape.
TEST_F(RenderPainter, EachShapeTypeNamesItsBadField) {
    // A missing field is reported at the shape, as in shapes[0]: missing "size", while a field
    // with a bad value is reported at its own path, down to the array element in
    // shapes[0].points[2].
    struct Case {
        const char* shape;
        const char* error;
    };
    const Case cases[] = {
        {R"({ "type": "rect", "at": [0, 0] })", "shapes[0]: missing \"size\""},
        {R"({ "type": "rect", "at": [0, 0], "size": [4, 4], "radius": "round" })",
         "shapes[0].radius: expected a number"},
        {R"({ "type": "gradient", "at": [0, 0], "size": [4, 4], "to": 7 })", "shapes[0].to: "},
        {R"({ "type": "circle", "center": [4, 4], "radius": "big" })",
         "shapes[0].radius: expected a radius or [rx, ry]"},
        {R"({ "type": "triangle", "points": [[0, 0], [4, 0], [4, 4], [0, 4]] })",
         "shapes[0]: a triangle has three points"},
        {R"({ "type": "polygon", "points": [[0, 0], [4, 0]] })",
         "shapes[0]: \"points\" must list at least 3 [x, y] points"},
        {R"({ "type": "polygon", "points": [[0, 0], [4, 0], [4]] })", "shapes[0].points[2]: expected [x, y]"},
        {R"({ "type": "star", "center": [4, 4], "points": 70, "outer": 4, "inner": 2 })",
         "shapes[0].points: a star has 2 to 64 points"},
        {R"({ "type": "line", "from": [0, 0], "to": "end" })", "shapes[0].to: expected [x, y]"},
        {R"({ "type": "eyes", "center": [4, 4], "radius": 2 })", "shapes[0]: missing \"spacing\""},
        {R"({ "type": "eyes", "center": [4, 4], "spacing": 4, "radius": 2, "look": 1 })",
         "shapes[0].look: expected [x, y]"},
        {R"({ "type": "rect", "at": [0, 0], "size": [4, 4], "rotation": "left" })",
         "shapes[0].rotation: expected a number"},
        {R"({ "type": "rect", "at": [0, 0], "size": [4, 4], "outline": 2 })",
         "shapes[0].outline: expected {\"color\", \"width\"}"},
        {R"({ "type": "rect", "at": [0, 0], "size": [4, 4], "gradient": { "direction": "up" } })",
         "shapes[0].gradient: direction must be vertical, horizontal or radial"},
        {R"({ "size": [4, 4] })", "shapes[0]: expected a shape object with a \"type\""},
    };
    for (const Case& c : cases) {
        // Remembering the log's length ties the errors to this case without clearing the log. Each
        // case bakes a sprite named Bad again, and exactly one error also means that the earlier
        // load does not count as a duplicate.
        const std::size_t mark = Log::Lines().size();
        Bake(fmt::format(R"({{ "sprites": [ {{ "name": "Bad", "size": [8, 8], "shapes": [ {} ] }} ] }})",
                         c.shape)
                 .c_str());
        const std::vector<std::string> errors = testing_support::ErrorsSince(mark);
        // Fatal, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.shape;
        EXPECT_NE(errors[0].find(std::string("Sprites/Test.json: sprites[0].") + c.error), std::string::npos)
            << errors[0];
        EXPECT_TRUE(atlas.Find("Bad")) << c.shape;
    }
}

TEST_F(RenderPainter, SpriteFieldReadsANameAndRejectsUnknownOnes) {
    Bake(R"({ "sprites": [ { "name": "Coin", "size": [8, 8] } ] })");
    Sprite s;
    // The services let the codec find the atlas by itself; the path is the file that its errors
    // name.
    LoadContext ctx("Scenes/Test.json", &services);
    EXPECT_TRUE(FieldCodec<Sprite>::Read("Coin", s, ctx));
    EXPECT_EQ(s.name(), "Coin");
    EXPECT_TRUE(FieldCodec<Sprite>::Read("", s, ctx));
    EXPECT_FALSE(s.valid());
    Log::Clear();
    EXPECT_FALSE(FieldCodec<Sprite>::Read("Nope", s, ctx));
    EXPECT_FALSE(FieldCodec<Sprite>::Read(3, s, ctx));
    // The unknown name and the number each add one error, and the successful reads before them
    // added none.
    EXPECT_EQ(ctx.errorCount(), 2u);
    EXPECT_TRUE(Log::Contains("Scenes/Test.json"));
}

}  // namespace
}  // namespace engine
