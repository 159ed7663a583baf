#pragma once

#include "game/Objects/Trap.h"

namespace game {

// A spinning saw: a contact trap that level data names by its kind.
class SawTrap : public Trap {};

}  // namespace game
