#pragma once

#include <array>

#include <glm/glm.hpp>

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

// One point of a contact as the receiving side sees it: `normal` points from the other collider
// toward the receiving one (a body landing on the ground gets (0, 1), the ground gets (0, -1)).
struct ContactPoint2D {
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};
    // Distance between the surfaces; negative while they overlap.
    float separation = 0.0f;
};

// What OnCollisionEnter2D and OnCollisionExit2D receive. `collider` and `gameObject` are the
// other side; `otherCollider` is the receiving side's own collider.
struct Collision2D {
    static constexpr int MAX_CONTACTS = 8;

    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    // The bodies the two colliders belong to; null for a collider without a Rigidbody2D.
    Rigidbody2D* rigidbody = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // The other side's velocity minus the receiving side's, as the contact began.
    glm::vec2 relativeVelocity{0.0f};
    // Zero in exit callbacks.
    int contactCount = 0;
    std::array<ContactPoint2D, MAX_CONTACTS> contacts{};

    const ContactPoint2D& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
};

}  // namespace engine
