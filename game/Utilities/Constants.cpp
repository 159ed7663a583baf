/*
 * Builds a level's prefab path: index 7 gives "Prefabs/Levels/Level_7".
 */
#include "game/Utilities/Constants.h"

namespace game {

std::string Constants::LevelPrefabPath(int index) {
    std::string path = PATH_LEVEL_PREFAB_FORMAT;
    path.replace(path.find("{0}"), 3, std::to_string(index));
    return path;
}

}  // namespace game
