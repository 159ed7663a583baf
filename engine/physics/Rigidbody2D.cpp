/*
 * Passes settings, velocity, pose and forces on to a Box2D body that PhysicsWorld creates on
 * enable and destroys on disable. Awake has to run first, since it stores the world pointer that
 * the later lifecycle calls and the setters test. While no body exists, velocities wait in pending
 * fields and poses go through the transform alone, but forces are dropped. Angles are degrees in
 * the public calls and radians towards Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose2D.h"

namespace engine {

using namespace pose2d;

TRICKSTEP_REGISTER_ENUM(RigidbodyType2D, {{"Dynamic", RigidbodyType2D::Dynamic},
                                          {"Kinematic", RigidbodyType2D::Kinematic},
                                          {"Static", RigidbodyType2D::Static}});

TRICKSTEP_REGISTER_ENUM(RigidbodyInterpolation2D, {{"None", RigidbodyInterpolation2D::None},
                                                   {"Interpolate", RigidbodyInterpolation2D::Interpolate}});

TRICKSTEP_REGISTER_COMPONENT(Rigidbody2D) {
    type.Field("bodyType", &Rigidbody2D::bodyType)
        .Field("mass", &Rigidbody2D::mass)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Field("linearDrag", &Rigidbody2D::linearDrag)
        .Field("angularDrag", &Rigidbody2D::angularDrag)
        .Field("freezeRotation", &Rigidbody2D::freezeRotation)
        .Field("simulated", &Rigidbody2D::simulated)
        .Field("interpolation", &Rigidbody2D::interpolation)
        .Method("WakeUp", &Rigidbody2D::WakeUp);
}

void Rigidbody2D::Awake() {
    m_physics = &PhysicsWorld::Of(world());
    m_physics->Add(*this);
}

void Rigidbody2D::OnEnable() {
    if (m_physics) m_physics->CreateBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (m_physics) m_physics->DestroyBody(*this);
}

void Rigidbody2D::OnDestroy() {
    if (!m_physics) return;
    m_physics->DestroyBody(*this);
    m_physics->Remove(*this);
    m_physics = nullptr;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    // Before Awake or after OnDestroy only the field changes, as there is no world to apply it to;
    // the setters for mass, gravity, rotation lock and simulation follow the same pattern.
    bodyType = type;
    if (m_physics) m_physics->ApplySettings(*this);
}

void Rigidbody2D::SetMass(float value) {
    mass = value;
    if (m_physics) m_physics->ApplySettings(*this);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale = scale;
    if (m_physics) m_physics->ApplySettings(*this);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation = freeze;
    if (m_physics) m_physics->ApplySettings(*this);
}

void Rigidbody2D::SetSimulated(bool value) {
    simulated = value;
    if (m_physics) m_physics->ApplySettings(*this);
}

glm::vec2 Rigidbody2D::velocity() const {
    return m_body ? ToGlm(m_body->GetLinearVelocity()) : m_pendingVelocity;
}

void Rigidbody2D::SetVelocity(const glm::vec2& velocity) {
    if (!m_body) {
        m_pendingVelocity = velocity;
        return;
    }
    m_body->SetLinearVelocity(ToB2(velocity));
    // Box2D wakes a body by itself only for a non-zero velocity, so this also wakes a sleeping one
    // that is set to zero.
    if (m_body->GetType() != b2_staticBody) m_body->SetAwake(true);
}

float Rigidbody2D::angularVelocity() const {
    // The pending value is already in degrees, so only Box2D's radians are converted.
    return m_body ? glm::degrees(m_body->GetAngularVelocity()) : m_pendingAngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!m_body) {
        m_pendingAngularVelocity = degreesPerSecond;
        return;
    }
    m_body->SetAngularVelocity(glm::radians(degreesPerSecond));
    if (m_body->GetType() != b2_staticBody) m_body->SetAwake(true);
}

glm::vec2 Rigidbody2D::position() const {
    return m_body ? ToGlm(m_body->GetPosition()) : glm::vec2(transform()->position());
}

float Rigidbody2D::rotation() const {
    return glm::degrees(m_body ? m_body->GetAngle() : ZAngle(transform()->rotation()));
}

void Rigidbody2D::SetPosition(const glm::vec2& position) {
    Transform& t = *transform();
    // Keeps the transform's z, which a 2D body does not have.
    t.SetPosition({position.x, position.y, t.position().z});
    if (!m_body) return;
    m_body->SetTransform(ToB2(position), m_body->GetAngle());
    if (m_body->GetType() != b2_staticBody) m_body->SetAwake(true);
    // Records the pose as already shared, so the write above does not count as a separate move of
    // the transform by code.
    m_syncedPosition = position;
}

void Rigidbody2D::SetRotation(float degrees) {
    Transform& t = *transform();
    const float angle = glm::radians(degrees);
    t.SetRotation(WithZAngle(t.rotation(), angle));
    if (!m_body) return;
    m_body->SetTransform(m_body->GetPosition(), angle);
    if (m_body->GetType() != b2_staticBody) m_body->SetAwake(true);
    m_syncedAngle = angle;
}

void Rigidbody2D::MovePosition(const glm::vec2& position) {
    // Only stores the target for the next step; a second call before then replaces the first.
    m_hasMovePosition = true;
    m_movePosition = position;
}

void Rigidbody2D::MoveRotation(float degrees) {
    m_hasMoveRotation = true;
    m_moveRotation = glm::radians(degrees);
}

void Rigidbody2D::AddForce(const glm::vec2& force, ForceMode2D mode) {
    // Unlike a velocity, a force given without a body is not kept for later; kinematic and static
    // bodies ignore it too.
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        // An impulse of 6 on a mass of 2 adds 3 to the speed at once, while a force of 6 adds 6 /
        // 2 * 0.02 = 0.06 over one step at 50 steps a second. The last argument wakes a sleeping
        // body.
        m_body->ApplyLinearImpulseToCenter(ToB2(force), true);
    } else {
        m_body->ApplyForceToCenter(ToB2(force), true);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        m_body->ApplyAngularImpulse(torque, true);
    } else {
        m_body->ApplyTorque(torque, true);
    }
}

bool Rigidbody2D::IsAwake() const {
    return m_body && m_body->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (m_body && m_body->GetType() != b2_staticBody) m_body->SetAwake(true);
}

}  // namespace engine
