/*
 * Registers the reward types, the step record and the config record, so that the registry knows
 * their fields by name.
 */
#include "game/UI/DailyBonus/DailyBonusRewardConfig.h"

#include "engine/core/Registry.h"

namespace game {

// These names are tied to enum values, not to list positions, so reordering the pairs changes
// nothing.
TRICKSTEP_REGISTER_ENUM(DailyBonusRewardType, {{"COIN", DailyBonusRewardType::COIN},
                                               {"CHARACTER", DailyBonusRewardType::CHARACTER}});

TRICKSTEP_REGISTER_RECORD(DailyRewardItem) {
    type.Field("day", &DailyRewardItem::day)
        .Field("rewardName", &DailyRewardItem::rewardName)
        .Field("rewardType", &DailyRewardItem::rewardType)
        .Field("quantity", &DailyRewardItem::quantity)
        .Field("icon", &DailyRewardItem::icon);
}

TRICKSTEP_REGISTER_RECORD(DailyBonusRewardConfig) {
    type.Field("freeCoin", &DailyBonusRewardConfig::freeCoin)
        .Field("listReward", &DailyBonusRewardConfig::listReward);
}

}  // namespace game
