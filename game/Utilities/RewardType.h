#pragma once

namespace game {

// The kind of currency a coin fly effect shows; it picks the piece template.
enum class RewardType {
    Gold = 0,
    Gem = 1,
    Stamina = 2,
    Xp = 3,
    Secret = 4,
    Equipment = 5,
    Item = 6,
    Hero = 7,
    RandomEquipment = 8,
    RandomMaterial = 9,
};

}  // namespace game
