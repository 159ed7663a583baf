#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A synthesized sound: mono 16-bit samples at SAMPLE_RATE.
struct AudioClip {
    static constexpr int SAMPLE_RATE = 44100;

    std::string name;
    std::vector<std::int16_t> samples;

    double length() const { return static_cast<double>(samples.size()) / SAMPLE_RATE; }
};

}  // namespace engine
