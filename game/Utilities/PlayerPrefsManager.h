#pragma once

namespace engine {
class PreferencesStore;
}

namespace game {

// Typed accessors of the level-progress preferences; every call reads or writes the store.
struct PlayerPrefsManager {
    static int LevelSelected(const engine::PreferencesStore& prefs);
    static void SetLevelSelected(engine::PreferencesStore& prefs, int value);
    static int LevelReached(const engine::PreferencesStore& prefs);
    static void SetLevelReached(engine::PreferencesStore& prefs, int value);
    static int PlayerLife(const engine::PreferencesStore& prefs);
    static void SetPlayerLife(engine::PreferencesStore& prefs, int value);
    static int CountTimeInGame(const engine::PreferencesStore& prefs);
    static void SetCountTimeInGame(engine::PreferencesStore& prefs, int value);
    static int TotalLevel(const engine::PreferencesStore& prefs);
    static void SetTotalLevel(engine::PreferencesStore& prefs, int value);
};

}  // namespace game
