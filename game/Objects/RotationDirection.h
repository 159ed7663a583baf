#pragma once

#include <cstdint>

namespace game {

// A sense of turning, shared by the rotating objects and the pendulum; the numbers are what level
// data stores.
enum class RotationDirection : std::int32_t { none = 0, clockwise = 1, anticlockwise = 2 };

}  // namespace game
