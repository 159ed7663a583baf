#include "game/Utilities/CoinFlight.h"

#include <glm/glm.hpp>

#include "game/Manager/HUDManager.h"
#include "game/Manager/UserManager.h"
#include "game/Utilities/FxCurrency.h"

namespace game {

void FlyCoinsToCounter(double shownValue, int credit) {
    HUDManager* hud = HUDManager::Instance();
    const glm::vec3 start = hud ? hud->CenterPosition() : glm::vec3(0.0f);
    engine::Transform* target = hud ? hud->GetGoldTransform() : nullptr;
    FxCurrency::Show(
        start, shownValue,
        [credit] {
            if (UserManager* user = UserManager::Instance()) user->AddUserCoin(credit);
        },
        nullptr, target, RewardType::Gold);
}

}  // namespace game
