#pragma once

namespace game {

// Typed accessors of the level-progress preferences; every call reads or writes the store.
struct PlayerPrefsManager {
    static int LevelSelected();
    static void SetLevelSelected(int value);
    static int LevelReached();
    static void SetLevelReached(int value);
    static int PlayerLife();
    static void SetPlayerLife(int value);
    static int CountTimeInGame();
    static void SetCountTimeInGame(int value);
    static int TotalLevel();
    static void SetTotalLevel(int value);
};

}  // namespace game
