#pragma once

#include <string>

namespace game {

// The scenes of the older level system. A value's name is both its preference key (holding its
// LevelStatus) and the name of its scene.
enum class LevelName { None = 0, Level1 = 1, Level2 = 2, Level3 = 3, Level4 = 4, Level5 = 5, Level6 = 6 };

std::string ToString(LevelName level);

}  // namespace game
