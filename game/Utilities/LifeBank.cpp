/*
 * Reads two integer preferences straight from the store on each call and keeps no copy.
 */
#include "game/Utilities/LifeBank.h"

#include "engine/store/Preferences.h"

namespace game {

int LifeBank::Get(const engine::PreferencesStore& prefs) {
    return prefs.GetInt(PREF_LIFE_COUNT, 0);
}

int LifeBank::Foods(const engine::PreferencesStore& prefs) {
    return prefs.GetInt(PREF_FOODS, 0);
}

}  // namespace game
