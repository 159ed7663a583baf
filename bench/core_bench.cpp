/*
 * Times World::Frame under two loads, a thousand updating behaviours and ten thousand looping
 * coroutines. Each benchmark builds its world and runs warm-up frames before it reads the
 * allocation count, which keeps set-up out of the figure. A single allocation anywhere in the
 * timed loop then fails the run.
 */
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

struct Spinner : Behaviour {
    float angle = 0;
    void Update() override { angle += 0.01f; }
};

// Budget: the world's own overhead for a frame of 1000 behaviours with Update <= 50 us, and no
// heap allocation once the frame is steady.
void BM_FrameWith1000Behaviours(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i) world.CreateGameObject("Spinner")->AddComponent<Spinner>();
    for (int i = 0; i < 3; ++i) world.Frame(FRAME);
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) world.Frame(FRAME);
    const std::size_t allocations = bench::AllocationCount() - before;
    // A total over the whole timed loop, not a figure per frame.
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a steady frame allocated on the heap");
}
BENCHMARK(BM_FrameWith1000Behaviours)->Unit(benchmark::kMicrosecond);

// Gives the coroutines a behaviour to be started on, without an Update of its own to add to the
// timing.
struct Host : Behaviour {};

// Never finishes, so no routine ends or has to be restarted while allocations are being counted.
Routine Looping() {
    for (;;) co_await NextFrame();
}

// 10,000 routines each resumed once per frame.
void BM_TenThousandRoutineResumes(benchmark::State& state) {
    World world;
    auto* host = world.CreateGameObject("Host")->AddComponent<Host>();
    for (int i = 0; i < 10000; ++i) host->StartCoroutine(Looping());
    world.Frame(FRAME);
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) world.Frame(FRAME);
    const std::size_t allocations = bench::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("resuming routines allocated on the heap");
}
BENCHMARK(BM_TenThousandRoutineResumes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
