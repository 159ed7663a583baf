#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// The character's animation state. Each name is also the animation trigger the state fires.
enum class CharacterActionState : std::int32_t {
    idle = 0,
    kick = 1,
    attack = 2,
    damage = 3,
    walk = 4,
    run = 5,
    push = 6,
    pull = 7,
    jump = 8,
    win = 9,
    die = 10,
    sit = 11,
};

// "idle", "run", ...; "" for a value outside the enumeration.
std::string_view CharacterActionName(CharacterActionState state);

}  // namespace game
