/*
 * Builds small trees of UI boxes in a bare World, runs the layout pass and compares the results
 * with rectangles worked out by hand; no window is opened and nothing is drawn. The usual path is
 * to add boxes, give the screen and viewport with Canvas::SetScreen, call Canvas::LayoutAll, then
 * read the computed values from the boxes. A change to a box, group or canvas is followed by
 * another LayoutAll before its effect on the layout is checked. Box settings are in canvas units
 * with y up, while screen rectangles are in pixels with y down, so expected y values are flipped
 * against the screen height.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

struct Box {
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
};

// Hangs a new object with a RectTransform under the parent's transform and sets its five layout
// inputs as they are. Nothing is computed here; screenRect() is read only after a later
// Canvas::LayoutAll.
RectTransform* AddBox(GameObject* parent, const char* name, const Box& b) {
    GameObject* o = parent->world().CreateGameObject(name, parent->transform());
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = b.anchorMin;
    rect->anchorMax = b.anchorMax;
    rect->pivot = b.pivot;
    rect->anchoredPosition = b.position;
    rect->sizeDelta = b.sizeDelta;
    return rect;
}

// Allows a hundredth of a pixel for float rounding in scaling and rotation. The checks do not stop
// the test, so one wrong box still lets the remaining ones report, each labelled by its text.
void ExpectRect(const RectF& r, float x, float y, float w, float h, const char* what) {
    constexpr float tolerance = 0.01f;
    EXPECT_NEAR(r.x, x, tolerance) << what;
    EXPECT_NEAR(r.y, y, tolerance) << what;
    EXPECT_NEAR(r.w, w, tolerance) << what;
    EXPECT_NEAR(r.h, h, tolerance) << what;
}

// Member order matters: the canvas object is created from world and the canvas from that object,
// so world has to stay declared first.
class UiLayout : public ::testing::Test {
protected:
    World world;
    GameObject* canvasObject = world.CreateGameObject("Canvas");
    Canvas* canvas = canvasObject->AddComponent<Canvas>();
};

// Screen rectangles (pixels, y down) of anchored boxes at two screens. At 2520x1080 the canvas
// follows the height (scale 1), so stretched boxes widen and right-anchored ones move.
TEST_F(UiLayout, AnchorsPivotAndSizeAtTwoScreenSizes) {
    // One box with its expected rectangle at each of the two screen widths.
    struct Case {
        const char* name;
        Box box;
        RectF at1920;
        RectF at2520;
    };
    // The top-right case shows the sums: at 1920x1080 its pivot lies 30 left of and 40 below the
    // corner, at (1890, 1040) with y up. The pivot is also the box's own top-right corner, so the
    // left edge is 1890 - 200 = 1690 and the top, counted down, is 1080 - 1040 = 40. For stretched
    // boxes sizeDelta is added to the span between the anchors: 1920 - 40 = 1880 wide.
    const Case cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
         {860, 490, 200, 100},
         {1160, 490, 200, 100}},
        {"bottom-left corner",
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
         {10, 1010, 100, 50},
         {10, 1010, 100, 50}},
        {"top-right corner",
         {{1, 1}, {1, 1}, {1, 1}, {-30, -40}, {200, 100}},
         {1690, 40, 200, 100},
         {2290, 40, 200, 100}},
        {"stretched with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}},
         {20, 10, 1880, 1060},
         {20, 10, 2480, 1060}},
        {"top bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}}, {0, 0, 1920, 120}, {0, 0, 2520, 120}},
        {"middle half along the bottom",
         {{0.25f, 0}, {0.75f, 0}, {0, 0}, {0, 100}, {0, 50}},
         {480, 930, 960, 50},
         {630, 930, 1260, 50}},
        {"pivot off the centre moves the box, not the anchor",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {100, 40}},
         {860, 500, 100, 40},
         {1160, 500, 100, 40}},
    };
    // Kept in the order of the cases, because the loops below pair the two by index.
    std::vector<RectTransform*> rects;
    for (const Case& c : cases) rects.push_back(AddBox(canvasObject, c.name, c.box));

    canvas->matchWidthOrHeight = 1.0f;
    Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
    Canvas::LayoutAll(world);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RectF& e = cases[i].at1920;
        ExpectRect(rects[i]->screenRect(), e.x, e.y, e.w, e.h, cases[i].name);
    }
    // The same boxes are laid out again without being touched, so the second set of rectangles
    // comes from the new screen alone.
    Canvas::SetScreen(world, {2520, 1080}, {0, 0, 2520, 1080});
    Canvas::LayoutAll(world);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RectF& e = cases[i].at2520;
        ExpectRect(rects[i]->screenRect(), e.x, e.y, e.w, e.h, cases[i].name);
    }
}

TEST_F(UiLayout, ScaleFollowsTheScreenAndTheLetterboxedViewport) {
    // Half-way between width and height, geometrically: 2560x1080 is 4/3 as wide, as tall.
    EXPECT_NEAR(Canvas::ScaleFactorFor({2560, 1080}, {1920, 1080}, 0.5f), std::sqrt(4.0f / 3.0f), 1e-5f);
    // With a match of 0 only the width ratio counts: 2560 / 1920.
    EXPECT_NEAR(Canvas::ScaleFactorFor({2560, 1080}, {1920, 1080}, 0.0f), 4.0f / 3.0f, 1e-5f);
    // Both ratios are 2/3 here, so the match value makes no difference.
    EXPECT_NEAR(Canvas::ScaleFactorFor({1280, 720}, {1920, 1080}, 0.5f), 2.0f / 3.0f, 1e-5f);

    // The picture sits in bars (x from 100): boxes follow it, scaled.
    RectTransform* rect = AddBox(canvasObject, "Corner", {{0, 1}, {0, 1}, {0, 1}, {30, -60}, {300, 150}});
    // The viewport is 1280x720 inside a 1480-pixel-wide screen, which leaves a 100-pixel bar on
    // either side. The scale has to come from the viewport, not from the whole screen.
    Canvas::SetScreen(world, {1480, 720}, {100, 0, 1280, 720});
    Canvas::LayoutAll(world);
    EXPECT_NEAR(canvas->scaleFactor(), 2.0f / 3.0f, 1e-5f);
    // At scale 2/3 the offset (30, -60) becomes 20 right and 40 down, and 300x150 becomes 200x100.
    // The x also carries the viewport's start: 100 + 20 = 120.
    ExpectRect(rect->screenRect(), 120, 40, 200, 100, "scaled corner box");
}

TEST_F(UiLayout, TransformOffsetScaleAndPlainObjectsCarryTheParentBox) {
    // At this size one canvas unit is one pixel, so the numbers below need no scaling.
    Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
    RectTransform* panel =
        AddBox(canvasObject, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
    // A plain object in between (no RectTransform) hands the panel's box through.
    GameObject* group = world.CreateGameObject("Group", panel->transform());
    RectTransform* fill = AddBox(group, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    RectTransform* corner = AddBox(group, "Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}});

    Canvas::LayoutAll(world);
    // The panel is centred, so its left edge is (1920 - 400) / 2 = 760 and its top (1080 - 200) /
    // 2 = 440.
    ExpectRect(fill->screenRect(), 760, 440, 400, 200, "fill of the panel");
    ExpectRect(corner->screenRect(), 1110, 440, 50, 50, "corner of the panel");

    // Scaling the panel's Transform scales its box and its children about its pivot; a local
    // position offsets it in canvas units (y up).
    panel->transform()->SetLocalScale({2, 0.5f, 1});
    // The panel's pivot is its centre, which moves from (960, 540) to (1060, 490) on screen.
    // Scaled to 800x100 about that point, the panel starts at 1060 - 400 = 660 and 490 - 50 = 440.
    // The corner box shrinks and grows with it, to 100x25, and ends at the panel's right edge,
    // 1460.
    panel->transform()->SetLocalPosition({100, 50, 0});
    Canvas::LayoutAll(world);
    ExpectRect(panel->screenRect(), 660, 440, 800, 100, "scaled panel");
    ExpectRect(fill->screenRect(), 660, 440, 800, 100, "fill follows");
    ExpectRect(corner->screenRect(), 1360, 440, 100, 25, "corner follows");
}

TEST_F(UiLayout, TurnedBoxesHitInTheirOwnSpace) {
    Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
    RectTransform* bar =
        AddBox(canvasObject, "Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 20}});
    // Turning a 400x20 box by 90 degrees about its centre gives upright bounds 20 wide and 400
    // tall around (960, 540).
    bar->transform()->SetLocalEulerAngles({0, 0, 90});
    Canvas::LayoutAll(world);
    ExpectRect(bar->screenRect(), 950, 340, 20, 400, "a bar turned upright");
    // The first point is 180 pixels above the centre, inside the bar's half length of 200. The
    // second would hit the bar if it were unturned (760 to 1160 across), so it shows that the
    // rotation is taken into account.
    EXPECT_TRUE(bar->ContainsScreenPoint({960, 360}));
    EXPECT_FALSE(bar->ContainsScreenPoint({1100, 540}));
}

TEST_F(UiLayout, InactiveBranchesAreNotLaidOutAndNestedCanvasesJoinTheirParent) {
    Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
    RectTransform* panel = AddBox(canvasObject, "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    RectTransform* inner = AddBox(panel->gameObject(), "Inner", {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}});
    // The nested canvas sits on the box covering the left half of the panel, so its leaf should
    // come out 960 wide.
    inner->gameObject()->AddComponent<Canvas>()->sortingOrder = 10;
    RectTransform* leaf = AddBox(inner->gameObject(), "Leaf", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});

    Canvas::LayoutAll(world);
    // The nested canvas is not counted as a root, and the leaf below reports the outer canvas as
    // its own.
    ASSERT_EQ(Canvas::RootCanvases(world).size(), 1u);
    ExpectRect(leaf->screenRect(), 0, 0, 960, 1080, "leaf of the nested canvas");
    EXPECT_EQ(leaf->canvas(), canvas);

    // A nested canvas switched off hides its branch from drawing and from the pointer.
    inner->gameObject()->GetComponent<Canvas>()->SetEnabled(false);
    Canvas::LayoutAll(world);
    EXPECT_FALSE(leaf->laidOut());
    inner->gameObject()->GetComponent<Canvas>()->SetEnabled(true);
    Canvas::LayoutAll(world);
    EXPECT_TRUE(leaf->laidOut());

    // The switched-off object is two levels above the leaf, so the state has to reach it through
    // the branch. The leaf also loses its canvas, not just its laid-out flag.
    panel->gameObject()->SetActive(false);
    Canvas::LayoutAll(world);
    EXPECT_FALSE(leaf->laidOut());
    EXPECT_EQ(leaf->canvas(), nullptr);
}

TEST_F(UiLayout, GroupsAndMasksPassDownToChildren) {
    Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
    RectTransform* outer = AddBox(canvasObject, "Outer", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 400}});
    auto* outerGroup = outer->gameObject()->AddComponent<CanvasGroup>();
    outerGroup->alpha = 0.5f;
    outerGroup->interactable = false;
    outer->gameObject()->AddComponent<Mask>();
    // Inner starts 300 units into a 400-wide mask and is 400 wide itself, so on screen it spans x
    // 400 to 800 while the mask ends at 500.
    RectTransform* inner =
        AddBox(outer->gameObject(), "Inner", {{0, 0}, {0, 0}, {0, 0}, {300, 0}, {400, 100}});
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    RectTransform* leaf = AddBox(inner->gameObject(), "Leaf", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});

    Canvas::LayoutAll(world);
    // Group alphas multiply on the way down: 0.5 * 0.5 = 0.25. One group that is not interactable
    // is enough to make the leaf so, although the inner group allows it.
    EXPECT_FLOAT_EQ(leaf->groupAlpha(), 0.25f);
    EXPECT_FALSE(leaf->groupInteractable());
    ASSERT_TRUE(leaf->clipped());
    // The mask's box reaches from 100 to 500 above the bottom of the screen, so its top is at 1080
    // - 500 = 580.
    ExpectRect(leaf->clipRect(), 100, 580, 400, 400, "clip of the outer mask");
    // Both points lie inside the leaf's own box; only the clip at x = 500 tells them apart.
    EXPECT_TRUE(leaf->ContainsScreenPoint({450, 950}));
    EXPECT_FALSE(leaf->ContainsScreenPoint({550, 950})) << "outside the mask";

    // From here the inner group starts afresh, so its own alpha of 0.5 and its own interactable
    // state are what the leaf gets.
    innerGroup->ignoreParentGroups = true;
    Canvas::LayoutAll(world);
    EXPECT_FLOAT_EQ(leaf->groupAlpha(), 0.5f);
    EXPECT_TRUE(leaf->groupInteractable());
}

// No RectTransform is added by hand here or in the fixture: adding an Image or a Canvas is enough
// to give the object one.
TEST_F(UiLayout, UiComponentsBringTheirRectTransform) {
    GameObject* o = world.CreateGameObject("Icon", canvasObject->transform());
    auto* image = o->AddComponent<Image>();
    ASSERT_NE(image->rectTransform(), nullptr);
    EXPECT_EQ(image->rectTransform()->graphic(), image);
    EXPECT_EQ(canvasObject->GetComponent<RectTransform>(), canvas->rectTransform());
}

// Each kind of UI component takes its own slot on the box; the first of a kind keeps it, and
// destroying one empties only its own slot.
TEST_F(UiLayout, UiComponentsTakeTheirSlotsOnTheBox) {
    GameObject* o = world.CreateGameObject("Control", canvasObject->transform());
    auto* image = o->AddComponent<Image>();
    auto* button = o->AddComponent<Button>();
    auto* group = o->AddComponent<CanvasGroup>();
    auto* mask = o->AddComponent<Mask>();
    auto* grid = o->AddComponent<GridLayoutGroup>();
    // Text is a graphic like the Image added before it, so it finds the graphic slot taken.
    o->AddComponent<Text>();
    const RectTransform* rect = image->rectTransform();
    EXPECT_EQ(rect->graphic(), image) << "a second graphic does not take the slot";
    EXPECT_EQ(rect->selectable(), button);
    EXPECT_EQ(rect->canvasGroup(), group);
    EXPECT_EQ(rect->mask(), mask);
    EXPECT_EQ(rect->layoutGroup(), grid);

    world.Destroy(button);
    // A frame is run before the slots are read, so the checks do not rely on Destroy taking effect
    // at once.
    world.Frame(1.0 / 60);
    EXPECT_EQ(rect->selectable(), nullptr);
    EXPECT_EQ(rect->graphic(), image);
    EXPECT_EQ(rect->mask(), mask);

    // Only the box on the canvas's own object reports being hidden by it. The child box lies under
    // the disabled canvas but has no canvas of its own, so it answers false.
    canvas->SetEnabled(false);
    EXPECT_TRUE(canvas->rectTransform()->HiddenByOwnCanvas());
    EXPECT_FALSE(rect->HiddenByOwnCanvas());
}

}  // namespace

// A grid places its active children row by row from the top-left corner, whatever positions
// they had; inactive ones leave no hole, and centred rows sit in the middle of the box.
TEST_F(UiLayout, GridPlacesActiveChildrenRowByRow) {
    // On screen the list covers x 100 to 800 and y 100 to 600, which is where the cell positions
    // below start from.
    RectTransform* list = AddBox(canvasObject, "List", {{0, 1}, {0, 1}, {0, 1}, {100, -100}, {700, 500}});
    auto* grid = list->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 100};
    grid->spacing = {50, 20};
    grid->padding = {10, 30};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) {
        // The odd position and the 1x1 size must not survive: the grid replaces both.
        cells.push_back(AddBox(list->gameObject(), "Cell",
                               {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {999, 999}, {1, 1}}));
    }
    cells[1]->gameObject()->SetActive(false);
    canvas->matchWidthOrHeight = 1.0f;
    Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
    Canvas::LayoutAll(world);
    // 700 wide fits two 200-wide cells with 50 between them (a third needs 760).
    ExpectRect(cells[0]->screenRect(), 110, 130, 200, 100, "first");
    // Across: 100 + 10 padding + 200 cell + 50 spacing = 360. The next row is at 130 + 100 + 20 =
    // 250.
    ExpectRect(cells[2]->screenRect(), 360, 130, 200, 100, "second, in the place of the inactive one");
    ExpectRect(cells[3]->screenRect(), 110, 250, 200, 100, "third, on the next row");
    ExpectRect(cells[4]->screenRect(), 360, 250, 200, 100, "fourth");

    grid->constraintCount = 3;
    grid->centerRows = true;
    Canvas::LayoutAll(world);
    // Three columns: the first row is 700 wide (no margin left); the last row holds one cell.
    ExpectRect(cells[0]->screenRect(), 100, 130, 200, 100, "centred first row");
    // Cell 4 is the fourth active cell and so alone on the second row: (700 - 200) / 2 = 250 from
    // the list's left edge, which is at 100.
    ExpectRect(cells[4]->screenRect(), 350, 250, 200, 100, "centred last row");
}

// A list that fits its height to its rows (the content of a scroll view) grows a row at a time.
TEST_F(UiLayout, AGridFittingItsRowsGrowsWithItsList) {
    // Anchored across the top with no height of its own, so the measured height comes from the
    // grid.
    RectTransform* list = AddBox(canvasObject, "List", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}});
    auto* grid = list->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {170, 170};
    grid->spacing = {30, 30};
    grid->padding = {0, 10};
    grid->constraintCount = 6;
    grid->fitHeightToRows = true;
    canvas->matchWidthOrHeight = 1.0f;
    Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
    struct Case {
        int count;
        float height;
    };
    // Height is rows * 170, plus 30 between rows, plus 10 of padding above and below. Seven
    // entries need two rows of six columns: 340 + 30 + 20 = 390. With no entries only the padding
    // is left, 20.
    const Case cases[] = {{0, 20}, {1, 190}, {6, 190}, {7, 390}, {13, 590}};
    // Cells are kept from one case to the next and only the shortfall is added, so the counts in
    // the table must not decrease.
    int made = 0;
    for (const Case& c : cases) {
        for (; made < c.count; ++made) {
            AddBox(list->gameObject(), "Cell", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1}});
        }
        Canvas::LayoutAll(world);
        EXPECT_FLOAT_EQ(list->screenRect().h, c.height) << c.count << " entries";
        EXPECT_FLOAT_EQ(list->screenRect().w, 1920) << "the width stays the anchors'";
    }
}
