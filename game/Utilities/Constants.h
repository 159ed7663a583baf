#pragma once

#include <string>

namespace game {

// Preference keys, resource paths, scene names and tags shared by the whole game.
struct Constants {
    static inline const std::string PREF_LEVEL_SELECTED = "LEVEL_SELECTED";
    static inline const std::string PREF_LEVEL_REACHED = "LEVEL_REACHED";
    static inline const std::string PREF_PLAYER_LIFE = "PLAYER_LIFE";
    static inline const std::string PREF_COUNT_TIME_INGAME = "COUNT_TIME_INGAME";
    static inline const std::string PREF_TOTAL_LEVEL = "TOTAL_LEVEL";
    static inline const std::string MAX_DAYLY_FREE_COIN = "Dayly_free_coin";
    static inline const std::string PATH_LEVEL_PREFAB_FORMAT = "Prefabs/Levels/Level_{0}";
    static inline const std::string PATH_LEVEL_PREFAB = "Prefabs/Levels";
    static inline const std::string SCENE_PLAY_NAME = "PlayScene";
    static inline const std::string SCENE_MENU_NAME = "Menu";
    static inline const std::string TAG_TRAP = "Trap";
    static inline const std::string TAG_PLAYER = "Player";
    static inline const std::string TAG_ENEMY = "Enemy";

    // PATH_LEVEL_PREFAB_FORMAT with {0} replaced by the decimal template index.
    static std::string LevelPrefabPath(int index);
};

}  // namespace game
