/*
 * Ties each direction to its name in the registry, so an enumerator added to the enum needs a
 * matching pair in this table.
 */
#include "game/Objects/MovementDirection.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_ENUM(MovementDirection, {{"none", MovementDirection::none},
                                            {"up", MovementDirection::up},
                                            {"down", MovementDirection::down},
                                            {"left", MovementDirection::left},
                                            {"right", MovementDirection::right}});

}  // namespace game
