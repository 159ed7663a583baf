#pragma once

#include <string>

namespace engine {
class PreferencesStore;
}

namespace game {

// The life bank of the life menus, the preference "LifeCount", and the fruit ("Foods") traded
// for it. It is not the play life counter (the user record's LifeCount, shown on the HUD): deaths
// never touch the bank, and an empty bank never ends a run. Missing keys read 0.
struct LifeBank {
    static inline const std::string PREF_LIFE_COUNT = "LifeCount";
    static inline const std::string PREF_FOODS = "Foods";

    static int Get(const engine::PreferencesStore& prefs);
    static int Foods(const engine::PreferencesStore& prefs);
};

}  // namespace game
