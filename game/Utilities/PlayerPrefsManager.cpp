#include "game/Utilities/PlayerPrefsManager.h"

#include "engine/store/Preferences.h"
#include "game/Utilities/Constants.h"

namespace game {

using engine::PlayerPrefs;

int PlayerPrefsManager::LevelSelected() { return PlayerPrefs::GetInt(Constants::PREF_LEVEL_SELECTED, 0); }
void PlayerPrefsManager::SetLevelSelected(int value) { PlayerPrefs::SetInt(Constants::PREF_LEVEL_SELECTED, value); }
int PlayerPrefsManager::LevelReached() { return PlayerPrefs::GetInt(Constants::PREF_LEVEL_REACHED, 0); }
void PlayerPrefsManager::SetLevelReached(int value) { PlayerPrefs::SetInt(Constants::PREF_LEVEL_REACHED, value); }
int PlayerPrefsManager::PlayerLife() { return PlayerPrefs::GetInt(Constants::PREF_PLAYER_LIFE, 3); }
void PlayerPrefsManager::SetPlayerLife(int value) { PlayerPrefs::SetInt(Constants::PREF_PLAYER_LIFE, value); }
int PlayerPrefsManager::CountTimeInGame() { return PlayerPrefs::GetInt(Constants::PREF_COUNT_TIME_INGAME, 0); }
void PlayerPrefsManager::SetCountTimeInGame(int value) {
    PlayerPrefs::SetInt(Constants::PREF_COUNT_TIME_INGAME, value);
}
int PlayerPrefsManager::TotalLevel() { return PlayerPrefs::GetInt(Constants::PREF_TOTAL_LEVEL, 0); }
void PlayerPrefsManager::SetTotalLevel(int value) { PlayerPrefs::SetInt(Constants::PREF_TOTAL_LEVEL, value); }

}  // namespace game
