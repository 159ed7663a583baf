#pragma once

#include <cstdint>

namespace game {

// A direction along the axes, shared by the fan, the enemies and other level objects; the numbers
// are what level data stores.
enum class MovementDirection : std::int32_t { none = 0, up = 1, down = 2, left = 3, right = 4 };

}  // namespace game
