#pragma once

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

namespace bench {
// Heap allocations made through global operator new since the program started.
std::size_t AllocationCount();

// Times `frame` once per iteration, reports its heap allocations per frame as "allocs/frame" and
// fails the benchmark when any frame allocated: a steady frame must not.
template <typename Frame>
void TimeSteadyFrames(benchmark::State& state, Frame&& frame, const std::string& what) {
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = AllocationCount();
        frame();
        allocations += AllocationCount() - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0)
        state.SkipWithError(("a steady frame of " + what + " allocated on the heap").c_str());
}
}  // namespace bench
