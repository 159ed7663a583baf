/*
 * Registers the three LevelStatus values under their names, so the registry can pair text with
 * value.
 */
#include "game/Level/LevelStatus.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_ENUM(LevelStatus, {{"Locked", LevelStatus::Locked},
                                      {"Unlocked", LevelStatus::Unlocked},
                                      {"Completed", LevelStatus::Completed}});

}  // namespace game
