/*
 * Registers the reward kinds with the engine, pairing a text name with each enumerator. The list
 * is written by hand, so a new enumerator needs its own pair, and renaming an enumerator does not
 * change the name string beside it.
 */
#include "game/Utilities/RewardType.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_ENUM(RewardType, {{"Gold", RewardType::Gold},
                                     {"Gem", RewardType::Gem},
                                     {"Stamina", RewardType::Stamina},
                                     {"Xp", RewardType::Xp},
                                     {"Secret", RewardType::Secret},
                                     {"Equipment", RewardType::Equipment},
                                     {"Item", RewardType::Item},
                                     {"Hero", RewardType::Hero},
                                     {"RandomEquipment", RewardType::RandomEquipment},
                                     {"RandomMaterial", RewardType::RandomMaterial}});

}  // namespace game
