#include "engine/device/Random.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"

namespace engine {

Random& World::random() {
    return services().Get<Random>();
}

Random::Random(Services& services) : Random(services.Get<Clock>()) {}

std::mt19937& Random::Engine() {
    if (!m_seeded) {
        const auto ms = static_cast<std::uint64_t>(m_clock.NowUnixMs());
        Seed(static_cast<std::uint32_t>(ms ^ (ms >> 32)));
        Log::Info("Random seeded from the clock: {}", m_seed);
    }
    return m_engine;
}

void Random::Seed(std::uint32_t seed) {
    m_seeded = true;
    m_seed = seed;
    m_engine.seed(seed);
}

std::uint32_t Random::CurrentSeed() {
    Engine();
    return m_seed;
}

std::uint32_t Random::NextUInt() {
    return static_cast<std::uint32_t>(Engine()());
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely: draws in the incomplete last block of `span`
    // values are thrown away.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    std::uint32_t draw = NextUInt();
    while (draw > limit) draw = NextUInt();
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + draw % span);
}

float Random::Value() {
    // 24 bits are all a float in [0, 1] can hold evenly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    // Separate statements so no compiler fuses them into an FMA, which would change the last bit on
    // some platforms and break determinism.
    const double span = static_cast<double>(maxInclusive) - static_cast<double>(minInclusive);
    const double offset = span * static_cast<double>(t);
    const double value = static_cast<double>(minInclusive) + offset;
    const auto [lo, hi] = std::minmax(minInclusive, maxInclusive);
    return std::clamp(static_cast<float>(value), lo, hi);
}

}  // namespace engine
