#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The one way a hazard kills: `other` dies when it is tagged "Player" and has a life; anything
// else (an enemy, a crate, nothing) is left alone.
void KillPlayer(engine::GameObject* other);

}  // namespace game
