#pragma once

namespace game {

// Stored as an int under the level's name; a missing key reads Locked.
enum class LevelStatus { Locked = 0, Unlocked = 1, Completed = 2 };

}  // namespace game
