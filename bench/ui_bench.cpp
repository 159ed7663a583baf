/*
 * Times the UI on one large set of screens in three ways: a world frame with a resting pointer, a
 * single pointer move, and a draw. Each benchmark attaches a UISystem to a World and calls
 * BuildScreens, which puts three canvases together from anchored children made by Box. Two of them
 * also act as checks: the frame benchmark fails on any heap allocation in its timed frames, and
 * the draw benchmark fails if label text is rasterised again after the first draw.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Makes a child of parent anchored from min to max, given as fractions of the parent's rect. The
// callers here leave size at zero, so the anchors alone set the extent. It returns the rect, and
// callers go through gameObject() to add what the object shows.
RectTransform* Box(World& world, GameObject* parent, const std::string& name, glm::vec2 min, glm::vec2 max,
                   glm::vec2 size = {0, 0}) {
    GameObject* o = world.CreateGameObject(name, parent->transform());
    auto* rect = o->AddComponent<RectTransform>();
    rect->SetAnchors(min, max);
    rect->sizeDelta = size;
    return rect;
}

// A HUD, a menu of 40 buttons with labels, a masked list and a settings panel with sliders:
// about 300 UI objects over three canvases, like the busiest screens of the game.
void BuildScreens(World& world) {
    GameObject* hud = world.CreateGameObject("HUD");
    hud->AddComponent<Canvas>()->sortingOrder = 0;
    // Ten slots along the top tenth of the canvas, each 0.08 wide on a step of 0.1: slot 3 spans x
    // 0.3 to 0.38.
    for (int i = 0; i < 10; ++i) {
        RectTransform* slot =
            Box(world, hud, "Slot " + std::to_string(i), {0.1f * i, 0.9f}, {0.1f * i + 0.08f, 1.0f});
        slot->gameObject()->AddComponent<Image>()->color = {0.2f, 0.2f, 0.3f, 0.8f};
        // The sprite tag makes the label more than plain digits, so text with markup is part of
        // the load.
        Box(world, slot->gameObject(), "Count", {0, 0}, {1, 1})->gameObject()->AddComponent<Text>()->text =
            std::to_string(i * 10) + " <sprite name=CoinGold>";
    }

    GameObject* menu = world.CreateGameObject("Menu");
    menu->AddComponent<Canvas>()->sortingOrder = 10;
    menu->AddComponent<CanvasGroup>();
    RectTransform* grid = Box(world, menu, "Grid", {0.1f, 0.1f}, {0.6f, 0.9f});
    for (int i = 0; i < 40; ++i) {
        // Eight columns by five rows. Cell 13 is column 5, row 1: it starts at x 0.625, y 0.2 and
        // ends at 0.725, 0.35, leaving a gap to its neighbours.
        const float x = 0.125f * static_cast<float>(i % 8), y = 0.2f * static_cast<float>(i / 8);
        RectTransform* cell =
            Box(world, grid->gameObject(), "Level " + std::to_string(i), {x, y}, {x + 0.1f, y + 0.15f});
        cell->gameObject()->AddComponent<Image>();
        cell->gameObject()->AddComponent<Button>();
        Box(world, cell->gameObject(), "Label", {0, 0}, {1, 1})->gameObject()->AddComponent<Text>()->text =
            std::to_string(i + 1);
        Box(world, cell->gameObject(), "Lock", {0.7f, 0.7f}, {1, 1})->gameObject()->AddComponent<Image>();
    }
    RectTransform* list = Box(world, menu, "List", {0.65f, 0.1f}, {0.95f, 0.9f});
    list->gameObject()->AddComponent<Image>();
    list->gameObject()->AddComponent<Mask>();
    for (int i = 0; i < 30; ++i) {
        // Rows go down from the top in steps of 0.1: row 0 starts at 0.9 and row 9 at 0. Rows 10
        // to 29 lie below the list's own rect, so the mask has content to cut off.
        const float y = 1.0f - 0.1f * static_cast<float>(i + 1);
        RectTransform* row =
            Box(world, list->gameObject(), "Row " + std::to_string(i), {0, y}, {1, y + 0.09f});
        row->gameObject()->AddComponent<Image>();
        Box(world, row->gameObject(), "Name", {0, 0}, {0.7f, 1})->gameObject()->AddComponent<Text>()->text =
            "Character " + std::to_string(i);
        Box(world, row->gameObject(), "Icon", {0.75f, 0}, {1, 1})->gameObject()->AddComponent<Image>();
    }

    GameObject* settings = world.CreateGameObject("Settings");
    settings->AddComponent<Canvas>()->sortingOrder = 20;
    for (int i = 0; i < 4; ++i) {
        const float y = 0.2f * static_cast<float>(i + 1);
        RectTransform* root =
            Box(world, settings, "Slider " + std::to_string(i), {0.3f, y}, {0.7f, y + 0.05f});
        auto* slider = root->gameObject()->AddComponent<Slider>();
        Box(world, root->gameObject(), "Background", {0, 0}, {1, 1})->gameObject()->AddComponent<Image>();
        RectTransform* fillArea = Box(world, root->gameObject(), "Fill Area", {0, 0}, {1, 1});
        RectTransform* fill = Box(world, fillArea->gameObject(), "Fill", {0, 0}, {1, 1});
        fill->gameObject()->AddComponent<Image>();
        // The fill is assigned before the value, so the slider already has it when SetValue runs.
        // The four sliders stand at 0, 0.25, 0.5 and 0.75.
        slider->fillRect = fill;
        slider->SetValue(0.25f * static_cast<float>(i));
    }
}

// Budget share: the UI's part of a headless frame (layout, hover, selectable tints) stays well
// inside the 100 us frame, with no heap allocation once steady.
void BM_HeadlessFrameWithBusyUi(benchmark::State& state) {
    // The world gets a plain pointer to ui, so ui is declared first and outlives the world.
    UISystem ui;
    World world;
    world.AddSubsystem(&ui);
    BuildScreens(world);
    // Gives the frames a fixed pointer position; no pointer event is sent while timing.
    ui.events().ProcessPointer(MOUSE_POINTER_ID, {400, 300}, false);
    // The first layout and first-time allocations belong to these frames, not to the count below.
    for (int i = 0; i < 3; ++i) world.Frame(FRAME);
    // Read once around the whole loop, so one allocation in any timed frame is enough to fail the
    // run.
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) world.Frame(FRAME);
    const std::size_t allocations = bench::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a steady UI frame allocated on the heap");
}
BENCHMARK(BM_HeadlessFrameWithBusyUi)->Unit(benchmark::kMicrosecond);

// One pointer event on the busy screens: a fresh layout, a raycast and the hover change.
void BM_PointerMoveOverBusyUi(benchmark::State& state) {
    UISystem ui;
    World world;
    world.AddSubsystem(&ui);
    BuildScreens(world);
    world.Frame(FRAME);
    float x = 0;
    for (auto _ : state) {
        // Sweeps right in steps of 7 up to 1204, then starts again at 0. The position differs from
        // the last one at every event, so no move is a repeat.
        x = x > 1200 ? 0 : x + 7;
        ui.events().ProcessPointer(MOUSE_POINTER_ID, {x, 300}, false);
    }
}
BENCHMARK(BM_PointerMoveOverBusyUi)->Unit(benchmark::kMicrosecond);

// Drawing the busy screens at 1280x720 with the software renderer; labels are rendered once.
void BM_DrawnFrameWithBusyUi(benchmark::State& state) {
    Window window;
    if (!window.OpenOffscreen(1280, 720)) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    UISystem ui;
    World world;
    world.AddSubsystem(&ui);
    BuildScreens(world);
    Renderer& renderer = *window.renderer();
    // Calls no world frame, so the timing covers drawing without the frame logic.
    auto draw = [&] {
        renderer.BeginFrame(Color::Black());
        ui.Draw(renderer);
        renderer.EndFrame();
    };
    // The first draw renders the label text and stays outside the timing. The count taken after it
    // is the baseline that later draws must not raise.
    draw();
    const auto rasterised = Text::rasterisationCount(world);
    for (auto _ : state) draw();
    state.counters["rasterisations"] = static_cast<double>(Text::rasterisationCount(world) - rasterised);
    if (Text::rasterisationCount(world) != rasterised)
        state.SkipWithError("unchanged labels were rendered again");
}
BENCHMARK(BM_DrawnFrameWithBusyUi)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
