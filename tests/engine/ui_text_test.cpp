/*
 * Checks text at two levels. The layout tests build a TextLayout straight from a font and a
 * string, with no window, and inspect its lines and pieces. The drawing tests put UI components on
 * a canvas, draw frames into an offscreen picture, and judge the result by pixel colours, label
 * surfaces and a per-world count of rasterisations. That count only has meaning as a difference,
 * so those tests note it before a change and compare it after drawing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Loads two sprites from an in-memory document, so the tests need no asset files. Wide is twice as
// wide as it is tall, which the inline sprite sizes rely on; Green is a solid square, so a pixel
// taken from it has one known colour.
void LoadTestSprites(SpriteAtlas& atlas) {
    atlas.LoadDocuments({{"Sprites/UiTest.json", nlohmann::json::parse(R"({ "sprites": [
        { "name": "Wide", "size": [40, 20], "shapes": [
            { "type": "rect", "at": [0, 0], "size": [40, 20], "color": "#FFD000" } ] },
        { "name": "Green", "size": [8, 8], "shapes": [
            { "type": "rect", "at": [0, 0], "size": [8, 8], "color": "#00FF00" } ] } ] })")}});
}

// Splits on whitespace and drops it, so two texts compare equal here even if they are broken into
// lines differently.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Pieces of all lines lie in one list, and a line is a range of it: count pieces starting at
// first. Joining their text gives back what the line shows.
std::string LineText(const TextLayout& layout, std::size_t line) {
    std::string text;
    const TextLayout::Line& l = layout.lines[line];
    for (std::size_t i = l.first; i < l.first + l.count; ++i) text += layout.pieces[i].text;
    return text;
}

// Measures with SDL_ttf directly, which gives the tests a width that does not come from the layout
// being checked.
float Width(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return static_cast<float>(w);
}

// The font is fetched from fonts, so fonts has to stay declared before it.
class UiTextLayout : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // font.
    void SetUp() override { ASSERT_NE(font, nullptr) << "DejaVu Sans must be installed"; }
    FontLibrary fonts;
    TTF_Font* font = fonts.Font(FontLibrary::DEFAULT_FAMILY, false, 20);
    SpriteAtlas atlas;
    TextLayout layout;
};

// Greedy wrapping: every line fits, no line could have taken the next word, and the words come
// out whole and in order.
TEST_F(UiTextLayout, WordsWrapGreedilyToTheWidth) {
    const std::string text = "The quick brown fox jumps over the lazy dog and keeps on running far away";
    // The widths run from a narrow column to one wide enough for the whole sentence.
    for (float wrap : {90.0f, 160.0f, 260.0f, 2000.0f}) {
        layout.Build(atlas, font, text, wrap);
        ASSERT_FALSE(layout.lines.empty());
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const std::string line = LineText(layout, i);
            EXPECT_LE(layout.lines[i].width, wrap) << "'" << line << "' at " << wrap;
            EXPECT_NE(line.front(), ' ') << "a wrapped line does not start with the space it broke at";
            EXPECT_NE(line.back(), ' ');
            for (const std::string& w : Words(line)) seen.push_back(w);
            if (i + 1 < layout.lines.size()) {
                const std::string next = Words(LineText(layout, i + 1)).front();
                // This is the greedy part: the line, a space and the first word of the next line
                // together must be too wide, or the break came too early.
                EXPECT_GT(Width(font, line + " " + next), wrap)
                    << "'" << next << "' would have fitted on '" << line << "'";
            }
        }
        // Comparing the collected words with the source shows that none was lost, doubled, cut or
        // moved by the wrapping.
        EXPECT_EQ(seen, Words(text)) << "at " << wrap;
    }
    // With room for everything, the layout's width must equal that of the string measured in one
    // go.
    layout.Build(atlas, font, text, 2000.0f);
    EXPECT_EQ(layout.lines.size(), 1u);
    EXPECT_FLOAT_EQ(layout.width, Width(font, text));
}

TEST_F(UiTextLayout, BreaksNewlinesLongWordsAndKeepsLeadingSpaces) {
    // A wrap width of 0 turns wrapping off, which leaves the newlines as the only breaks.
    layout.Build(atlas, font, "one\n\ntwo", 0);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(LineText(layout, 0), "one");
    EXPECT_EQ(layout.lines[1].width, 0.0f) << "an empty line is kept";
    EXPECT_EQ(LineText(layout, 2), "two");
    // Only the steps between lines use lineAdvance; the last line adds its own height. Three lines
    // make two advances and one line height.
    EXPECT_FLOAT_EQ(layout.height, 2 * layout.lineAdvance + layout.lineHeight);

    const std::string word = "Incomprehensibilities";
    layout.Build(atlas, font, word, 60.0f);
    // More than two lines shows that the word is broken repeatedly, not just once.
    ASSERT_GT(layout.lines.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        EXPECT_LE(layout.lines[i].width, 60.0f);
        joined += LineText(layout, i);
    }
    EXPECT_EQ(joined, word) << "a word longer than the width breaks between letters";

    layout.Build(atlas, font, "  indented", 0);
    EXPECT_EQ(LineText(layout, 0), "  indented");

    // Multi-byte letters are never split.
    layout.Build(atlas, font, "ééééééééééééééé", 30.0f);
    // Each letter takes two bytes in UTF-8, so a line with an odd number of bytes would hold half
    // a letter.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) EXPECT_EQ(LineText(layout, i).size() % 2, 0u);
}

TEST_F(UiTextLayout, AlignmentPlacesEachLineInTheBox) {
    layout.Build(atlas, font, "wide line here\nshort", 0);
    ASSERT_EQ(layout.lines.size(), 2u);
    const float box = 400.0f;
    // The second line is the shorter one, so these checks fail if a line is placed by the width of
    // the whole text instead of its own.
    const float w = layout.lines[1].width;
    EXPECT_FLOAT_EQ(layout.LineStart(1, HorizontalAlignment::Left, box), 0.0f);
    EXPECT_FLOAT_EQ(layout.LineStart(1, HorizontalAlignment::Center, box), (box - w) / 2);
    EXPECT_FLOAT_EQ(layout.LineStart(1, HorizontalAlignment::Right, box), box - w);
}

TEST_F(UiTextLayout, InlineSpritesTakeTheirPlaceInTheLine) {
    LoadTestSprites(atlas);
    layout.Build(atlas, font, "x<sprite name=Wide>y <sprite name=\"Wide\">", 0);
    ASSERT_EQ(layout.lines.size(), 1u);
    // The four pieces are the x, a sprite, the y with its space, and a sprite. The text between
    // two tags stays one piece.
    ASSERT_EQ(layout.pieces.size(), 4u);
    const auto& p = layout.pieces;
    EXPECT_EQ(p[0].text, "x");
    ASSERT_TRUE(p[1].isSprite);
    EXPECT_EQ(p[1].sprite, atlas.Find("Wide"));
    EXPECT_FLOAT_EQ(p[1].height, layout.ascent);
    // The sprite is fitted to the font's ascent in height, and 40x20 makes it twice that in width.
    EXPECT_FLOAT_EQ(p[1].width, 2 * layout.ascent) << "as wide as the sprite's aspect makes it";
    EXPECT_FLOAT_EQ(p[1].x, p[0].width);
    EXPECT_EQ(p[2].text, "y ");
    EXPECT_FLOAT_EQ(p[2].x, p[1].x + p[1].width);
    EXPECT_TRUE(p[3].isSprite) << "the quoted form works too";
    EXPECT_FLOAT_EQ(layout.width, p[3].x + p[3].width);

    // A sprite wraps like a word.
    layout.Build(atlas, font, "coins <sprite name=Wide>", Width(font, "coins") + 5);
    // The wrap width leaves 5 pixels after the word, too few for a space and the sprite, so the
    // sprite opens the second line.
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_TRUE(layout.pieces[layout.lines[1].first].isSprite);

    // A sprite tag without a name counts as plain text too, so the whole string comes out as a
    // single piece.
    layout.Build(atlas, font, "<b>bold</b> <sprite>", 0);
    ASSERT_EQ(layout.pieces.size(), 1u);
    EXPECT_EQ(layout.pieces[0].text, "<b>bold</b> <sprite>") << "other tags stay as written";

    // The log is emptied first, so only a message from the next build can satisfy the check.
    Log::Clear();
    layout.Build(atlas, font, "a<sprite name=Missing>b", 0);
    EXPECT_TRUE(Log::Contains("Missing")) << "an unknown sprite is reported";
}

// A 320x180 offscreen picture: canvases at a sixth of the reference size.
class UiDraw : public ::testing::Test {
protected:
    // Order matters: the renderer is taken from the window only once that is open, and the UI
    // system joins the world before the first canvas is added.
    void SetUp() override {
        LoadTestSprites(world.sprites());
        ASSERT_TRUE(window.OpenOffscreen(320, 180));
        renderer = window.renderer();
        world.AddSubsystem(&ui);
        canvasObject->AddComponent<Canvas>();
    }

    // With sizeDelta at zero the box covers exactly the area between its anchors. Anchors run
    // upwards, so a min of (0, 0.5) with a max of (1, 1) is the upper half of the picture.
    RectTransform* Box(GameObject* parent, const char* name, glm::vec2 min, glm::vec2 max) {
        GameObject* o = world.CreateGameObject(name, parent->transform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->SetAnchors(min, max);
        rect->sizeDelta = {0, 0};
        return rect;
    }

    // No test calls the layout itself, and the world is not stepped: changes to boxes and labels
    // show up through ui.Draw alone.
    void DrawFrame() {
        renderer->BeginFrame(Color::Black());
        ui.Draw(*renderer);
        renderer->EndFrame();
    }

    // Reads the whole picture back and picks one pixel, with y counted down from the top. Pixels
    // are four bytes each in rows of w, so (80, 90) in a 320-wide picture starts at byte (90 * 320
    // + 80) * 4 = 115520. The point must lie inside the picture.
    SDL_Color At(int x, int y) {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // Compares exactly, without tolerance and without looking at alpha, so sampled points should
    // be well clear of soft edges.
    bool IsColour(SDL_Color c, int r, int g, int b) { return c.r == r && c.g == g && c.b == b; }

    // Members are destroyed in reverse order. The world is given the address of ui, so ui is
    // declared before it and outlives it; the window outlives both.
    Window window;
    Renderer* renderer = nullptr;
    UISystem ui;
    World world;
    GameObject* canvasObject = world.CreateGameObject("Canvas");
};

TEST_F(UiDraw, AnUnchangedLabelIsNotRasterisedAgain) {
    auto* label = Box(canvasObject, "Label", {0, 0}, {1, 1})->gameObject()->AddComponent<Text>();
    label->text = "Coins: 200";
    label->fontSize = 120;
    // Noted before the first draw, so the five frames together may add one picture only.
    const auto before = Text::rasterisationCount(world);
    for (int i = 0; i < 5; ++i) DrawFrame();
    EXPECT_EQ(Text::rasterisationCount(world), before + 1);

    label->color = {1, 0, 0, 0.5f};
    DrawFrame();
    EXPECT_EQ(Text::rasterisationCount(world), before + 1)
        << "colour and alpha are a tint, not a new picture";

    struct Change {
        // The changes are lambdas without captures, which is what lets them be stored as plain
        // function pointers.
        const char* what;
        void (*apply)(Text&);
    };
    const Change changes[] = {
        {"text", [](Text& t) { t.text = "Coins: 210"; }},
        {"font size", [](Text& t) { t.fontSize = 100; }},
        {"bold", [](Text& t) { t.bold = true; }},
        {"alignment", [](Text& t) { t.alignment = TextAlignment::Right; }},
    };
    auto count = Text::rasterisationCount(world);
    for (const Change& c : changes) {
        c.apply(*label);
        // The first frame has to render the change and the second must reuse the picture, so the
        // count rises by one over both. Changes add up on the same label, and the count is noted
        // anew for the next.
        DrawFrame();
        DrawFrame();
        EXPECT_EQ(Text::rasterisationCount(world), count + 1) << c.what;
        count = Text::rasterisationCount(world);
    }
    // The label was already aligned right, so only the vertical part differs.
    label->alignment = TextAlignment::BottomRight;
    DrawFrame();
    EXPECT_EQ(Text::rasterisationCount(world), count) << "vertical alignment only moves the picture";

    // Narrows the stretched label from 1920 to 1320 canvas units.
    label->rectTransform()->sizeDelta = {-600, 0};
    DrawFrame();
    EXPECT_EQ(Text::rasterisationCount(world), count + 1) << "a new wrap width";
}

TEST_F(UiDraw, LabelsImagesFillsAndMasksLandInTheirBoxes) {
    // Left half: a mask over a green image twice its width. Right half: a half-filled green bar
    // on top, a white label below.
    RectTransform* view = Box(canvasObject, "View", {0, 0}, {0.5f, 1});
    // The mask's own image is not to be shown; it only marks out the area, x 0 to 160.
    view->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    view->gameObject()->AddComponent<Image>();
    // Anchors may go past 1: this box is twice as wide as its parent and reaches across the whole
    // picture, so without the mask it would also cover the right half.
    RectTransform* wide = Box(view->gameObject(), "Wide", {0, 0}, {2, 1});
    wide->gameObject()->AddComponent<Image>()->color = {0, 1, 0, 1};

    // The bar fills the upper right quarter, x 160 to 320. Half filled, it should end at 240,
    // between the samples at 200 and 280.
    RectTransform* bar = Box(canvasObject, "Bar", {0.5f, 0.5f}, {1, 1});
    auto* fill = bar->gameObject()->AddComponent<Image>();
    fill->sprite = world.sprites().Find("Green");
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0.5f;

    RectTransform* labelBox = Box(canvasObject, "Label", {0.5f, 0}, {1, 0.5f});
    auto* label = labelBox->gameObject()->AddComponent<Text>();
    label->text = "I";
    label->fontSize = 400;
    label->alignment = TextAlignment::Center;

    DrawFrame();
    EXPECT_TRUE(IsColour(At(80, 90), 0, 255, 0)) << "inside the mask";
    // The last pixel column inside the mask, which shows that the clip does not cut too early.
    EXPECT_TRUE(IsColour(At(159, 90), 0, 255, 0));
    EXPECT_TRUE(IsColour(At(170, 140), 0, 0, 0)) << "the masked image stops at the mask";
    EXPECT_TRUE(IsColour(At(200, 40), 0, 255, 0)) << "the filled half of the bar";
    EXPECT_TRUE(IsColour(At(280, 40), 0, 0, 0)) << "the empty half";
    EXPECT_TRUE(IsColour(At(240, 135), 255, 255, 255)) << "the middle of the centred letter";
    EXPECT_TRUE(IsColour(At(170, 175), 0, 0, 0)) << "away from the letter";
}

TEST_F(UiDraw, TheFocusedControlWearsAFrameWhileTheKeysDriveTheUi) {
    RectTransform* box = Box(canvasObject, "Play", {0.25f, 0.25f}, {0.75f, 0.75f});
    box->gameObject()->AddComponent<Image>()->color = {0, 0, 1, 1};
    auto* button = box->gameObject()->AddComponent<Button>();
    // White leaves the blue unchanged when the button becomes selected, so its middle can be
    // compared with the same colour.
    button->colors.selectedColor = Color::White();
    // A frame 10 px out and 5 px wide on this sixth-size picture; the test atlas has no ring
    // sprite, so it is the flat outline.
    button->focusFrame.color = {1, 0, 0, 1};
    button->focusFrame.padding = 60;
    button->focusFrame.thickness = 30;

    DrawFrame();
    EXPECT_TRUE(IsColour(At(72, 90), 0, 0, 0)) << "nothing is focused yet";
    // With nothing focused, a first move by key puts the focus on the only control.
    ui.events().Navigate(MoveDirection::Down);
    DrawFrame();
    // The button spans x 80 to 240 and y 45 to 135. The frame's left side therefore covers x 70 to
    // 75 and its top y 35 to 40; x = 78 falls in the gap and x = 60 outside.
    EXPECT_TRUE(IsColour(At(72, 90), 255, 0, 0)) << "the frame's left side";
    EXPECT_TRUE(IsColour(At(160, 37), 255, 0, 0)) << "its top";
    EXPECT_TRUE(IsColour(At(60, 90), 0, 0, 0)) << "outside it";
    EXPECT_TRUE(IsColour(At(78, 90), 0, 0, 0)) << "the gap to the button";
    EXPECT_TRUE(IsColour(At(160, 90), 0, 0, 255)) << "the button itself";

    // A press and a release at the same point make a click. The button stays selected afterwards,
    // so the missing frame shows that it depends on how the user last acted, not on the selection
    // alone.
    ui.events().ProcessPointer(MOUSE_POINTER_ID, {160, 90}, true);
    ui.events().ProcessPointer(MOUSE_POINTER_ID, {160, 90}, false);
    DrawFrame();
    EXPECT_EQ(ui.events().selected(), button->gameObject());
    EXPECT_TRUE(IsColour(At(72, 90), 0, 0, 0)) << "a pointer user sees no frame";
}

// A counter in a box 80x30 pixels: any number shows on one line inside it, and one that fits
// keeps its size.
TEST_F(UiDraw, AShrinkingLabelFitsAnyNumberInItsBox) {
    auto* label = Box(canvasObject, "Coins", {0, 0}, {0.25f, 1.0f / 6})->gameObject()->AddComponent<Text>();
    label->fontSize = 120;
    label->bold = true;
    label->shrinkToFit = true;
    label->text = "0";
    DrawFrame();
    ASSERT_NE(label->surface(), nullptr);
    // The height of a single digit at full size, kept to compare with after the label has been
    // shrunk.
    const int fullHeight = label->surface()->h;
    // The list runs up to both ends of a 32-bit integer, the longest numbers such a counter can
    // show.
    for (const char* number : {"0", "9999", "10000", "123456789", "2147483647", "-2147483648"}) {
        label->text = number;
        DrawFrame();
        ASSERT_NE(label->surface(), nullptr) << number;
        EXPECT_LE(label->surface()->w, 80) << number;
        EXPECT_LE(label->surface()->h, 30) << number;
        EXPECT_EQ(label->layout().lines.size(), 1u) << number;
    }
    label->text = "7";
    DrawFrame();
    // Shrinking must start again from fontSize for each text; a size carried over from the long
    // numbers would make this digit smaller.
    EXPECT_EQ(label->surface()->h, fullHeight) << "a short number keeps the full size";
    const auto count = Text::rasterisationCount(world);
    DrawFrame();
    EXPECT_EQ(Text::rasterisationCount(world), count) << "and is not measured again";
}

// A long list in a masked view: only the labels in sight are rendered, so a list of any length
// costs what its visible rows cost.
TEST_F(UiDraw, OnlyTheLabelsInSightOfAMaskAreRendered) {
    // The view is the upper half of the picture, 90 pixels tall, which is room for three 30-pixel
    // rows.
    RectTransform* view = Box(canvasObject, "View", {0, 0.5f}, {1, 1});
    view->gameObject()->AddComponent<Mask>();
    // The content has no height of its own: it is a line along the top of the view from which the
    // rows hang, so moving it scrolls them together.
    RectTransform* content = Box(view->gameObject(), "Content", {0, 1}, {1, 1});
    content->pivot = {0.5f, 1};
    std::vector<Text*> labels;
    for (int i = 0; i < 100; ++i) {
        // Rows 180 canvas units (30 pixels) tall, one under the other from the top of the view.
        RectTransform* row = Box(content->gameObject(), "Row", {0, 1}, {1, 1});
        row->pivot = {0.5f, 1};
        row->sizeDelta = {0, 180};
        row->anchoredPosition = {0, -180.0f * i};
        labels.push_back(row->gameObject()->AddComponent<Text>());
        labels.back()->text = std::to_string(i);
    }
    auto before = Text::rasterisationCount(world);
    DrawFrame();
    EXPECT_EQ(Text::rasterisationCount(world), before + 3) << "three rows reach into the 90-pixel view";
    // Moves the content up by 50 rows, so rows 50 to 52 fill the view and row 49 ends exactly at
    // its top edge. The jump happens between two frames, so row 10 is never in sight when one is
    // drawn.
    content->anchoredPosition = {0, 180.0f * 50};
    before = Text::rasterisationCount(world);
    DrawFrame();
    EXPECT_EQ(Text::rasterisationCount(world), before + 3) << "and three others once it has scrolled";
    EXPECT_EQ(labels[10]->surface(), nullptr) << "rows scrolled past were never rendered";
    EXPECT_EQ(labels[0]->surface(), nullptr) << "rows scrolled out of sight let their pictures go";
    EXPECT_NE(labels[50]->surface(), nullptr);
}

}  // namespace
