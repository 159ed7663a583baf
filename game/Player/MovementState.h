#pragma once

#include <cstdint>

namespace game {

// What the character was last doing; kept for inspection, nothing steers by it.
enum class MovementState : std::int32_t {
    idle = 0,
    running = 1,
    jumping = 2,
    falling = 3,
    doubleJumping = 4,
    wallSliding = 5,
};

}  // namespace game
