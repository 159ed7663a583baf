/*
 * Maps each accessor pair to one integer key in the store and holds no state of its own. The three
 * level reads share a helper that repairs out-of-range values, so they need a writable store,
 * while the other reads take it const. Setters write the value as given, so the range is applied
 * at the next read.
 */
#include "game/Utilities/PlayerPrefsManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/store/Preferences.h"
#include "game/Utilities/Constants.h"

namespace game {

using engine::PreferencesStore;

namespace {

int ReadInRange(PreferencesStore& prefs, const std::string& key, int highest) {
    const int stored = prefs.GetInt(key, 0);
    const int value = std::clamp(stored, 0, highest);
    // With `highest` at 10000, a stored 12000 becomes 10000 and -5 becomes 0. Writing the result
    // back is what keeps the next read from warning again.
    if (value != stored) {
        engine::Log::Warning("Prefs: \"{}\" holds {}, outside 0..{}; using {}", key, stored, highest, value);
        prefs.SetInt(key, value);
    }
    return value;
}

}  // namespace

// The long long parameter lets a caller pass a sum too large for int; once clamped, the cast loses
// nothing.
int PlayerPrefsManager::ClampLevelIndex(long long index) {
    return static_cast<int>(std::clamp<long long>(index, 0, MAX_LEVEL_INDEX));
}

int PlayerPrefsManager::LevelSelected(PreferencesStore& prefs) {
    return ReadInRange(prefs, Constants::PREF_LEVEL_SELECTED, MAX_LEVEL_INDEX);
}
void PlayerPrefsManager::SetLevelSelected(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_LEVEL_SELECTED, value);
}
int PlayerPrefsManager::LevelReached(PreferencesStore& prefs) {
    return ReadInRange(prefs, Constants::PREF_LEVEL_REACHED, MAX_LEVEL_INDEX);
}
void PlayerPrefsManager::SetLevelReached(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_LEVEL_REACHED, value);
}
int PlayerPrefsManager::PlayerLife(const PreferencesStore& prefs) {
    // A missing key reads 3 here, while the other keys in this struct read 0.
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
int PlayerPrefsManager::TotalLevel(PreferencesStore& prefs) {
    // A count is one more than the last index, so 10001 is still valid.
    return ReadInRange(prefs, Constants::PREF_TOTAL_LEVEL, MAX_LEVEL_INDEX + 1);
}
void PlayerPrefsManager::SetTotalLevel(PreferencesStore& prefs, int value) {
    prefs.SetInt(Constants::PREF_TOTAL_LEVEL, value);
}

}  // namespace game
