#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class b2Joint;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// A spring between the Rigidbody2D on this object and `connectedBody` (or a fixed point of the
// world when that is empty). `anchor` is in this body's local space, `connectedAnchor` in the
// connected body's (or in world space without one). With `autoConfigureDistance` the rest length
// becomes the anchors' distance each time the joint is made (on enable), written to `distance`.
// `frequency` 0 makes it a rigid rod. Disabling it lets go at once.
class SpringJoint2D final : public Behaviour {
public:
    Ref<Rigidbody2D> connectedBody;
    glm::vec2 anchor{0.0f};
    glm::vec2 connectedAnchor{0.0f};
    bool autoConfigureDistance = true;
    float distance = 1.0f;
    // Oscillations per second of the spring; the stiffness follows from the bodies' masses.
    float frequency = 1.0f;
    // 0 = no damping, 1 = critical.
    float dampingRatio = 0.0f;
    bool enableCollision = false;

    // True while the Box2D joint exists.
    bool isConnected() const { return m_joint != nullptr; }
    // The spring's stiffness (N/m) and damping (N·s/m) as last applied.
    float stiffness() const { return m_stiffness; }
    float damping() const { return m_damping; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;

    PhysicsWorld* m_physics = nullptr;
    b2Joint* m_joint = nullptr;
    std::size_t m_index = 0;
    // What the joint was made with, to notice changes.
    Rigidbody2D* m_madeConnected = nullptr;
    glm::vec2 m_madeAnchor{0.0f};
    glm::vec2 m_madeConnectedAnchor{0.0f};
    bool m_madeCollision = false;
    float m_stiffness = 0.0f;
    float m_damping = 0.0f;
};

}  // namespace engine
