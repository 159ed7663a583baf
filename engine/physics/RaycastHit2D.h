#pragma once

#include <glm/glm.hpp>

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

// The closest hit of a cast. Reads as false when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    glm::vec2 point{0.0f};
    // Surface normal of what was hit, pointing back toward the cast.
    glm::vec2 normal{0.0f};
    // How far the ray or shape travelled before the hit (0 when it started overlapping).
    float distance = 0.0f;
    // distance / the requested distance.
    float fraction = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

}  // namespace engine
