#include "game/Utilities/PlayerPrefsManager.h"

#include "engine/store/Preferences.h"
#include "game/Utilities/Constants.h"

namespace game {

using engine::PreferencesStore;

int PlayerPrefsManager::LevelSelected(const PreferencesStore& prefs) {
    return prefs.GetInt(Constants::PREF_LEVEL_SELECTED, 0);
}
void PlayerPrefsManager::SetLevelSelected(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_LEVEL_SELECTED, value);
}
int PlayerPrefsManager::LevelReached(const PreferencesStore& prefs) {
    return prefs.GetInt(Constants::PREF_LEVEL_REACHED, 0);
}
void PlayerPrefsManager::SetLevelReached(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_LEVEL_REACHED, value);
}
int PlayerPrefsManager::PlayerLife(const PreferencesStore& prefs) {
    return prefs.GetInt(Constants::PREF_PLAYER_LIFE, 3);
}
void PlayerPrefsManager::SetPlayerLife(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_PLAYER_LIFE, value);
}
int PlayerPrefsManager::CountTimeInGame(const PreferencesStore& prefs) {
    return prefs.GetInt(Constants::PREF_COUNT_TIME_INGAME, 0);
}
void PlayerPrefsManager::SetCountTimeInGame(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_COUNT_TIME_INGAME, value);
}
int PlayerPrefsManager::TotalLevel(const PreferencesStore& prefs) {
    return prefs.GetInt(Constants::PREF_TOTAL_LEVEL, 0);
}
void PlayerPrefsManager::SetTotalLevel(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_TOTAL_LEVEL, value);
}

}  // namespace game
