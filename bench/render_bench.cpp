#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Window.h"
#include "engine/store/AssetPaths.h"
#include "engine/store/ObjectLoader.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// The showcase scene: a tile map, a dozen sprites rotated, mirrored, tinted and flat, a particle
// burst, and a UI panel with a label, a button and a slider.
bool LoadShowcase(World& world) {
    std::ifstream in(AssetPaths::Resolve("Scenes/Showcase.json"));
    if (!in) return false;
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!ObjectLoader::BuildScene(nlohmann::json::parse(in), "Scenes/Showcase.json", roots)) return false;
    for (auto& root : roots) world.Adopt(std::move(root), nullptr);
    return true;
}

// One drawn frame of the showcase at 1280x720 with the software renderer: clear, cull, sort and
// draw every renderable, then the UI (the frame logic around it is measured elsewhere).
void BM_DrawShowcaseSoftware(benchmark::State& state) {
    Window window;
    if (!window.OpenOffscreen(1280, 720)) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    World world;
    auto* render =
        static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>(window.renderer())));
    auto* ui = static_cast<UISystem*>(world.AddSubsystem(std::make_unique<UISystem>()));
    if (!LoadShowcase(world)) {
        state.SkipWithError("showcase scene missing");
        return;
    }
    for (int i = 0; i < 30; ++i) world.Frame(1.0 / 60);
    Renderer& renderer = *window.renderer();
    const Camera* camera = Camera::main();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        renderer.SetView(camera->View());
        renderer.BeginFrame(camera->backgroundColor, camera->backgroundBottomColor);
        render->DrawWorld(renderer);
        ui->Draw(renderer);
        renderer.EndFrame();
        // Reading one pixel waits for the software renderer to finish the queued drawing.
        std::uint32_t pixel = 0;
        const SDL_Rect one{640, 360, 1, 1};
        SDL_RenderReadPixels(renderer.sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
        allocations += bench::AllocationCount() - before;
    }
    state.counters["quads"] = renderer.drawCount();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / state.iterations());
}
BENCHMARK(BM_DrawShowcaseSoftware)->Unit(benchmark::kMillisecond);

// Start-up: painting every recipe of assets/Sprites into the atlas.
void BM_BakeAtlas(benchmark::State& state) {
    for (auto _ : state) {
        SpriteAtlas::Get().LoadFolder(AssetPaths::Resolve("Sprites"));
        benchmark::DoNotOptimize(SpriteAtlas::Get().count());
    }
    state.counters["sprites"] = static_cast<double>(SpriteAtlas::Get().count());
}
BENCHMARK(BM_BakeAtlas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
