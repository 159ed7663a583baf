#include "game/Level/LevelManager.h"

#include "engine/core/Registry.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"

namespace game {

LevelStatus LevelManager::GetLevelStatus(LevelName level) {
    return static_cast<LevelStatus>(
        engine::PlayerPrefs::GetInt(ToString(level), static_cast<int>(LevelStatus::Locked)));
}

void LevelManager::SetLevelStatus(LevelName level, LevelStatus levelStatus) {
    engine::PlayerPrefs::SetInt(ToString(level), static_cast<int>(levelStatus));
}

void LevelManager::Start() {
    UnlockFirstLevel();
}

void LevelManager::ResetLevelProgress() {
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        SetLevelStatus(Levels[i], i == 0 ? LevelStatus::Unlocked : LevelStatus::Locked);
    }
}

void LevelManager::UnlockFirstLevel() {
    if (Levels.empty()) return;
    if (GetLevelStatus(Levels.front()) == LevelStatus::Locked)
        SetLevelStatus(Levels.front(), LevelStatus::Unlocked);
}

void LevelManager::MarkLevelComplete() {
    const engine::SceneInfo active = world().scenes().GetActiveScene();
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        if (ToString(Levels[i]) != active.name) continue;
        SetLevelStatus(Levels[i], LevelStatus::Completed);
        if (i + 1 < Levels.size()) SetLevelStatus(Levels[i + 1], LevelStatus::Unlocked);
        return;
    }
}

int LevelManager::GetLatestUnlockedLevelNo() const {
    int latest = 0;
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        if (GetLevelStatus(Levels[i]) == LevelStatus::Unlocked) latest = static_cast<int>(i);
    }
    return latest;
}

void LevelManager::UnlockAllLevels() {
    for (LevelName level : Levels) SetLevelStatus(level, LevelStatus::Unlocked);
}

void LevelManager::GoToNextLevel() {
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
