#pragma once

#include <vector>

#include "game/Level/LevelName.h"
#include "game/Level/LevelStatus.h"
#include "game/Utilities/SceneSingleton.h"

namespace engine {
class PreferencesStore;
}

namespace game {

// The older level system: a status per named level scene in the preferences, and direct loads of
// those scenes. Its start unlocks the first level; the restart journey resets the statuses.
class LevelManager : public SceneSingleton<LevelManager> {
public:
    static constexpr const char* LATEST_LEVEL_SCENE = "LevelTest";

    // In play order.
    std::vector<LevelName> Levels;

    static LevelStatus GetLevelStatus(const engine::PreferencesStore& prefs, LevelName level);
    static void SetLevelStatus(engine::PreferencesStore& prefs, LevelName level, LevelStatus levelStatus);

    // The first level unlocked, every other one locked.
    void ResetLevelProgress();
    void UnlockFirstLevel();
    // The level of the active scene completed, the one after it unlocked.
    void MarkLevelComplete();
    // The position of the last level that is exactly Unlocked; 0 when there is none.
    int GetLatestUnlockedLevelNo() const;
    void UnlockAllLevels();
    // Loads the scene after the active one in the build list.
    void GoToNextLevel();
    void GoToLatestUnlockedLevel();

    void Start() override;
};

}  // namespace game
