/*
 * Keeps a status for each named level in the preferences and moves progress along the Levels list.
 * All reads and writes go through GetLevelStatus and SetLevelStatus, with the level's name as the
 * key. MarkLevelComplete also compares that name with the active scene's, so level names and scene
 * names must agree.
 */
#include "game/Level/LevelManager.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"

namespace game {

// A level with nothing saved counts as Locked. The status is stored as its number, so renumbering
// LevelStatus would change the meaning of saved progress.
LevelStatus LevelManager::GetLevelStatus(const engine::PreferencesStore& prefs, LevelName level) {
    return static_cast<LevelStatus>(prefs.GetInt(ToString(level), static_cast<int>(LevelStatus::Locked)));
}

void LevelManager::SetLevelStatus(engine::PreferencesStore& prefs, LevelName level, LevelStatus levelStatus) {
    prefs.SetInt(ToString(level), static_cast<int>(levelStatus));
}

void LevelManager::Start() {
    UnlockFirstLevel();
}

void LevelManager::ResetLevelProgress() {
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        SetLevelStatus(world().prefs(), Levels[i], i == 0 ? LevelStatus::Unlocked : LevelStatus::Locked);
    }
}

void LevelManager::UnlockFirstLevel() {
    if (Levels.empty()) return;
    // Only a Locked first level is changed, so a start after it was completed keeps that status.
    if (GetLevelStatus(world().prefs(), Levels.front()) == LevelStatus::Locked)
        SetLevelStatus(world().prefs(), Levels.front(), LevelStatus::Unlocked);
}

void LevelManager::MarkLevelComplete() {
    const engine::SceneInfo active = world().scenes().GetActiveScene();
    // With three levels and the second one's scene active, the second becomes Completed and the
    // third Unlocked. The last level has no successor to unlock, and a scene that is not in the
    // list changes nothing.
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        if (ToString(Levels[i]) != active.name) continue;
        SetLevelStatus(world().prefs(), Levels[i], LevelStatus::Completed);
        if (i + 1 < Levels.size()) SetLevelStatus(world().prefs(), Levels[i + 1], LevelStatus::Unlocked);
        return;
    }
}

int LevelManager::GetLatestUnlockedLevelNo() const {
    int latest = 0;
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        // Completed levels do not count: Completed, Unlocked, Locked gives 1, while three
        // Completed levels give 0.
        if (GetLevelStatus(world().prefs(), Levels[i]) == LevelStatus::Unlocked) latest = static_cast<int>(i);
    }
    return latest;
}

void LevelManager::UnlockAllLevels() {
    for (LevelName level : Levels) SetLevelStatus(world().prefs(), level, LevelStatus::Unlocked);
}

void LevelManager::GoToNextLevel() {
    // Follows the build order, not the Levels list.
    world().scenes().LoadScene(world().scenes().GetActiveScene().buildIndex + 1);
}

void LevelManager::GoToLatestUnlockedLevel() {
    world().scenes().LoadScene(LATEST_LEVEL_SCENE);
}

TRICKSTEP_REGISTER_COMPONENT(LevelManager) {
    type.Field("persistent", &LevelManager::persistent)
        .Field("Levels", &LevelManager::Levels)
        .Method("ResetLevelProgress", &LevelManager::ResetLevelProgress)
        .Method("UnlockFirstLevel", &LevelManager::UnlockFirstLevel)
        .Method("MarkLevelComplete", &LevelManager::MarkLevelComplete)
        .Method("UnlockAllLevels", &LevelManager::UnlockAllLevels)
        .Method("GoToNextLevel", &LevelManager::GoToNextLevel)
        .Method("GoToLatestUnlockedLevel", &LevelManager::GoToLatestUnlockedLevel);
}

}  // namespace game
