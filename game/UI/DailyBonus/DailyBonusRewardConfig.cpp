#include "game/UI/DailyBonus/DailyBonusRewardConfig.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_RECORD(DailyBonusRewardConfig) {
    type.Field("freeCoin", &DailyBonusRewardConfig::freeCoin);
}

}  // namespace game
