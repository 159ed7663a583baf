#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"

namespace engine {

class LoadContext;

// Builds clips from recipes (assets/Audio/*.json):
//   { "volume": 0.8, "seed": 1,
//     "voices": [ { "wave": "square", "duty": 0.25, "frequency": 660, "slideTo": 990,
//                   "slideCurve": "exponential", "start": 0, "duration": 0.12, "volume": 1,
//                   "envelope": { "attack": 0.005, "decay": 0.04, "sustain": 0.5, "release": 0.06 },
//                   "lowpass": 4000 } ],
//     "patterns": [ { "wave": "triangle", "tempo": 140, "gate": 0.85, "repeat": 2,
//                     "notes": "C4 E4 G4:2 - C5:0.5", "volume": 0.5, "envelope": { ... } } ] }
// Waves: sine, square (duty), triangle, saw, noise (a sample-and-hold at `frequency`).
// A voice plays `duration` seconds and then its release; `note` ("A4") may stand for
// `frequency`. Pattern tokens are NOTE[:beats] or "-" (rest), or "x" for a hit at the
// pattern's `frequency`; a beat is 60/tempo seconds and each note is held for `gate` of it.
// The clip lasts until the last sound ends, or `duration` when given (for loops).
// Noise comes from a seeded generator, so the same recipe always gives the same samples.
// Reading a recipe is cheap and tells the clip's length; rendering it is not (a minute of music
// takes a good part of a second), so the two can happen apart, on different threads.
class Synthesizer {
public:
    static constexpr double MAX_LENGTH = 60.0;

    // A recipe read and checked: everything Render needs, nothing that refers back to the JSON.
    class Score {
    public:
        Score();
        ~Score();
        Score(Score&&) noexcept;
        Score& operator=(Score&&) noexcept;
        // The length of the sound in samples (0 before a successful Read).
        std::size_t frames() const;

    private:
        friend class Synthesizer;
        struct Data;
        std::unique_ptr<Data> m_data;
    };

    // On bad input reports one error through `ctx` (with the JSON path) and returns false.
    static bool Read(const nlohmann::json& recipe, LoadContext& ctx, Score& out);
    // The score's samples; safe on any thread. A raised `stop` leaves `out` unfinished.
    static void Render(const Score& score, std::vector<std::int16_t>& out,
                       const std::atomic<bool>* stop = nullptr);
    // Read and Render in one.
    static bool Build(const nlohmann::json& recipe, LoadContext& ctx, AudioClip& out);
};

}  // namespace engine
