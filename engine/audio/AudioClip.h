#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A synthesized sound: mono 16-bit samples at SAMPLE_RATE. A long clip (music) knows its length
// before its samples are made: until they arrive it is not ready, and a source playing it keeps
// time all the same.
struct AudioClip {
    static constexpr int SAMPLE_RATE = 44100;

    std::string name;
    std::vector<std::int16_t> samples;
    std::size_t frames = 0;  // the length in samples when known ahead of them

    std::size_t frameCount() const { return std::max(frames, samples.size()); }
    bool ready() const { return samples.size() >= frames; }
    double length() const { return static_cast<double>(frameCount()) / SAMPLE_RATE; }
};

}  // namespace engine
