#pragma once

namespace game {

// Coins burst from the screen centre and fly into the HUD coin counter; `credit` coins go to the
// user record when the last piece lands. `shownValue` is what the pieces stand for, which some
// rewards draw apart from what they pay.
void FlyCoinsToCounter(double shownValue, int credit);

}  // namespace game
