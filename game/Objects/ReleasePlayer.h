#pragma once

namespace engine {
class GameObject;
}

namespace game {

// Puts a player carried anywhere under `piece` (by a moving platform, by the finish) back at the
// scene root, keeping its world position, so that destroying the piece does not take it along.
void ReleasePlayer(engine::GameObject& piece);

}  // namespace game
