#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Window.h"
#include "engine/core/AssetPaths.h"
#include "engine/store/ObjectLoader.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// The showcase (a tile map, a dozen sprites rotated, mirrored, tinted and flat, a particle
// burst, a UI panel) and the game's busiest screens: the menu and a level in play.
constexpr const char* SCENES[] = {"Showcase", "Menu", "PlayScene"};

bool LoadScene(World& world, const std::string& name) {
    const std::string file = "Scenes/" + name + ".json";
    std::ifstream in(world.services().assets().Resolve(file));
    if (!in) return false;
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!ObjectLoader::BuildScene(nlohmann::json::parse(in), file, roots, world)) return false;
    for (auto& root : roots) world.Adopt(std::move(root), nullptr);
    return true;
}

// One drawn frame at 1280x720 with the software renderer: clear, cull, sort and draw every
// renderable, then the UI (the frame logic around it is measured elsewhere).
void BM_DrawSceneSoftware(benchmark::State& state) {
    const std::string name = SCENES[state.range(0)];
    state.SetLabel(name);
    Window window;
    if (!window.OpenOffscreen(1280, 720)) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    World world;
    auto* render =
        static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>(window.renderer())));
    auto* ui = static_cast<UISystem*>(world.AddSubsystem(std::make_unique<UISystem>()));
    if (!LoadScene(world, name)) {
        state.SkipWithError("scene missing");
        return;
    }
    // Long enough for the level to load and the curtain to open.
    for (int i = 0; i < 150; ++i) world.Frame(1.0 / 60);
    Renderer& renderer = *window.renderer();
    const Camera* camera = Camera::main(world);
    if (!camera) {
        state.SkipWithError("no camera");
        return;
    }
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
BENCHMARK(BM_DrawSceneSoftware)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Start-up: painting every recipe of assets/Sprites into the atlas.
void BM_BakeAtlas(benchmark::State& state) {
    const AssetPaths assets(AssetPaths::Find());
    SpriteAtlas atlas;
    for (auto _ : state) {
        atlas.LoadFolder(assets.Resolve("Sprites"));
        benchmark::DoNotOptimize(atlas.count());
    }
    state.counters["sprites"] = static_cast<double>(atlas.count());
}
BENCHMARK(BM_BakeAtlas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
