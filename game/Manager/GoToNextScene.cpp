#include "game/Manager/GoToNextScene.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/SceneManager.h"
#include "game/Manager/HUDManager.h"
#include "game/Utilities/Constants.h"

namespace game {

void GoToNextScene::Start() {
    if (HUDManager* hud = HUDManager::Instance(world())) {
        hud->LoadToScene(Constants::SCENE_MENU_NAME);
        return;
    }
    // A start scene without a HUD still moves on.
    world().scenes().LoadScene(Constants::SCENE_MENU_NAME);
}

TRICKSTEP_REGISTER_COMPONENT(GoToNextScene) {}

}  // namespace game
