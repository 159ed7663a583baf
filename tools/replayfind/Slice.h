#pragma once

#include <cstdint>
#include <vector>

namespace replayfind {

// The search plays in slices of this many frames; keys change only where a slice starts.
constexpr int SLICE_FRAMES = 4;
// A jump, dash or sword key is tapped: held this many frames, then let go.
constexpr int TAP_FRAMES = 2;

// The keys during one slice: the run direction held (-1 left, 0 none, +1 right) and whether jump,
// dash and the sword are tapped as it starts.
struct Slice {
    std::int8_t run = 0;
    bool jump = false;
    bool dash = false;
    bool attack = false;
    bool operator==(const Slice&) const = default;
};

// A whole run of input from the moment the character takes it.
using Plan = std::vector<Slice>;

}  // namespace replayfind
