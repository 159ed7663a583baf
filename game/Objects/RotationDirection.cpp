/*
 * Pairs the three turning senses with their names in the registry; a new enumerator needs its own
 * pair here.
 */
#include "game/Objects/RotationDirection.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_ENUM(RotationDirection, {{"none", RotationDirection::none},
                                            {"clockwise", RotationDirection::clockwise},
                                            {"anticlockwise", RotationDirection::anticlockwise}});

}  // namespace game
