#pragma once

namespace game {

// Where the play scene's current level stands.
enum class LevelState { Ready = 0, Playing = 1, Failed = 2, Complete = 3 };

}  // namespace game
