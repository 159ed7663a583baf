#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60;

// One frame of the idle menu as the headless game runs it (no drawing): the rain falling from its
// pool, the pulse and the free-coin check. Warmed up past the longest fall, so every drop that
// falls is one the pool made before.
void BM_MenuFrame(benchmark::State& state) {
    World world;
    world.device().SetHeadless(true);
    world.clock().UseFrameTime(true);
    world.AddSubsystem(std::make_unique<InputSystem>(false));
    world.AddSubsystem(std::make_unique<AudioSystem>(true));
    static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>()))->SetDrawing(false);
    world.AddSubsystem(std::make_unique<UISystem>());
    auto scenes = std::make_unique<SceneManager>(world);
    if (!scenes->LoadSceneNow("Menu")) {
        state.SkipWithError("no Menu scene");
        return;
    }
    auto frame = [&world] {
        world.clock().Tick(FRAME);
        world.Frame(FRAME);
    };
    for (int i = 0; i < 60 * 45; ++i) frame();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        frame();
        allocations += bench::AllocationCount() - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    if (allocations != 0) state.SkipWithError("a steady frame of the menu allocated on the heap");
    scenes.reset();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
