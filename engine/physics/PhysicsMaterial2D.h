#pragma once

namespace engine {

// Surface of a collider. Friction mixes as the geometric mean of the two sides (so a zero-friction
// player never sticks to a wall), bounciness as the larger of the two.
struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0.0f;

    bool operator==(const PhysicsMaterial2D&) const = default;
};

}  // namespace engine
