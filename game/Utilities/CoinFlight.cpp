/*
 * Starts a gold FxCurrency effect at the HUD's centre and credits the user when it finishes.
 */
#include "game/Utilities/CoinFlight.h"

#include <glm/glm.hpp>

#include "game/Manager/HUDManager.h"
#include "game/Manager/UserManager.h"
#include "game/Utilities/FxCurrency.h"

namespace game {

void FlyCoinsToCounter(engine::World& world, double shownValue, int credit) {
    HUDManager* hud = HUDManager::Instance(world);
    const glm::vec3 start = hud ? hud->CenterPosition() : glm::vec3(0.0f);
    engine::Transform* target = hud ? hud->GetGoldTransform() : nullptr;
    // Without a HUD there is no target, so the pieces return to their start. The callback keeps a
    // reference to the world, which must outlive the effect.
    FxCurrency::Show(
        world, start, shownValue,
        [&world, credit] {
            if (UserManager* user = UserManager::Instance(world)) user->AddUserCoin(credit);
        },
        nullptr, target, RewardType::Gold);
}

}  // namespace game
