/*
 * Feeds made-up pointer, wheel, key and script input to a UI built in code, then checks what was
 * hit, which handlers ran and in what order, and where selection, focus, scroll and tint ended up.
 * One base fixture lays out boxes in screen pixels and calls the event system directly; the
 * slider, focus and scroll fixtures add their own trees on top of it. The last fixture goes
 * through the input system instead, so its input takes effect when the world runs a frame. Hit
 * tests read laid out rectangles, so geometry changed after a box is built needs a layout pass or
 * a frame before it is read again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/store/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIScript.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Shared by every Recorder in the process. SetUp clears it and Take() drains it, so an expectation
// sees just the events since the previous Take().
std::vector<std::string> g_log;

// Writes every pointer event it gets as "<Event> <object>".
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    void OnPointerEnter(const PointerEventData&) override { Write("Enter"); }
    void OnPointerExit(const PointerEventData&) override { Write("Exit"); }
    void OnPointerDown(const PointerEventData&) override { Write("Down"); }
    void OnPointerUp(const PointerEventData&) override { Write("Up"); }
    void OnPointerClick(const PointerEventData&) override { Write("Click"); }

private:
    // The name is copied into the entry at the time of the event, so the log stays readable after
    // the object is destroyed.
    void Write(const char* what) { g_log.push_back(std::string(what) + " " + gameObject()->name); }
};

// Base fixture with one canvas of order 0. Its members are built before SetUp runs, so the canvas
// object already exists when the screen size is set.
class UiEvents : public ::testing::Test {
protected:
    // Derived fixtures must call this before they build anything, because Box places and lays out
    // its objects against the screen size set here.
    void SetUp() override {
        g_log.clear();
        Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
        // Lets world.Frame() run the UI system. Tests that call the event system directly see
        // results at once; those about resting pointers, focus, gliding and tints depend on the
        // frame.
        world.AddSubsystem(&ui);
    }

    // A box at screen pixels (x, y, w, h); y down, as the pointer reads them. The canvas is at
    // reference size, so canvas units are pixels.
    GameObject* Box(GameObject* parent, const char* name, float x, float y, float w, float h,
                    bool image = true) {
        // Without an image the box is an empty container that gives the pointer nothing to hit by
        // itself, which is how the tests build wrappers and areas around visible parts.
        GameObject* o = world.CreateGameObject(name, parent->transform());
        auto* rect = o->AddComponent<RectTransform>();
        const RectTransform* parentRect = parent->GetComponent<RectTransform>();
        // Anchored positions are relative to the parent, so the parent's corner is taken off to
        // let callers pass screen pixels at any depth. A parent with no laid out rectangle counts
        // as having its corner at 0, 0.
        const RectF origin = parentRect && parentRect->laidOut() ? parentRect->screenRect() : RectF{};
        // Anchors and pivot all sit at the top left, so the anchored position is the offset
        // between the two top left corners and the size is sizeDelta itself.
        rect->anchorMin = rect->anchorMax = {0, 1};
        rect->pivot = {0, 1};
        // Canvas y points up while the arguments count down, hence the minus. A box at 150, 150 in
        // a parent at 100, 100 gets {50, -50}.
        rect->anchoredPosition = {x - origin.x, -(y - origin.y)};
        rect->sizeDelta = {w, h};
        if (image) o->AddComponent<Image>();
        // Laid out at once, since the next child reads this box's screenRect() for its own origin
        // and a raycast may follow without a frame between.
        Canvas::LayoutAll(world);
        return o;
    }
    // The image from Box makes the object a raycast target; the Recorder then logs what reaches
    // it, including events that come up from its children.
    GameObject* Recorded(GameObject* parent, const char* name, float x, float y, float w, float h) {
        GameObject* o = Box(parent, name, x, y, w, h);
        o->AddComponent<Recorder>();
        return o;
    }
    // Returns the component, not the object, so callers can reach clicked and interactable
    // directly. Tests that work out positions count on the default size of 100 by 50.
    Button* MakeButton(GameObject* parent, const char* name, float x, float y, float w = 100, float h = 50) {
        return Box(parent, name, x, y, w, h)->AddComponent<Button>();
    }
    // Press and release at one spot with no frame between. A mouse keeps hovering there
    // afterwards, while another pointer id also leaves what it was over.
    void Tap(glm::vec2 at, int pointer = MOUSE_POINTER_ID) {
        events().ProcessPointer(pointer, at, true);
        events().ProcessPointer(pointer, at, false);
    }
    EventSystem& events() { return ui.events(); }
    // Returns the events so far and leaves the log empty, so successive expectations do not have
    // to repeat earlier entries.
    std::vector<std::string> Take() { return std::exchange(g_log, {}); }

    // The UI system outlives the world that calls it.
    UISystem ui;
    // Members are destroyed in reverse order, so standing after ui makes the world go first, while
    // the system it was given by address still exists.
    World world;
    // Has to stay below world, because its initializer already creates an object in it.
    GameObject* canvasObject = MakeCanvas("Canvas");

    // A canvas with a higher order lies above one with a lower order, for drawing and for the
    // pointer alike.
    GameObject* MakeCanvas(const char* name, int order = 0) {
        GameObject* o = world.CreateGameObject(name);
        o->AddComponent<Canvas>()->sortingOrder = order;
        return o;
    }
};

using Log = std::vector<std::string>;

TEST_F(UiEvents, TheTopmostRaycastTargetWins) {
    // Below covers 100..300 on both axes, Above 150..350 and Child 250..270. So 160 lies in the
    // first two, 120 in Below alone and 255 in all three.
    GameObject* below = Box(canvasObject, "Below", 100, 100, 200, 200);
    GameObject* above = Box(canvasObject, "Above", 150, 150, 200, 200);
    GameObject* child = Box(below, "Child", 250, 250, 20, 20);
    EXPECT_EQ(events().Raycast({160, 160}), above) << "the later sibling is drawn on top";
    EXPECT_EQ(events().Raycast({120, 120}), below);
    EXPECT_EQ(events().Raycast({255, 255}), above) << "a later sibling covers the earlier one's children";
    EXPECT_EQ(events().Raycast({50, 50}), nullptr);

    // An image that is no raycast target is still drawn but lets the pointer through, so at 255,
    // 255 the hit is now Child, the deepest object of the remaining branch.
    above->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(events().Raycast({160, 160}), below);
    EXPECT_EQ(events().Raycast({255, 255}), child);

    // Another canvas: below this one by its order, then above.
    GameObject* overlay = MakeCanvas("Overlay", -1);
    // Cover fills the whole screen, so the order of the two canvases alone decides whether it or
    // Below is hit.
    GameObject* cover = Box(overlay, "Cover", 0, 0, 1920, 1080);
    EXPECT_EQ(events().Raycast({160, 160}), below);
    overlay->GetComponent<Canvas>()->sortingOrder = 5;
    EXPECT_EQ(events().Raycast({160, 160}), cover);
    // Switching an object off counts for the very next raycast, with no frame in between.
    cover->SetActive(false);
    EXPECT_EQ(events().Raycast({160, 160}), below);
}

TEST_F(UiEvents, EnterAndExitFollowThePointer) {
    // Inner is a child of A and B stands apart, so the path goes from nothing to a parent, into
    // its child and then across to another branch.
    GameObject* a = Recorded(canvasObject, "A", 100, 100, 300, 300);
    Recorded(a, "Inner", 150, 150, 50, 50);
    Recorded(canvasObject, "B", 600, 100, 100, 100);

    // Starts over empty space. Nothing is logged for it, so the first Take() holds just the step
    // onto A.
    events().ProcessPointer(MOUSE_POINTER_ID, {50, 50}, false);
    events().ProcessPointer(MOUSE_POINTER_ID, {120, 120}, false);
    EXPECT_EQ(Take(), (Log{"Enter A"}));
    events().ProcessPointer(MOUSE_POINTER_ID, {160, 160}, false);
    EXPECT_EQ(Take(), (Log{"Enter Inner"})) << "A still holds the pointer around its child";
    // Leaving a branch reports the innermost object first and then its parents, and the new target
    // is entered after the old ones have been left.
    events().ProcessPointer(MOUSE_POINTER_ID, {620, 120}, false);
    EXPECT_EQ(Take(), (Log{"Exit Inner", "Exit A", "Enter B"}));
    events().ProcessPointer(MOUSE_POINTER_ID, {1000, 1000}, false);
    EXPECT_EQ(Take(), (Log{"Exit B"}));

    // UI that moves under a resting mouse: enter and exit follow on the next frame.
    events().ProcessPointer(MOUSE_POINTER_ID, {650, 150}, false);
    EXPECT_EQ(Take(), (Log{"Enter B"}));
    // The mouse does not move from here on; the frame alone has to notice that what lies under it
    // has changed.
    world.Find("/Canvas/B")->SetActive(false);
    world.Frame(1.0 / 60);
    EXPECT_EQ(Take(), Log{}) << "an inactive object gets no exit";
    world.Find("/Canvas/B")->SetActive(true);
    world.Frame(1.0 / 60);
    EXPECT_EQ(Take(), (Log{"Enter B"}));

    // A touch hovers only while down.
    Tap({120, 120}, 3);
    // The mouse still rests on B, yet no exit of B shows up here: hover is kept separately for
    // each pointer id.
    EXPECT_EQ(Take(), (Log{"Enter A", "Down A", "Up A", "Click A", "Exit A"}));
}

TEST_F(UiEvents, AClickNeedsDownAndUpOnTheSameTarget) {
    Recorded(canvasObject, "A", 100, 100, 100, 100);
    Recorded(canvasObject, "B", 300, 100, 100, 100);
    // Any id other than the mouse's behaves as a touch here, which is why each sequence below ends
    // with an exit on release.
    const int finger = 0;

    events().ProcessPointer(finger, {150, 150}, true);
    // The pointer stays down while it moves, so hover passes from A to B, but B gets no down
    // because the press began on A.
    events().ProcessPointer(finger, {350, 150}, true);
    events().ProcessPointer(finger, {350, 150}, false);
    EXPECT_EQ(Take(), (Log{"Enter A", "Down A", "Exit A", "Enter B", "Up A", "Exit B"}))
        << "released elsewhere: the up goes to the pressed object, no click anywhere";

    events().ProcessPointer(finger, {150, 150}, true);
    // The stop at 1000, 150 is over nothing, so A is exited while it stays the pressed object. The
    // release at 160, 160 finds it under the pointer again.
    events().ProcessPointer(finger, {1000, 150}, true);
    events().ProcessPointer(finger, {160, 160}, true);
    events().ProcessPointer(finger, {160, 160}, false);
    EXPECT_EQ(Take(), (Log{"Enter A", "Down A", "Exit A", "Enter A", "Up A", "Click A", "Exit A"}))
        << "leaving and coming back before the release still clicks";
}

TEST_F(UiEvents, HandlersMayDestroyWhatThePointerIsOver) {
    // The handler runs in the middle of the event system's own work on this pointer and takes away
    // both the clicked button and the parent it is hovering over.
    GameObject* popup = Recorded(canvasObject, "Popup", 100, 100, 400, 400);
    Button* close = MakeButton(popup, "Close", 150, 150);
    close->clicked.Add([&] { Destroy(popup); });
    Tap({160, 160}, 0);
    // Down, up and click stop at the button, the nearest handler above the hit, so the popup's
    // Recorder gets nothing but the enter that goes to the whole chain.
    EXPECT_EQ(Take(), (Log{"Enter Popup"})) << "a destroyed object gets no exit";
    // The press had made Close the selection, so the event system must drop it together with its
    // destroyed parent.
    EXPECT_EQ(events().selected(), nullptr);
    EXPECT_EQ(events().Raycast({160, 160}), nullptr) << "gone from the pointer at once";
    // The frame ends the popup's life for good. The second tap at the same place must then find
    // nothing, neither a target nor a leftover hover.
    world.Frame(1.0 / 60);
    Tap({160, 160}, 0);
    EXPECT_EQ(Take(), Log{});
}

TEST_F(UiEvents, ClicksBubbleFromALabelToItsButton) {
    Button* button = MakeButton(canvasObject, "Play", 100, 100, 300, 100);
    GameObject* label = Box(button->gameObject(), "Label", 100, 100, 300, 100, false);
    // The text is itself a raycast target and spans the whole button, so the hit is the label and
    // the click has to climb to its parent.
    label->AddComponent<Text>()->text = "Play";
    int clicks = 0;
    button->clicked.Add([&] { ++clicks; });

    EXPECT_EQ(events().Raycast({200, 150}), label);
    Tap({200, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events().selected(), button->gameObject()) << "a pressed button becomes the selection";

    Tap({1500, 900});
    EXPECT_EQ(events().selected(), nullptr) << "pressing empty space clears the selection";
}

TEST_F(UiEvents, CanvasGroupBlocksRaycastsForItsWholeBranch) {
    Recorded(canvasObject, "Back", 0, 0, 1920, 1080);
    GameObject* popup = Box(canvasObject, "Popup", 500, 300, 800, 400, false);
    // The popup has no image of its own, so what the group changes is seen in its descendants,
    // Panel and Inner.
    auto* group = popup->AddComponent<CanvasGroup>();
    GameObject* panel = Recorded(popup, "Panel", 500, 300, 800, 400);
    GameObject* inner = Recorded(panel, "Inner", 600, 400, 100, 100);

    EXPECT_EQ(events().Raycast({650, 450}), inner);
    EXPECT_EQ(events().Raycast({900, 600}), panel);

    // Back fills the screen behind the popup and records, so it shows that the pointer reaches
    // what lies behind instead of being swallowed.
    group->blocksRaycasts = false;
    EXPECT_EQ(events().Raycast({650, 450})->name, "Back") << "the pointer passes through the whole branch";
    EXPECT_EQ(events().Raycast({900, 600})->name, "Back");
    Tap({650, 450});
    EXPECT_EQ(Take(), (Log{"Enter Back", "Down Back", "Up Back", "Click Back"}));

    // A group further down cannot take back what a parent group let through.
    inner->AddComponent<CanvasGroup>()->blocksRaycasts = true;
    // Inner's own group says it blocks, yet the enabled group above it still decides: one group
    // that lets the pointer through is enough for its whole branch.
    EXPECT_EQ(events().Raycast({650, 450})->name, "Back");
    group->SetEnabled(false);
    EXPECT_EQ(events().Raycast({650, 450}), inner) << "a disabled group has no say";
}

TEST_F(UiEvents, AButtonThatCannotBeUsedTakesNoClick) {
    // Back lies behind the button as a sibling, not as a parent, so any entry in the log would
    // mean that the pointer passed through the button.
    Recorded(canvasObject, "Back", 0, 0, 1920, 1080);
    Button* button = MakeButton(canvasObject, "Buy", 100, 100);
    int clicks = 0;
    button->clicked.Add([&] { ++clicks; });

    button->interactable = false;
    Tap({150, 120});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events().selected(), nullptr) << "a disabled button is not selected either";
    EXPECT_EQ(Take(), Log{}) << "nor does the click fall through to what is behind";

    button->interactable = true;
    // The button's parent is the canvas object itself, so the group added here governs everything
    // on that canvas.
    GameObject* wrapper = button->gameObject()->parent();
    auto* lock = wrapper->AddComponent<CanvasGroup>();
    lock->interactable = false;
    Tap({150, 120});
    EXPECT_EQ(clicks, 0) << "a group that is not interactable locks the button";

    // Each lock is undone before the next one is tried, so a missing click has a single cause at a
    // time.
    lock->interactable = true;
    button->SetEnabled(false);
    Tap({150, 120});
    EXPECT_EQ(clicks, 0) << "a disabled component takes no events";

    button->SetEnabled(true);
    // With every lock lifted the same tap clicks, which shows that the position was right and the
    // earlier taps were refused for their locks.
    Tap({150, 120});
    EXPECT_EQ(clicks, 1);
}

// A selectable keeps the canvas groups above it between frames; every change of the tree reaches it.
TEST_F(UiEvents, ASelectableFollowsTheCanvasGroupsAboveItAsTheTreeChanges) {
    // All checks but the last run without a frame in between, so a cached list of groups has to be
    // dropped at the change itself and not at the next frame.
    Button* button = MakeButton(canvasObject, "Buy", 100, 100);
    GameObject* wrapper = button->gameObject();
    EXPECT_TRUE(button->IsInteractable());

    auto* lock = wrapper->AddComponent<CanvasGroup>();
    lock->interactable = false;
    EXPECT_FALSE(button->IsInteractable()) << "a group added to its object";
    Destroy(lock);
    EXPECT_TRUE(button->IsInteractable()) << "a group destroyed, before the end of the frame";

    GameObject* locked = Box(canvasObject, "Locked", 0, 0, 400, 400, false);
    locked->AddComponent<CanvasGroup>()->interactable = false;
    // The button's own group is gone, so any lock from here on comes from its new parents.
    wrapper->transform()->SetParent(locked->transform(), false);
    EXPECT_FALSE(button->IsInteractable()) << "moved under a locked group";
    GameObject* free = Box(locked, "Free", 0, 0, 400, 400, false);
    // The chain is now Locked, Free, button. Free ignores its parents, so the search for groups
    // ends there and Locked is not asked.
    free->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    wrapper->transform()->SetParent(free->transform(), false);
    EXPECT_TRUE(button->IsInteractable()) << "a nearer group that ignores its parents";
    // A switched off group neither locks nor shields, so the search goes on past Free and meets
    // the lock on Locked again.
    free->GetComponent<CanvasGroup>()->SetEnabled(false);
    EXPECT_FALSE(button->IsInteractable()) << "that group switched off";
    // The button lies under this object and is inactive along with it, yet the answer is true:
    // IsInteractable() speaks for the flag and the groups, not for whether the object is active.
    locked->SetActive(false);
    EXPECT_TRUE(button->IsInteractable()) << "the locked group's object switched off";
    locked->SetActive(true);
    EXPECT_FALSE(button->IsInteractable());

    // The frame gives the button a chance to settle on the locked chain, so the move after it also
    // tests a cache that has lived through a frame.
    world.Frame(1.0 / 60);
    wrapper->transform()->SetParent(canvasObject->transform(), false);
    EXPECT_TRUE(button->IsInteractable()) << "moved back out, a frame later";
}

TEST_F(UiEvents, AMaskCutsThePointerToo) {
    GameObject* view = Box(canvasObject, "View", 100, 100, 200, 200);
    view->AddComponent<Mask>();
    // Content spans x 100..700 but the view ends at 300. So 250 lies in both, while 450 lies on
    // Content alone and is cut away.
    GameObject* content = Box(view, "Content", 100, 100, 600, 200);
    EXPECT_EQ(events().Raycast({250, 150}), content);
    EXPECT_EQ(events().Raycast({450, 150}), nullptr) << "the part outside the mask is not there";
}

class UiSlider : public UiEvents {
protected:
    // Builds the slider from plain boxes and hands it the two rectangles it drives. The root has
    // no image, so the pointer hits one of its children and the press climbs to the Slider.
    void SetUp() override {
        UiEvents::SetUp();
        // A slider 400 px wide at x 100..500, with a fill area and a handle area across it.
        GameObject* root = Box(canvasObject, "Volume", 100, 500, 400, 40, false);
        slider = root->AddComponent<Slider>();
        // Covers the full track, so a press beyond the fill and the handle still hits something
        // that belongs to the slider.
        Box(root, "Background", 100, 500, 400, 40);
        GameObject* fillArea = Box(root, "Fill Area", 100, 500, 400, 40, false);
        slider->fillRect = Box(fillArea, "Fill", 100, 500, 400, 40)->GetComponent<RectTransform>();
        // Takes away the pixel size Box gave, so nothing is added to the span the slider sets. At
        // 0.25 the fill is then exactly 0.25 * 400 = 100 px wide.
        slider->fillRect->sizeDelta = {0, 0};
        GameObject* handleArea = Box(root, "Handle Area", 100, 500, 400, 40, false);
        slider->handleRect = Box(handleArea, "Handle", 100, 500, 20, 40)->GetComponent<RectTransform>();
        // Keeps 20 px of width and adds no height of its own. Together with the zero offset and
        // the centred pivot below, this puts the handle's middle right on the value.
        slider->handleRect->sizeDelta = {20, 0};
        slider->handleRect->anchoredPosition = {0, 0};
        slider->handleRect->pivot = {0.5f, 0.5f};
        slider->valueChanged.Add([this](float v) { changes.push_back(v); });
        // Setting the start value announces a change too, so the list is cleared afterwards and
        // the tests see their own changes alone.
        slider->SetValue(0.5f);
        changes.clear();
    }
    Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(UiSlider, PressAndDragSetTheValue) {
    // The value is the way along the 400 px track from x 100: (200 - 100) / 400 = 0.25, and 400
    // gives 0.75 below.
    events().ProcessPointer(0, {200, 520}, true);
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    events().ProcessPointer(0, {400, 530}, true);
    EXPECT_FLOAT_EQ(slider->value, 0.75f);
    // (900 - 100) / 400 would be 2, which is clamped to 1. The pointer is also far below the
    // slider, so the drag must stay with the object that was pressed.
    events().ProcessPointer(0, {900, 900}, true);
    EXPECT_FLOAT_EQ(slider->value, 1.0f) << "dragging past the end clamps, even off the slider";
    events().ProcessPointer(0, {900, 900}, false);
    // Three moves and a release leave three entries: the release itself reports no change.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));

    // The fill spans 0..value and the handle sits at value.
    Canvas::LayoutAll(world);
    const RectF fill = slider->fillRect->screenRect();
    EXPECT_FLOAT_EQ(fill.x, 100);
    EXPECT_FLOAT_EQ(fill.w, 400);
    slider->SetValue(0.25f);
    Canvas::LayoutAll(world);
    EXPECT_FLOAT_EQ(slider->fillRect->screenRect().w, 100);
    // 100 + 0.25 * 400 = 200, read at the centre because the handle's pivot is its middle.
    EXPECT_FLOAT_EQ(slider->handleRect->screenCenter().x, 200);

    slider->interactable = false;
    events().ProcessPointer(0, {450, 520}, true);
    events().ProcessPointer(0, {450, 520}, false);
    EXPECT_FLOAT_EQ(slider->value, 0.25f) << "a slider that is not interactable ignores the pointer";
}

TEST_F(UiSlider, KeyboardStepsWhileSelected) {
    // Its centre is at x 300, as is the slider's, and it lies higher up, so a move up from the
    // slider has a clear target.
    Button* above = MakeButton(canvasObject, "Above", 250, 300);
    // Steps of 0.25 from 0.5 are exact in binary, which is why the comparisons here need no
    // tolerance.
    slider->keyStep = 0.25f;
    events().SetSelected(slider->gameObject());
    events().Navigate(MoveDirection::Right);
    EXPECT_EQ(slider->value, 0.75f);
    events().Navigate(MoveDirection::Left);
    events().Navigate(MoveDirection::Left);
    EXPECT_EQ(slider->value, 0.25f);
    // Starting at 0.25, three of the ten steps reach 1 and the other seven run against the end.
    // The slider keeps the selection through all of them.
    for (int i = 0; i < 10; ++i) events().Navigate(MoveDirection::Right);
    EXPECT_EQ(slider->value, 1.0f);
    EXPECT_EQ(changes, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.5f, 0.75f, 1.0f}))
        << "steps against the end change nothing and say nothing";
    EXPECT_EQ(events().selected(), slider->gameObject());

    events().Navigate(MoveDirection::Up);
    EXPECT_EQ(events().selected(), above->gameObject()) << "up and down leave a horizontal slider";
}

TEST_F(UiEvents, NavigationPicksTheNearestSelectableInThatDirection) {
    // A 3x3 grid of buttons, 200 px apart, plus one far to the right of the middle row.
    Button* grid[3][3];
    const char* names[3][3] = {{"TL", "T", "TR"}, {"L", "C", "R"}, {"BL", "B", "BR"}};
    // Columns start at x 300, 500 and 700 and rows at y 300, 500 and 700, so straight neighbours
    // lie 200 px apart and diagonal ones further.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            grid[row][col] =
                MakeButton(canvasObject, names[row][col], 300.0f + col * 200, 300.0f + row * 200);
    }
    MakeButton(canvasObject, "Far", 1500, 500);
    // Gives a printable name even with an empty selection, so a failed expectation reads "none"
    // instead of following a null pointer.
    auto selectedName = [&] { return events().selected() ? events().selected()->name : std::string("none"); };

    events().Navigate(MoveDirection::Down);
    EXPECT_EQ(selectedName(), "TL") << "with nothing selected, the highest, leftmost control comes first";

    events().SetSelected(grid[1][1]->gameObject());
    struct Step {
        MoveDirection move;
        const char* expected;
    };
    // One walk, each step starting where the last one ended. Repeated entries such as the second
    // "Far" and "B" are moves with nothing further that way, which leave the selection alone.
    const Step steps[] = {
        {MoveDirection::Right, "R"}, {MoveDirection::Right, "Far"}, {MoveDirection::Right, "Far"},
        {MoveDirection::Left, "R"},  {MoveDirection::Up, "TR"},     {MoveDirection::Left, "T"},
        {MoveDirection::Down, "C"},  {MoveDirection::Down, "B"},    {MoveDirection::Down, "B"}};
    for (const Step& s : steps) {
        events().Navigate(s.move);
        EXPECT_EQ(selectedName(), s.expected);
    }

    // Controls that cannot be used, or that something covers, are skipped.
    events().SetSelected(grid[1][0]->gameObject());
    // The selection starts at L. With C out of use, a move to the right goes on to R in the same
    // row.
    grid[1][1]->interactable = false;
    events().Navigate(MoveDirection::Right);
    EXPECT_EQ(selectedName(), "R");
    // Spans x 650..850 and y 250..850 and is the latest sibling, so it hides TR, R and BR. R is
    // the selection at this moment.
    Box(canvasObject, "Sheet", 650, 250, 200, 600);
    events().Navigate(MoveDirection::Left);
    EXPECT_EQ(selectedName(), "TL") << "a covered selection starts again from the first usable control";
    events().SetSelected(grid[1][0]->gameObject());
    // From L this leaves T, diagonally up, and Far, in the same row but 1200 px away. The nearer T
    // wins although it is off the row.
    grid[2][1]->interactable = false;
    events().Navigate(MoveDirection::Right);
    EXPECT_EQ(selectedName(), "T") << "C and B are disabled and the right column is covered";
    // With T gone too, Far is the last usable control to the right; TL and BL lie straight above
    // and below L.
    grid[0][1]->gameObject()->SetActive(false);
    events().SetSelected(grid[1][0]->gameObject());
    events().Navigate(MoveDirection::Right);
    EXPECT_EQ(selectedName(), "Far");
}

TEST_F(UiEvents, SubmitClicksTheSelectionAndCancelIsAnnounced) {
    Button* ok = MakeButton(canvasObject, "OK", 100, 100);
    int clicks = 0, cancels = 0;
    ok->clicked.Add([&] { ++clicks; });
    // Cancel reaches listeners as a signal, so it is counted even though no menu or back button
    // exists here.
    events().cancelled.Add([&] { ++cancels; });

    events().Submit();
    EXPECT_EQ(clicks, 0) << "nothing selected";
    events().SetSelected(ok->gameObject());
    events().Submit();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ok->currentState(), Selectable::State::Pressed) << "a submit shows the press briefly";
    // The button stays selected, so the submit still has a target, but one that refuses it.
    ok->interactable = false;
    events().Submit();
    EXPECT_EQ(clicks, 1);
    events().Cancel();
    EXPECT_EQ(cancels, 1);
}

// A menu with its main action and a dialog that opens over it, as the game's menus are built.
class UiFocus : public UiEvents {
protected:
    // Builds both canvases up front and leaves the dialog closed. Opening and closing is nothing
    // more than switching the Canvas component on and off.
    void SetUp() override {
        UiEvents::SetUp();
        menu = MakeCanvas("Menu");
        // The highest control of the menu. A first pick by position would land here, so a focus on
        // Play shows that firstSelected was used.
        settings = MakeButton(menu, "Settings", 1700, 50);
        play = MakeButton(menu, "Play", 800, 800, 300, 100);
        // Level 1 is centred at x 950, right above Play's centre, and Level 0 lies to its left. So
        // Up leads from Play to Level 1, and Left from there to Level 0.
        levels[0] = MakeButton(menu, "Level 0", 700, 500);
        levels[1] = MakeButton(menu, "Level 1", 900, 500);
        auto* scope = menu->AddComponent<FocusScope>();
        scope->firstSelected = play->gameObject();

        dialog = MakeCanvas("Dialog", 10);
        // Lies under the dialog's buttons and over the whole menu, which the dialog's order of 10
        // puts below it, so the menu's controls count as covered.
        Box(dialog, "Fog", 0, 0, 1920, 1080);
        confirm = MakeButton(dialog, "Confirm", 1000, 600);
        reject = MakeButton(dialog, "Reject", 700, 600);
        // Closes the dialog from its own click handler, which is also what a cancel sets off,
        // because this button is the scope's cancelButton.
        reject->clicked.Add([this] { dialog->GetComponent<Canvas>()->SetEnabled(false); });
        auto* dialogScope = dialog->AddComponent<FocusScope>();
        dialogScope->firstSelected = reject->gameObject();
        dialogScope->cancelButton = reject;
        dialog->GetComponent<Canvas>()->SetEnabled(false);
    }
    void Frame() { world.Frame(1.0 / 60); }
    // Asks for the owner of the focus frame, not for the selection. The two differ after a pointer
    // press, where a button is selected but no frame is shown.
    std::string Focused() {
        const Selectable* s = events().focusFrameOwner();
        return s ? s->gameObject()->name : "none";
    }
    // Just switches the canvas on. The focus moves into its scope on the next frame, so tests call
    // Frame() before they look.
    void Open(GameObject* canvas) { canvas->GetComponent<Canvas>()->SetEnabled(true); }

    GameObject* menu = nullptr;
    GameObject* dialog = nullptr;
    Button* settings = nullptr;
    Button* play = nullptr;
    Button* levels[2] = {};
    Button* confirm = nullptr;
    Button* reject = nullptr;
};

TEST_F(UiFocus, AMenuFocusesItsMainActionAndADialogOverItGivesTheFocusBack) {
    Frame();
    EXPECT_EQ(Focused(), "Play") << "the menu comes up with its main action focused";
    events().Navigate(MoveDirection::Up);
    events().Navigate(MoveDirection::Left);
    EXPECT_EQ(Focused(), "Level 0");

    Open(dialog);
    Frame();
    EXPECT_EQ(Focused(), "Reject") << "a dialog focuses its safe choice, not the destructive one";
    EXPECT_EQ(events().focusScope(), dialog->GetComponent<FocusScope>());
    events().Navigate(MoveDirection::Left);
    EXPECT_EQ(Focused(), "Reject") << "what the dialog's fog covers is out of reach";
    events().Navigate(MoveDirection::Right);
    EXPECT_EQ(Focused(), "Confirm");

    // Confirm holds the focus when cancel comes, so the count proves that cancel goes to the
    // scope's own button and not to the focused one.
    int confirms = 0;
    confirm->clicked.Add([&] { ++confirms; });
    events().Cancel();
    EXPECT_EQ(confirms, 0);
    EXPECT_FALSE(dialog->GetComponent<Canvas>()->enabled()) << "cancel presses the dialog's back button";
    Frame();
    EXPECT_EQ(Focused(), "Level 0") << "the menu gets back the control it last focused";

    // A dialog forgets its own focus once it closes: it always opens on its safe choice.
    Open(dialog);
    Frame();
    // Leaves the focus on Confirm before closing. If the dialog remembered it the way the menu
    // does, reopening would show Confirm.
    events().Navigate(MoveDirection::Right);
    dialog->GetComponent<Canvas>()->SetEnabled(false);
    Frame();
    Open(dialog);
    Frame();
    EXPECT_EQ(Focused(), "Reject");

    // The last menu going leaves nothing focused (play, where the keys move the character).
    dialog->GetComponent<Canvas>()->SetEnabled(false);
    menu->GetComponent<Canvas>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(events().focusScope(), nullptr);
    EXPECT_EQ(events().selected(), nullptr);
}

TEST_F(UiFocus, TheMainActionIsAwaitedWhileItGrowsInAndAnUnusableFocusReturnsToIt) {
    // Scaled to nothing, Play has no area to focus, while Settings and the levels are ready. The
    // scope has to wait for Play rather than settle for one of them.
    play->transform()->SetLocalScale({0, 0, 1});
    Frame();
    EXPECT_EQ(events().selected(), nullptr) << "nothing else takes the focus meanwhile";
    EXPECT_EQ(Focused(), "none");
    // A second frame at zero size shows that the wait is not given up after the first one.
    Frame();
    play->transform()->SetLocalScale({1, 1, 1});
    Frame();
    EXPECT_EQ(Focused(), "Play");

    events().Navigate(MoveDirection::Up);
    EXPECT_EQ(Focused(), "Level 1");
    levels[1]->interactable = false;
    Frame();
    EXPECT_EQ(Focused(), "Play") << "a focused control that cannot be used any more hands the focus back";
    levels[1]->interactable = true;
    // Puts the focus on Level 1 again, this time to lose it through destruction instead of a
    // cleared flag.
    events().Navigate(MoveDirection::Up);
    Destroy(levels[1]->gameObject());
    Frame();
    Frame();
    EXPECT_EQ(Focused(), "Play");
}

TEST_F(UiFocus, APointerPressHidesTheFrameUntilTheKeysComeBack) {
    Frame();
    EXPECT_TRUE(events().focusVisible());
    // Inside Level 0, which covers 700..800 by 500..550.
    Tap({750, 525});
    Frame();
    EXPECT_EQ(events().selected(), levels[0]->gameObject()) << "a pressed button still becomes the selection";
    EXPECT_EQ(Focused(), "none") << "but shows no focus frame";
    Tap({100, 1000});
    Frame();
    EXPECT_EQ(events().selected(), nullptr) << "a press on nothing lets the focus go, and it stays gone";
    // With nothing selected, the first key gives the focus back without also moving on from it.
    // The scope's firstSelected is used here, not the highest control.
    events().Navigate(MoveDirection::Down);
    EXPECT_EQ(Focused(), "Play") << "a key brings the focus back on the menu's main action";
    EXPECT_TRUE(events().focusVisible());
}

// A 600x400 view over a list of 60 entries, 100 px each in rows of six: ten rows, 1000 px.
class UiScroll : public UiEvents {
protected:
    void SetUp() override {
        UiEvents::SetUp();
        view = Box(canvasObject, "View", 100, 100, 600, 400);
        view->AddComponent<Mask>();
        scroll = view->AddComponent<ScrollRect>();
        // The size passed here does not last: the anchors below take the width from the view, and
        // the grid sets the height from its rows.
        GameObject* list = Box(view, "List", 100, 100, 600, 10, false);
        auto* rect = list->GetComponent<RectTransform>();
        // Stretches the list along the view's top edge. With the pivot at the middle of its own
        // top edge, it grows downwards and position y 0 means that its first row is at the top.
        rect->SetAnchors({0, 1}, {1, 1});
        rect->pivot = {0.5f, 1};
        rect->anchoredPosition = {0, 0};
        rect->sizeDelta = {0, 0};
        auto* grid = list->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 100};
        grid->constraintCount = 6;
        // 60 entries in rows of 6 make 10 rows, 1000 px high. The view shows 400 of them, so the
        // list can scroll by at most 600.
        grid->fitHeightToRows = true;
        scroll->content = rect;
        for (int i = 0; i < 60; ++i) {
            // Position and size do not matter here, because the grid puts every entry into its
            // cell.
            entries.push_back(MakeButton(list, ("Entry " + std::to_string(i)).c_str(), 0, 0));
            // The index is captured by value, so each entry reports its own number after the loop
            // has ended.
            entries.back()->clicked.Add([this, i] { clicked.push_back(i); });
        }
        Canvas::LayoutAll(world);
    }
    // Canvas y points up, so scrolling down moves the list up and makes this grow from 0 at the
    // first row to 600 at the last.
    float Scrolled() const { return scroll->content->anchoredPosition.y; }
    void Frame() { world.Frame(1.0 / 60); }

    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Button*> entries;
    std::vector<int> clicked;
};

TEST_F(UiScroll, ADragScrollsTheListInsteadOfPressingTheEntryAndStopsAtItsEnds) {
    const int finger = 0;
    // y 450 is 350 px below the view's top, so it lies in the fourth row, and x 150 is in the
    // first column: entry 3 * 6 = 18.
    events().ProcessPointer(finger, {150, 450}, true);
    events().ProcessPointer(finger, {150, 444}, true);
    EXPECT_EQ(Scrolled(), 0) << "a finger that wobbles still presses";
    events().ProcessPointer(finger, {150, 444}, false);
    EXPECT_EQ(clicked, (std::vector<int>{18})) << "the entry under it, fourth row";

    clicked.clear();
    // From 450 to 150 the finger travels 300 px and the list moves by just as much, so no distance
    // is lost at the point where the press turns into a drag.
    events().ProcessPointer(finger, {150, 450}, true);
    events().ProcessPointer(finger, {150, 400}, true);
    events().ProcessPointer(finger, {150, 150}, true);
    events().ProcessPointer(finger, {150, 150}, false);
    EXPECT_EQ(clicked, std::vector<int>{}) << "a drag clicks nothing";
    EXPECT_FLOAT_EQ(Scrolled(), 300) << "the list follows the finger";

    // Starts from 300 and moves up another 450 px, which would be 750 and is held at 600.
    events().ProcessPointer(finger, {150, 450}, true);
    events().ProcessPointer(finger, {150, 100}, true);
    events().ProcessPointer(finger, {150, 0}, true);
    events().ProcessPointer(finger, {150, 0}, false);
    EXPECT_FLOAT_EQ(Scrolled(), 600) << "the last row stops at the bottom of the view";
    // 850 px downwards from 600 would give -250, which is held at 0.
    events().ProcessPointer(finger, {150, 150}, true);
    events().ProcessPointer(finger, {150, 1000}, true);
    events().ProcessPointer(finger, {150, 1000}, false);
    EXPECT_FLOAT_EQ(Scrolled(), 0) << "the first row stops at the top";
}

TEST_F(UiScroll, AFlickGlidesToAStop) {
    const int finger = 0;
    events().ProcessPointer(finger, {150, 450}, true);
    // Moves 20 px before each frame, so there is a speed to carry on with at the release. The
    // drags without frames above do not test any glide.
    for (int y = 430; y >= 330; y -= 20) {
        events().ProcessPointer(finger, {150, static_cast<float>(y)}, true);
        Frame();
    }
    events().ProcessPointer(finger, {150, 330}, false);
    const float released = Scrolled();
    Frame();
    EXPECT_GT(Scrolled(), released) << "the list goes on after the finger lifts";
    // 300 frames of 1/60 s are five seconds, enough for the glide to die out. One more frame then
    // has to leave the position exactly as it was.
    for (int i = 0; i < 300; ++i) Frame();
    const float rest = Scrolled();
    Frame();
    EXPECT_EQ(Scrolled(), rest) << "and comes to rest";
    EXPECT_LE(rest, 600);
}

TEST_F(UiScroll, TheWheelAndTheFocusScrollTheListAndTheFocusReachesEntriesOutOfSight) {
    // The wheel event carries no position of its own; it goes to whatever the mouse was last over,
    // so the mouse is put over the view first.
    events().ProcessPointer(MOUSE_POINTER_ID, {300, 300}, false);
    events().ProcessScroll({0, -2});
    EXPECT_FLOAT_EQ(Scrolled(), 180) << "turning the wheel towards you shows what is below";
    // Five steps back would overshoot the 180 px scrolled before, so the list stops at its top.
    events().ProcessScroll({0, 5});
    EXPECT_FLOAT_EQ(Scrolled(), 0);
    events().ProcessPointer(MOUSE_POINTER_ID, {1500, 900}, false);
    events().ProcessScroll({0, -2});
    EXPECT_FLOAT_EQ(Scrolled(), 0) << "only over the view";

    events().SetSelected(entries[0]->gameObject());
    // Walks down the first column, entry 6, 12 and so on to 54. From the fifth row on, the target
    // lies below the view and is masked away, yet it must be reachable.
    for (int row = 1; row < 10; ++row) {
        events().Navigate(MoveDirection::Down);
        // The frame brings the newly selected entry into view. The layout pass further down then
        // refreshes its rectangle before it is measured.
        Frame();
        ASSERT_EQ(events().selected(), entries[row * 6]->gameObject()) << "row " << row;
        Canvas::LayoutAll(world);
        const RectF& e = entries[row * 6]->rectTransform()->screenRect();
        // The view covers y 100..500, so the entry must lie fully inside it, not merely overlap
        // it.
        EXPECT_GE(e.y, 100) << "row " << row << " scrolled into view";
        EXPECT_LE(e.y + e.h, 500) << "row " << row;
    }
    EXPECT_FLOAT_EQ(Scrolled(), 600);
    events().Navigate(MoveDirection::Down);
    EXPECT_EQ(events().selected(), entries[54]->gameObject()) << "the last row has nothing below it";
    for (int row = 8; row >= 0; --row) {
        events().Navigate(MoveDirection::Up);
        Frame();
    }
    EXPECT_EQ(events().selected(), entries[0]->gameObject());
    EXPECT_FLOAT_EQ(Scrolled(), 0);

    // A button just under the view, nearer than the next row: the keys stay in the list while
    // it goes on, and leave it at its end.
    Button* below = MakeButton(canvasObject, "Below", 100, 502, 100, 10);
    // The list is back at the top, so the hidden fifth row would start at y 500, right where Below
    // lies at 502..512. Position alone would let Below win.
    events().SetSelected(entries[0]->gameObject());
    Frame();
    for (int row = 1; row < 10; ++row) {
        events().Navigate(MoveDirection::Down);
        Frame();
    }
    EXPECT_EQ(events().selected(), entries[54]->gameObject());
    events().Navigate(MoveDirection::Down);
    EXPECT_EQ(events().selected(), below->gameObject());
}

TEST_F(UiEvents, ButtonTintFollowsItsState) {
    Button* button = MakeButton(canvasObject, "Tinted", 100, 100);
    // Without a fade the tint reaches its target in one frame, so it can be compared exactly.
    button->colors.fadeDuration = 0;
    button->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    button->colors.disabledColor = {1, 1, 1, 0.25f};
    auto* image = button->GetComponent<Image>();
    // Runs a frame first, because a change of state reaches the image's tint in the frame update.
    auto tint = [&] {
        world.Frame(1.0 / 60);
        return image->tint();
    };
    EXPECT_EQ(tint(), Color::White());
    events().ProcessPointer(MOUSE_POINTER_ID, {120, 120}, false);
    EXPECT_EQ(tint(), Color(0.9f, 0.9f, 0.9f, 1));
    // The mouse is both over the button and pressing it, and the pressed colour wins over the
    // highlighted one.
    events().ProcessPointer(MOUSE_POINTER_ID, {120, 120}, true);
    EXPECT_EQ(tint(), Color(0.5f, 0.5f, 0.5f, 1));
    events().ProcessPointer(MOUSE_POINTER_ID, {120, 120}, false);
    // The mouse still hovers here, so the disabled colour has to win over the highlighted one as
    // well.
    button->interactable = false;
    EXPECT_EQ(tint(), Color(1, 1, 1, 0.25f));
    // The tint's alpha of 0.25 times the group alpha of 0.5 passed in gives 0.125.
    EXPECT_FLOAT_EQ(image->DrawColor(0.5f).a, 0.125f) << "tint and group alpha multiply";
}

// Registered for the data-bound click below.
class ClickCounter : public Behaviour {
public:
    int clicks = 0;
    // Holds the argument of the latest CountBy call. Count() leaves it alone, so the two bindings
    // on one button can be checked apart.
    int last = 0;
    void Count() { ++clicks; }
    void CountBy(int amount) { last = amount; }
};

// Makes the type and its two methods known by name, which is how the menu data below finds them as
// "ClickCounter.Count" and "ClickCounter.CountBy".
TRICKSTEP_REGISTER_COMPONENT(ClickCounter) {
    type.Method("Count", &ClickCounter::Count).Method("CountBy", &ClickCounter::CountBy);
}

TEST_F(UiEvents, ScriptClicksByPathThroughTheEventPath) {
    // A menu built from data, onClick bound to a registered method.
    auto prefab = Prefab::Parse(R"({
        "name": "Menu",
        "components": [{ "type": "Canvas" }, { "type": "ClickCounter" }],
        "children": [
          { "name": "Play", "components": [
              { "type": "RectTransform", "sizeDelta": [300, 100], "anchoredPosition": [0, -200] },
              { "type": "Image", "color": "#40C0FF" },
              { "type": "Button", "onClick": [{ "target": "@", "call": "ClickCounter.Count" },
                                              { "target": "@", "call": "ClickCounter.CountBy", "args": [7] }] }],
            "children": [{ "name": "Label", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "Text", "text": "Play", "alignment": "Center", "raycastTarget": false }] }] },
          { "name": "Locked", "components": [
              { "type": "RectTransform", "anchoredPosition": [0, 200] },
              { "type": "Image" }, { "type": "Button", "interactable": false }] },
          { "name": "Hidden", "active": false, "components": [{ "type": "Image" }, { "type": "Button" }] },
          { "name": "Title", "components": [{ "type": "Text", "text": "Trick <sprite name=CoinGold> step" }] },
          { "name": "Cover", "components": [
              { "type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [400, 400] },
              { "type": "Image", "color": [0, 0, 0, 0.5] }] }
        ] })",
                                "Prefabs/UI/TestMenu");
    ASSERT_TRUE(prefab);
    GameObject* menu = Instantiate(world, *prefab);
    ASSERT_NE(menu, nullptr);
    // The counter sits on the menu's root while the button is on a child, so both bound calls have
    // to find their way to the root.
    auto* counter = menu->GetComponent<ClickCounter>();
    ASSERT_NE(counter, nullptr);

    std::string error;
    EXPECT_TRUE(UIScript::Click(world, "/Menu/Play", error)) << error;
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->last, 7);
    // The label is no raycast target and would be missed by a pointer, but a click by path starts
    // at the named object and climbs from there.
    EXPECT_TRUE(UIScript::Click(world, "/Menu/Play/Label", error)) << "a label clicks its button: " << error;
    EXPECT_EQ(counter->clicks, 2);

    // Pairs an object with a part of the message expected for it. Each row is a different reason
    // to refuse a click.
    struct Failure {
        const char* path;
        const char* says;
    };
    const Failure failures[] = {{"/Menu/Nope", "no such object"},
                                {"/Menu/Hidden", "inactive"},
                                {"/Menu/Title", "nothing on it or above it takes clicks"},
                                {"/Menu/Locked", "not interactable"}};
    for (const Failure& f : failures) {
        // Emptied before each call so that a message left by the row before cannot satisfy the
        // checks.
        error.clear();
        EXPECT_FALSE(UIScript::Click(world, f.path, error)) << f.path;
        EXPECT_NE(error.find(f.says), std::string::npos) << error;
        EXPECT_NE(error.find(f.path), std::string::npos) << error;
    }
    // With the flag out of the way, the next obstacle shows: Cover is a later sibling at the same
    // position and lies over the button.
    menu->FindChild("Locked")->GetComponent<Button>()->interactable = true;
    EXPECT_FALSE(UIScript::Click(world, "/Menu/Locked", error));
    EXPECT_NE(error.find("covered by /Menu/Cover"), std::string::npos) << error;

    // Each entry pairs a path with the raw text, so the sprite tag comes back as written and not
    // as drawn.
    const auto texts = UIScript::Texts(world);
    using Texts = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(texts,
              (Texts{{"/Menu/Play/Label", "Play"}, {"/Menu/Title", "Trick <sprite name=CoinGold> step"}}));
    menu->FindChild("Play")->SetActive(false);
    // Play's label goes with its parent, which leaves Title as the one text still shown.
    EXPECT_EQ(UIScript::Texts(world).size(), 1u) << "labels under inactive objects are left out";
}

// A canvas in a world whose input system feeds the UI, as the game runs it.
class UiInput : public ::testing::Test {
protected:
    // The canvas object was already created by its member initializer. The screen size is given to
    // both the canvases and the input system, so positions mean the same pixels to each.
    UiInput() {
        world.AddSubsystem(&input);
        world.AddSubsystem(&ui);
        Canvas::SetScreen(world, {1920, 1080}, {0, 0, 1920, 1080});
        input.SetScreenSize(1920, 1080);
        canvas->AddComponent<Canvas>();
    }

    // Both systems stand before world, so they outlive it when the members are destroyed in
    // reverse order.
    InputSystem input;
    UISystem ui;
    World world;
    // Depends on world being declared above it.
    GameObject* canvas = world.CreateGameObject("Canvas");
};

// Mouse, touch and the UI map's keys arrive through the input system, event by event.
TEST_F(UiInput, PointersAndNavigationComeFromTheInputSystem) {
    // Places a 200 by 100 button with its top at y 100. There is no layout call here; the first
    // frame does that before the input is checked.
    auto button = [&](const char* name, float x) {
        GameObject* o = world.CreateGameObject(name, canvas->transform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
        rect->anchoredPosition = {x, -100};
        rect->sizeDelta = {200, 100};
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    };
    Button* left = button("Left", 100);
    Button* right = button("Right", 400);
    int leftClicks = 0, rightClicks = 0;
    left->clicked.Add([&] { ++leftClicks; });
    right->clicked.Add([&] { ++rightClicks; });
    // Injected positions are fractions of the screen. This one is pixel 200, 150, inside Left's
    // 100..300 by 100..200.
    const glm::vec2 onLeft{200.0f / 1920, 150.0f / 1080};

    input.InjectTouch(onLeft, true);
    world.Frame(1.0 / 60);
    EXPECT_EQ(leftClicks, 0);
    input.InjectTouch(onLeft, false);
    world.Frame(1.0 / 60);
    EXPECT_EQ(leftClicks, 1);

    // A press and release within one frame is still a click.
    input.InjectPointer(onLeft, true);
    // Both events are queued before the frame runs. If the system looked just at the final state,
    // which is up, the click would be lost.
    input.InjectPointer(onLeft, false);
    world.Frame(1.0 / 60);
    EXPECT_EQ(leftClicks, 2);
    // The mouse is up again but still rests on Left, so it counts as being over the UI.
    EXPECT_TRUE(ui.events().IsPointerOverUI());

    // Holds the key for one frame and lets go in the next, so that pressing the same key again
    // counts as a new press.
    auto press = [&](const char* key) {
        input.InjectKey(key, true);
        world.Frame(1.0 / 60);
        input.InjectKey(key, false);
        world.Frame(1.0 / 60);
    };
    // The clicks have left Left selected. Without this the first arrow would move on to Right at
    // once.
    ui.events().SetSelected(nullptr);
    press("rightArrow");
    EXPECT_EQ(ui.events().selected(), left->gameObject()) << "the first move selects the first control";
    press("rightArrow");
    EXPECT_EQ(ui.events().selected(), right->gameObject());
    // Submits the selection, which is Right by now, through the same clicked signal a pointer
    // would raise.
    press("enter");
    EXPECT_EQ(rightClicks, 1);
}

// A number field types only while it holds the selection, and keeps to its limit.
TEST_F(UiInput, ANumberFieldTypesDigitsAndMinusWhileSelected) {
    GameObject* fieldObject = world.CreateGameObject("Level", canvas->transform());
    auto* rect = fieldObject->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
    rect->anchoredPosition = {100, -100};
    rect->sizeDelta = {200, 100};
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputField>();
    // The field keeps its text itself and shows it through this child, so the checks below compare
    // both.
    field->textComponent = world.CreateGameObject("Text", fieldObject->transform())->AddComponent<Text>();
    field->characterLimit = 3;
    // One full press per call, spread over two frames, so the same key can be typed twice in a
    // row, as backspace is below.
    auto type = [&](const char* key) {
        input.InjectKey(key, true);
        world.Frame(1.0 / 60);
        input.InjectKey(key, false);
        world.Frame(1.0 / 60);
    };

    type("1");
    EXPECT_EQ(field->text, "") << "not selected: the keys go elsewhere";
    // Pixel 200, 150 lies within the field's 100..300 by 100..200. Both events go in before one
    // frame, as a quick click would.
    input.InjectPointer({200.0f / 1920, 150.0f / 1080}, true);
    input.InjectPointer({200.0f / 1920, 150.0f / 1080}, false);
    world.Frame(1.0 / 60);
    ASSERT_EQ(ui.events().selected(), fieldObject) << "a click puts the selection in the field";
    // The text grows "-", "-4", stays for the letter, becomes "-42", and the 7 is refused because
    // the minus counts towards the limit of three.
    for (const char* key : {"minus", "4", "a", "2", "7"}) type(key);
    EXPECT_EQ(field->text, "-42") << "letters are not typed and the fourth character is over the limit";
    EXPECT_EQ(field->textComponent->text, "-42");
    // Two deletions leave "-", so the 9 that follows makes "-9" and shows that there is room again
    // below the limit.
    type("backspace");
    type("backspace");
    type("9");
    EXPECT_EQ(field->text, "-9");
    EXPECT_EQ(field->textComponent->text, "-9");
}

}  // namespace
