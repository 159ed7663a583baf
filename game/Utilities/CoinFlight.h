#pragma once

namespace engine {
class World;
}

namespace game {

// Coins burst from the screen centre and fly into the HUD coin counter of `world`; `credit`
// coins go to its user record when the last piece lands. `shownValue` is what the pieces stand
// for, which some rewards draw apart from what they pay.
void FlyCoinsToCounter(engine::World& world, double shownValue, int credit);

}  // namespace game
