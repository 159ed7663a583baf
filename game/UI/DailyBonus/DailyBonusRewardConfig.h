#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace game {

enum class DailyBonusRewardType : std::int32_t { COIN = 0, CHARACTER = 1 };

// One step of the check-in calendar.
struct DailyRewardItem {
    // The cell's caption.
    std::string day;
    // A character step's allowed rarities, separated by commas ("Rare, Epic").
    std::string rewardName;
    DailyBonusRewardType rewardType = DailyBonusRewardType::COIN;
    // The coins of a coin step; a character step pays them instead when no character of its
    // rarities is left to win.
    std::int32_t quantity = 0;
    engine::Sprite icon;
};

// The rewards of the start menu: the calendar's steps and the free-coin offer's amount.
struct DailyBonusRewardConfig {
    static constexpr const char* PATH = "Data/DailyBonusRewardConfig";
    static constexpr std::size_t STEP_COUNT = 7;

    // Coins per claim of the start menu's free-coin offer.
    std::int32_t freeCoin = 200;
    // Step k is entry k.
    std::vector<DailyRewardItem> listReward;
};

using DailyBonusRewardConfigRef = std::shared_ptr<const DailyBonusRewardConfig>;

}  // namespace game
