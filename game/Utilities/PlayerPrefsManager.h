#pragma once

namespace engine {
class PreferencesStore;
}

namespace game {

// Typed accessors of the level-progress preferences; every call reads or writes the store.
//
// Level indices run 0..MAX_LEVEL_INDEX and the level count up to one more. A stored level value
// outside its range (a file edited by hand, or damaged) reads as the nearest value in range, with
// one warning; the store then holds that value, so the next read is quiet and no level
// arithmetic ever meets a number near the ends of int.
struct PlayerPrefsManager {
    static constexpr int MAX_LEVEL_INDEX = 10000;

    static int LevelSelected(engine::PreferencesStore& prefs);
    static void SetLevelSelected(engine::PreferencesStore& prefs, int value);
    static int LevelReached(engine::PreferencesStore& prefs);
    static void SetLevelReached(engine::PreferencesStore& prefs, int value);
    static int PlayerLife(const engine::PreferencesStore& prefs);
    static void SetPlayerLife(engine::PreferencesStore& prefs, int value);
    static int CountTimeInGame(const engine::PreferencesStore& prefs);
    static void SetCountTimeInGame(engine::PreferencesStore& prefs, int value);
    static int TotalLevel(engine::PreferencesStore& prefs);
    static void SetTotalLevel(engine::PreferencesStore& prefs, int value);

    // `index` moved into 0..MAX_LEVEL_INDEX.
    static int ClampLevelIndex(long long index);
};

}  // namespace game
