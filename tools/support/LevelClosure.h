#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/physics/Physics2D.h"

namespace tools {

// The player's collider as the fill moves it: its size, its offset from the object's origin and
// the object's layer (which decides what it collides with).
struct PlayerShape {
    glm::vec2 size{0.7f, 0.8f};
    glm::vec2 offset{0.0f};
    int layer = 0;
};

// Where the space the character can reach from the spawn goes too far. Points are positions of
// the character (its object's origin), in the level's coordinates.
struct LevelClosure {
    // The spawn itself overlaps something solid or deadly: there is nothing to fill.
    bool spawnBlocked = false;
    // A position whose collider crosses the edge of the wide view: the level is open there.
    std::optional<glm::vec2> leak;
    // A position whose collider leaves the playable area (under the HUD band, or past its sides)
    // while staying in the view.
    std::optional<glm::vec2> outsidePlay;
};

// Flood-fills the empty space of a world's physics from `spawn` at the player's size
// and reports where it escapes. Walls are the static solid colliders the player collides with
// (tile maps included), one-way platforms excepted; death zones and static "Trap" colliders end
// the fill too, since the character dies there. Anything that moves (kinematic or dynamic
// bodies) or is inactive is no wall: it may not be there when the character comes by.
LevelClosure FillFromSpawn(engine::Physics2D& physics, glm::vec2 spawn, const PlayerShape& player);

}  // namespace tools
