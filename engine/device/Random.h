#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Clock;
class Services;

// The game's one random generator. A given seed yields the same sequence on every platform: the
// engine is std::mt19937 (fully specified by the standard) and the mapping to ranges is our own,
// because the std distributions differ between standard libraries.
//
// Without a Seed() call it seeds itself from the run's clock on first use and logs the seed, so a
// run can be repeated with --seed. A service: one generator per run (world().random()).
class Random {
public:
    explicit Random(const Clock& clock) : m_clock(clock) {}
    explicit Random(Services& services);

    void Seed(std::uint32_t seed);
    std::uint32_t CurrentSeed();

    // Uniform in [minInclusive, maxExclusive); an empty range (max <= min) answers minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive], both ends reachable; the bounds may come in either order.
    float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends reachable.
    float Value();
    // The next raw 32-bit draw.
    std::uint32_t NextUInt();

private:
    std::mt19937& Engine();

    const Clock& m_clock;
    bool m_seeded = false;
    std::uint32_t m_seed = 0;
    std::mt19937 m_engine;
};

}  // namespace engine
