/*
 * Times a world frame under two tween loads: endless looping tweens, and short delayed calls that
 * are made and finished all the time. Both run untimed frames first, so that one-time allocations
 * are over, then count heap allocations around the timed work and turn the result into an error if
 * there was even one.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A busy screen: every object bobs and pulses forever.
void BM_FrameWithLoopingTweens(benchmark::State& state) {
    engine::World world;
    // Each object gets a move and a scale tween, so the argument 200 means 400 running tweens.
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Transform* t = world.CreateGameObject("Bob")->transform();
        engine::DOLocalMove(t, {0, 1, 0}, 0.8f)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::InOutSine);
        engine::DOScale(t, 1.2f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (int i = 0; i < 10; ++i) world.Frame(FRAME);
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        world.Frame(FRAME);
        allocations += bench::AllocationCount() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a steady frame of looping tweens allocated");
}
BENCHMARK(BM_FrameWithLoopingTweens)->Arg(200)->Unit(benchmark::kMicrosecond);

// Short delayed calls made and finished every frame reuse pooled records.
void BM_FrameWithDelayedCallChurn(benchmark::State& state) {
    engine::World world;
    int fired = 0;
    auto frame = [&] {
        // A delay of 0.05 s is about three frames, so with four new calls a frame roughly a dozen
        // are waiting at once.
        for (int i = 0; i < 4; ++i) engine::DelayedCall(world, 0.05f, [&fired] { ++fired; });
        world.Frame(FRAME);
    };
    // Half a second, ten times the delay, so calls already finish as fast as they are made when
    // counting starts.
    for (int i = 0; i < 30; ++i) frame();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        frame();
        allocations += bench::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(fired);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("pooled delayed calls allocated");
}
BENCHMARK(BM_FrameWithDelayedCallChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
