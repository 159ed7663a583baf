// The PhysicsWorld's spring joints: a Box2D distance joint per SpringJoint2D, made once both of
// its bodies exist, remade when what it connects changes, and kept in step with its spring.

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"

namespace engine {

using namespace pose2d;

// Made on first use with Box2D's defaults: a static body at the origin without rotation, so world
// points and its local points are the same.
b2Body* PhysicsWorld::Ground() {
    if (!m_ground) {
        b2BodyDef def;
        m_ground = m_world.CreateBody(&def);
    }
    return m_ground;
}

// Needs both bodies to exist still, since it reaches them through the joint. They are woken so
// that a body held at rest by the spring starts to move.
void PhysicsWorld::DestroyJoint(SpringJoint2D& j) {
    if (!j.m_joint) return;
    j.m_joint->GetBodyA()->SetAwake(true);
    j.m_joint->GetBodyB()->SetAwake(true);
    m_world.DestroyJoint(j.m_joint);
    j.m_joint = nullptr;
}

// Brings the joint in line with the component: drops one that no longer fits, makes a missing one,
// then updates its tuning. Calling it again without changes does nothing to the joint.
void PhysicsWorld::SyncJoint(SpringJoint2D& j) {
    Rigidbody2D* own = j.GetComponent<Rigidbody2D>();
    Rigidbody2D* other = j.connectedBody.Get();
    const bool ready =
        j.isActiveAndEnabled() && own && own->m_body && other != own && (!other || other->m_body);
    if (j.m_joint &&
        (!ready || j.m_madeConnected != other || j.m_madeAnchor != j.anchor ||
         j.m_madeConnectedAnchor != j.connectedAnchor || j.m_madeCollision != j.enableCollision)) {
        DestroyJoint(j);
    }
    if (!ready) return;
    b2Body* bodyA = own->m_body;
    b2Body* bodyB = other ? other->m_body : Ground();
    if (!j.m_joint) {
        const b2Vec2 worldA = bodyA->GetWorldPoint(ToB2(j.anchor));
        // Without a connected body, connectedAnchor is a world point; with one, it is local to
        // that body.
        const b2Vec2 worldB = other ? bodyB->GetWorldPoint(ToB2(j.connectedAnchor)) : ToB2(j.connectedAnchor);
        // Writes the current gap into the component once, at creation. Later edits to distance are
        // picked up by the length comparison below.
        if (j.autoConfigureDistance) j.distance = b2Distance(worldA, worldB);
        b2DistanceJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.localAnchorA = ToB2(j.anchor);
        def.localAnchorB = bodyB->GetLocalPoint(worldB);
        def.length = std::max(j.distance, b2_linearSlop);
        def.minLength = def.length;
        def.maxLength = def.length;
        def.collideConnected = j.enableCollision;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&j);
        j.m_joint = m_world.CreateJoint(&def);
        j.m_madeConnected = other;
        j.m_madeAnchor = j.anchor;
        j.m_madeConnectedAnchor = j.connectedAnchor;
        j.m_madeCollision = j.enableCollision;
        // Real stiffness and damping are not negative, so these values force the tuning below to
        // run for a new joint.
        j.m_stiffness = j.m_damping = -1.0f;
        bodyA->SetAwake(true);
    }
    auto* joint = static_cast<b2DistanceJoint*>(j.m_joint);
    // The stiffness follows the masses, which change when a body changes type.
    float stiffness = 0.0f, damping = 0.0f;
    const bool spring = j.frequency > 0.0f;
    if (spring)
        b2LinearStiffness(stiffness, damping, j.frequency, std::max(0.0f, j.dampingRatio), bodyA, bodyB);
    const float length = std::max(j.distance, b2_linearSlop);
    const bool springNow = joint->GetMinLength() < joint->GetMaxLength();
    if (joint->GetLength() != length || springNow != spring || stiffness != j.m_stiffness ||
        damping != j.m_damping) {
        joint->SetLength(length);
        // Box2D keeps the minimum at or below the maximum, so the order matters. To shorten a
        // rigid joint from 2 to 1, the minimum drops first, the maximum becomes 1, then the
        // minimum rises to 1. Setting the maximum first would leave it at 2.
        joint->SetMinLength(b2_linearSlop);
        joint->SetMaxLength(spring ? b2_maxFloat : length);
        if (!spring) joint->SetMinLength(length);
        joint->SetStiffness(stiffness);
        joint->SetDamping(damping);
        j.m_stiffness = stiffness;
        j.m_damping = damping;
        bodyA->SetAwake(true);
        bodyB->SetAwake(true);
    }
}

}  // namespace engine
