#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
// How a body is drawn between physics steps (50 a second, drawn frames at 60 or more).
enum class RigidbodyInterpolation2D { None, Interpolate };

// A body of the physics world. Colliders on its object and on descendants without a body of
// their own belong to it. The settings below may be written directly (they reach the body before
// the next physics step) or through the setters, which apply at once. Angles are in degrees.
//
// Its transform and the body stay in sync: moving the transform by code (or moving an ancestor,
// which is how a parent carries it) teleports the body before the next step; after a step the
// body writes its position and z rotation back. A body whose ancestor body moved in the same step
// keeps its own motion and is carried by the ancestor's (where the two touch, only across the
// contact normal: along it the contact already pushed it).
//
// With interpolation on, drawing shows the body (and everything under it) between its poses at
// the end of the last two steps, so it moves on every drawn frame; the transform that game code
// and physics read keeps the simulated pose. Moves of its transform outside FixedUpdate are
// teleports, drawn at once.
class Rigidbody2D final : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    // Used by dynamic bodies, whatever the size of their colliders.
    float mass = 1.0f;
    float gravityScale = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    // False takes the body out of the simulation: no motion, no contacts, not seen by queries.
    bool simulated = true;
    // On for what the eye follows: the player, moving platforms, projectiles.
    RigidbodyInterpolation2D interpolation = RigidbodyInterpolation2D::None;

    void SetBodyType(RigidbodyType2D type);
    void SetMass(float value);
    void SetGravityScale(float scale);
    void SetFreezeRotation(bool freeze);
    void SetSimulated(bool value);

    glm::vec2 velocity() const;
    void SetVelocity(const glm::vec2& velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    glm::vec2 position() const;
    // Teleports the body and its transform.
    void SetPosition(const glm::vec2& position);
    float rotation() const;
    void SetRotation(float degrees);

    // Moves the body to the target during the next step: a kinematic body travels there (so what
    // it touches sees its speed), a dynamic or static one is placed there before the step.
    void MovePosition(const glm::vec2& position);
    // The same for the rotation; a kinematic body turns the shorter way round.
    void MoveRotation(float degrees);

    // Force acts over the next step (N); Impulse changes the velocity at once (N·s).
    void AddForce(const glm::vec2& force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsAwake() const;
    void WakeUp();
    // True while the body exists in the physics world (its object is active).
    bool hasBody() const { return m_body != nullptr; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;
    friend class SpringJoint2D;

    // What the body was last given, to notice direct writes of the fields.
    struct Applied {
        RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
        float mass = 1.0f;
        float gravityScale = 1.0f;
        float linearDrag = 0.0f;
        float angularDrag = 0.05f;
        bool freezeRotation = false;
        bool simulated = true;
    };

    PhysicsWorld* m_physics = nullptr;
    b2Body* m_body = nullptr;
    std::vector<Collider2D*> m_colliders;
    Applied m_applied;
    std::uint32_t m_id = 0;
    std::size_t m_index = 0;
    // Velocity given before the body exists.
    glm::vec2 m_pendingVelocity{0.0f};
    float m_pendingAngularVelocity = 0.0f;
    bool m_hasMovePosition = false;
    bool m_hasMoveRotation = false;
    bool m_restoreVelocity = false;
    glm::vec2 m_movePosition{0.0f};
    float m_moveRotation = 0.0f;  // radians
    glm::vec2 m_savedVelocity{0.0f};
    float m_savedAngularVelocity = 0.0f;
    // The pose last written to or read from the transform.
    glm::vec2 m_syncedPosition{0.0f};
    float m_syncedAngle = 0.0f;
    // The pose as the last Box2D step began (after moves by code).
    glm::vec2 m_stepStartPosition{0.0f};
    // Interpolated drawing runs from the pose at the end of the step before the last one to the
    // pose at the end of the last one.
    glm::vec2 m_drawFromPosition{0.0f};
    float m_drawFromAngle = 0.0f;
    glm::vec2 m_drawToPosition{0.0f};
    float m_drawToAngle = 0.0f;
    int m_depth = 0;
};

}  // namespace engine
