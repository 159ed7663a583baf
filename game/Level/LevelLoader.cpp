/*
 * Ties a button to one named level: the level's saved status decides whether the button can be
 * used, and a click loads the scene of that name. Awake finds the button and subscribes, Start
 * sets its first state, and OnDestroy unsubscribes.
 */
#include "game/Level/LevelLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/Level/LevelManager.h"

namespace game {

void LevelLoader::Awake() {
    if (!levelBtn) levelBtn = GetComponent<engine::Button>();
    if (engine::Button* button = levelBtn.Get())
        m_clickToken = button->clicked.Add([this] { onLevelBtnClick(); });
}

void LevelLoader::OnDestroy() {
    // The callback holds a bare pointer to this object, so it must be removed before the object
    // goes away.
    if (engine::Button* button = levelBtn.Get()) button->clicked.Remove(m_clickToken);
}

void LevelLoader::Start() {
    RefreshLevelStatus();
}

void LevelLoader::RefreshLevelStatus() {
    if (levelBtn)
        levelBtn->interactable =
            LevelManager::GetLevelStatus(world().prefs(), levelName) != LevelStatus::Locked;
}

void LevelLoader::onLevelBtnClick() {
    // The status is read afresh, since it may have changed after the last RefreshLevelStatus.
    if (LevelManager::GetLevelStatus(world().prefs(), levelName) == LevelStatus::Locked) {
        engine::Log::Info(LOCKED_MSG);
        return;
    }
    world().scenes().LoadScene(ToString(levelName));
}

TRICKSTEP_REGISTER_COMPONENT(LevelLoader) {
    type.Field("levelBtn", &LevelLoader::levelBtn)
        .Field("levelName", &LevelLoader::levelName)
        .Method("RefreshLevelStatus", &LevelLoader::RefreshLevelStatus)
        .Method("onLevelBtnClick", &LevelLoader::onLevelBtnClick);
}

}  // namespace game
