#pragma once

#include <cstdint>

namespace engine {

// The game's one random generator. A given seed yields the same sequence on every platform: the
// engine is std::mt19937 (fully specified by the standard) and the mapping to ranges is our own,
// because the std distributions differ between standard libraries.
//
// Without a Seed() call it seeds itself from the device clock on first use and logs the seed, so a
// run can be repeated with --seed.
class Random {
public:
    static void Seed(std::uint32_t seed);
    static std::uint32_t CurrentSeed();

    // Uniform in [minInclusive, maxExclusive); an empty range (max <= min) answers minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive], both ends reachable; the bounds may come in either order.
    static float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends reachable.
    static float Value();
    // The next raw 32-bit draw.
    static std::uint32_t NextUInt();
};

}  // namespace engine
