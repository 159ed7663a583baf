#pragma once

namespace game {

// The daily-reward data asset (Resources/Data/DailyBonusRewardConfig.json).
struct DailyBonusRewardConfig {
    // Coins of one claim of the start menu's free-coin offer.
    int freeCoin = 200;
};

}  // namespace game
