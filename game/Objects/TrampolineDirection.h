#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

namespace game {

// Where a trampoline throws the player, in world axes. Its order is not MovementDirection's.
enum class TrampolineDirection : std::int32_t {
    up = 0,
    down = 1,
    right = 2,
    left = 3,
};

// The unit vector of a direction; none for a value outside the four.
std::optional<glm::vec2> TrampolineImpulseDirection(TrampolineDirection direction);

}  // namespace game
