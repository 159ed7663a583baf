/*
 * Fills in one entry of the level list and starts its level on a click. Setup stores the index and
 * brings label, button and lock object in line with it. OnClick saves the index as the selected
 * level before it loads the play scene, because that scene is the same for every entry.
 */
#include "game/Level/LevelLoadItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Audio/AudioManager.h"
#include "game/Manager/HUDManager.h"
#include "game/Utilities/Constants.h"
#include "game/Utilities/PlayerPrefsManager.h"

namespace game {

void LevelLoadItem::Setup(int levelIndex, bool isLocked) {
    _levelIndex = levelIndex;
    if (_levelIndexText) _levelIndexText->text = std::to_string(levelIndex);
    _levelIsLocked = isLocked;
    if (engine::Button* button = GetComponent<engine::Button>()) button->interactable = !isLocked;
    if (_lockGroup) _lockGroup->SetActive(isLocked);
}

void LevelLoadItem::OnClick() {
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::buttonClick);
    PlayerPrefsManager::SetLevelSelected(world().prefs(), _levelIndex);
    // With a HUD the load goes through it with a delay of 0.5; without one the scene is loaded
    // directly. The return keeps it from being requested twice.
    if (HUDManager* hud = HUDManager::Instance(world())) {
        hud->LoadToSceneAsync(Constants::SCENE_PLAY_NAME, LOAD_DELAY);
        return;
    }
    world().scenes().LoadScene(Constants::SCENE_PLAY_NAME);
}

TRICKSTEP_REGISTER_COMPONENT(LevelLoadItem) {
    type.Field("_levelIndexText", &LevelLoadItem::_levelIndexText)
        .Field("_levelIndex", &LevelLoadItem::_levelIndex)
        .Field("_levelIsLocked", &LevelLoadItem::_levelIsLocked)
        .Field("_lockGroup", &LevelLoadItem::_lockGroup)
        .Method("OnClick", &LevelLoadItem::OnClick);
}

}  // namespace game
