/*
 * Refreshes the stored level total and the visit counter when the menu starts; the play scene
 * later draws its fallback level from that total.
 */
#include "game/Manager/MenuManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/Manager/AssetManager.h"
#include "game/Manager/HUDManager.h"
#include "game/Utilities/Constants.h"
#include "game/Utilities/PlayerPrefsManager.h"
#include "game/Utilities/SaturatingAdd.h"

namespace game {

void MenuManager::Start() {
    // The HUD is optional here: without one, the counting below still runs.
    if (HUDManager* hud = HUDManager::Instance(world())) hud->ShowHideLeftPanel(true);
    const int count =
        static_cast<int>(AssetManager::LoadResourcesAll(world(), Constants::PATH_LEVEL_PREFAB).size());
    engine::Log::Info(TOTAL_LEVEL_MSG + std::to_string(count));
    PlayerPrefsManager::SetTotalLevel(world().prefs(), count);
    TotalLevel = PlayerPrefsManager::TotalLevel(world().prefs());
    // The sum goes through SaturatingAdd because a plain int + 1 at the largest value would be
    // undefined.
    PlayerPrefsManager::SetCountTimeInGame(
        world().prefs(), SaturatingAdd(PlayerPrefsManager::CountTimeInGame(world().prefs()), 1));
}

TRICKSTEP_REGISTER_COMPONENT(MenuManager) {
    type.Field("IsPersistence", &MenuManager::IsPersistence).Field("TotalLevel", &MenuManager::TotalLevel);
}

}  // namespace game
