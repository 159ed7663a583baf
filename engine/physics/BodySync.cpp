// The PhysicsWorld's bodies: made and unmade with their Rigidbody2D, kept in step with its fields
// and its transform before each step, written back after it, and drawn between steps.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactNormal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using namespace pose2d;

namespace {

b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

void PhysicsWorld::CreateBody(Rigidbody2D& rb) {
    if (rb.m_body) return;
    const Pose pose = WorldPose(*rb.transform());
    b2BodyDef def;
    def.type = ToB2(rb.bodyType);
    def.position = ToB2(pose.position);
    def.angle = pose.angle;
    def.linearVelocity = ToB2(rb.m_pendingVelocity);
    def.angularVelocity = glm::radians(rb.m_pendingAngularVelocity);
    def.gravityScale = rb.gravityScale;
    def.linearDamping = std::max(0.0f, rb.linearDrag);
    def.angularDamping = std::max(0.0f, rb.angularDrag);
    def.fixedRotation = rb.freezeRotation;
    def.enabled = rb.simulated;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    rb.m_body = m_world.CreateBody(&def);
    rb.m_applied = {rb.bodyType,    rb.mass,           rb.gravityScale, rb.linearDrag,
                    rb.angularDrag, rb.freezeRotation, rb.simulated};
    rb.m_syncedPosition = rb.m_drawFromPosition = rb.m_drawToPosition = pose.position;
    rb.m_syncedAngle = rb.m_drawFromAngle = rb.m_drawToAngle = pose.angle;

    // Colliders below that now belong to this body move over to it.
    m_colliderScratch.clear();
    rb.gameObject()->GetComponentsInChildren(m_colliderScratch);
    for (Collider2D* c : m_colliderScratch) {
        // Colliders still waiting for their first fixtures find this body when they get them.
        if (!c->m_wantsPhysics || !c->m_body || c->m_rigidbody == &rb || FindRigidbody(*c) != &rb) continue;
        DestroyFixtures(*c);
        Attach(*c);
    }
    ApplyMass(rb);
}

void PhysicsWorld::DestroyBody(Rigidbody2D& rb) {
    if (!rb.m_body) return;
    rb.m_pendingVelocity = ToGlm(rb.m_body->GetLinearVelocity());
    rb.m_pendingAngularVelocity = glm::degrees(rb.m_body->GetAngularVelocity());
    rb.m_hasMovePosition = rb.m_hasMoveRotation = rb.m_restoreVelocity = false;
    rb.transform()->ClearDrawCorrection();

    // Exit handlers may change the body's colliders and take other bodies away meanwhile.
    const ScratchLists<Collider2D*>::Lease colliders = m_colliderLists.Take();
    colliders->assign(rb.m_colliders.begin(), rb.m_colliders.end());
    const ScratchLists<Collider2D*>::Lease staying = m_colliderLists.Take();
    for (Collider2D* c : *colliders) {
        const bool stays = c->m_wantsPhysics && !c->IsDestroyed() && c->gameObject()->activeInHierarchy();
        if (stays) {
            DestroyFixtures(*c);
            staying->push_back(c);
        } else {
            Leave(*c);
        }
    }
    // A handler of those exits may have taken the body away already.
    if (b2Body* body = rb.m_body) {
        WakeTouching(body);
        rb.m_body = nullptr;
        rb.m_colliders.clear();
        m_world.DestroyBody(body);
    }
    for (Collider2D* c : *staying) {
        if (c->m_wantsPhysics && !c->m_body && !c->IsDestroyed()) Attach(*c);
    }
}

void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.m_body;
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();
    b2MassData data;
    body->GetMassData(&data);
    const float mass = std::max(rb.mass, 1e-4f);
    if (body->GetFixtureList() && data.mass > 0.0f) {
        const float k = mass / data.mass;
        data.I *= k;
    } else {
        data.center.SetZero();
        data.I = mass * 0.1f;
    }
    data.mass = mass;
    body->SetMassData(&data);
    rb.m_applied.mass = rb.mass;
}

void PhysicsWorld::RebuildFixtures(Rigidbody2D& rb) {
    // New fixtures make Box2D look for contacts at the start of the next step, so a body that
    // changed type keeps touching what it touched without a spurious exit and enter.
    for (Collider2D* c : rb.m_colliders) {
        for (b2Fixture* f : c->m_fixtures) rb.m_body->DestroyFixture(f);
        c->m_fixtures.clear();
        BuildFixtures(*c);
    }
}

void PhysicsWorld::ApplySettings(Rigidbody2D& rb) {
    b2Body* body = rb.m_body;
    if (!body) return;
    Rigidbody2D::Applied& applied = rb.m_applied;
    bool massDirty = rb.mass != applied.mass;
    if (rb.bodyType != applied.bodyType) {
        applied.bodyType = rb.bodyType;
        WakeTouching(body);
        body->SetType(ToB2(rb.bodyType));
        RebuildFixtures(rb);
        massDirty = true;
        body->SetAwake(true);
    }
    if (rb.gravityScale != applied.gravityScale) {
        applied.gravityScale = rb.gravityScale;
        body->SetGravityScale(rb.gravityScale);
        body->SetAwake(true);
    }
    if (rb.linearDrag != applied.linearDrag || rb.angularDrag != applied.angularDrag) {
        applied.linearDrag = rb.linearDrag;
        applied.angularDrag = rb.angularDrag;
        body->SetLinearDamping(std::max(0.0f, rb.linearDrag));
        body->SetAngularDamping(std::max(0.0f, rb.angularDrag));
    }
    if (rb.freezeRotation != applied.freezeRotation) {
        applied.freezeRotation = rb.freezeRotation;
        body->SetFixedRotation(rb.freezeRotation);
        massDirty = true;
    }
    if (massDirty) ApplyMass(rb);
    if (rb.simulated != applied.simulated) SetSimulated(rb, rb.simulated);
}

void PhysicsWorld::SetSimulated(Rigidbody2D& rb, bool simulated) {
    rb.m_applied.simulated = simulated;
    b2Body* body = rb.m_body;
    if (!body || body->IsEnabled() == simulated) return;
    if (simulated) {
        body->SetEnabled(true);
        body->SetAwake(true);
        return;
    }
    WakeTouching(body);
    body->SetEnabled(false);
    const ScratchLists<Collider2D*>::Lease colliders = m_colliderLists.Take();
    colliders->assign(rb.m_colliders.begin(), rb.m_colliders.end());
    for (Collider2D* c : *colliders) m_contacts.DropPairs(*c, &rb);
}

void PhysicsWorld::TeleportFromTransform(Rigidbody2D& rb) {
    const Pose pose = WorldPose(*rb.transform());
    b2Body* body = rb.m_body;
    if (ToGlm(body->GetPosition()) != pose.position || !SameAngle(body->GetAngle(), pose.angle)) {
        WakeTouching(body);
        body->SetTransform(ToB2(pose.position), pose.angle);
    }
    rb.m_syncedPosition = pose.position;
    rb.m_syncedAngle = body->GetAngle();
}

void PhysicsWorld::WriteToTransform(Rigidbody2D& rb) {
    const b2Body* body = rb.m_body;
    const glm::vec2 position = ToGlm(body->GetPosition());
    const float angle = body->GetAngle();
    Transform& t = *rb.transform();
    if (position != rb.m_syncedPosition) {
        const float z = t.position().z;
        t.SetPosition({position.x, position.y, z});
        rb.m_syncedPosition = position;
    }
    if (angle != rb.m_syncedAngle) {
        t.SetRotation(WithZAngle(t.rotation(), angle));
        rb.m_syncedAngle = angle;
    }
}

// ---------------------------------------------------------------- around the step

void PhysicsWorld::SyncBodiesBeforeStep(float dt) {
    // Settings written to the fields, transforms moved by code, requested moves.
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody2D& rb = *m_bodies[i];
        if (!rb.m_body) continue;
        ApplySettings(rb);
        if (!rb.m_body) continue;
        if (rb.transform()->hasChanged) TeleportFromTransform(rb);
        b2Body* body = rb.m_body;
        if (rb.m_hasMovePosition || rb.m_hasMoveRotation) {
            const b2Vec2 position = rb.m_hasMovePosition ? ToB2(rb.m_movePosition) : body->GetPosition();
            const float angle = rb.m_hasMoveRotation
                                    ? body->GetAngle() + WrapAngle(rb.m_moveRotation - body->GetAngle())
                                    : body->GetAngle();
            if (body->GetType() == b2_kinematicBody) {
                rb.m_savedVelocity = ToGlm(body->GetLinearVelocity());
                rb.m_savedAngularVelocity = body->GetAngularVelocity();
                rb.m_restoreVelocity = true;
                rb.m_moveRotation = angle;
                const float inv = dt > 0.0f ? 1.0f / dt : 0.0f;
                if (rb.m_hasMovePosition) body->SetLinearVelocity(inv * (position - body->GetPosition()));
                if (rb.m_hasMoveRotation) body->SetAngularVelocity(inv * (angle - body->GetAngle()));
                body->SetAwake(true);
            } else {
                body->SetTransform(position, angle);
                if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
                rb.m_hasMovePosition = rb.m_hasMoveRotation = false;
            }
        }
    }

    for (Rigidbody2D* rb : m_bodies) {
        if (!rb->m_body) continue;
        rb->transform()->hasChanged = false;
        for (Collider2D* c : rb->m_colliders) c->m_transform->hasChanged = false;
    }
    for (std::size_t i = 0; i < m_joints.size(); ++i) SyncJoint(*m_joints[i]);
}

void PhysicsWorld::SyncAfterStep() {
    // Deepest first: a parent written after its child carries the child along, and the child's
    // body then follows its transform. Depths only change with the hierarchy.
    const std::uint64_t hierarchy = m_owner.hierarchyVersion();
    if (m_bodiesChanged || hierarchy != m_depthOrderVersion) {
        m_bodiesChanged = false;
        m_depthOrderVersion = hierarchy;
        m_depthOrder.assign(m_bodies.begin(), m_bodies.end());
        for (Rigidbody2D* rb : m_depthOrder) rb->m_depth = Depth(*rb->transform());
        std::sort(m_depthOrder.begin(), m_depthOrder.end(), [](const Rigidbody2D* a, const Rigidbody2D* b) {
            return a->m_depth != b->m_depth ? a->m_depth > b->m_depth : a->m_id < b->m_id;
        });
    }
    for (Rigidbody2D* rb : m_bodies) {
        b2Body* body = rb->m_body;
        if (!body) continue;
        if (rb->m_restoreVelocity) {
            // Box2D caps a step's travel (2 units, a quarter turn); a longer move still arrives.
            const b2Vec2 position = rb->m_hasMovePosition ? ToB2(rb->m_movePosition) : body->GetPosition();
            const float angle = rb->m_hasMoveRotation ? rb->m_moveRotation : body->GetAngle();
            if (position != body->GetPosition() || angle != body->GetAngle())
                body->SetTransform(position, angle);
            rb->m_hasMovePosition = rb->m_hasMoveRotation = false;
            body->SetLinearVelocity(ToB2(rb->m_savedVelocity));
            body->SetAngularVelocity(rb->m_savedAngularVelocity);
            rb->m_restoreVelocity = false;
        }
    }
    m_writeOrder.clear();
    for (Rigidbody2D* rb : m_depthOrder) {
        const b2Body* body = rb->m_body;
        if (body && body->GetType() != b2_staticBody && body->IsEnabled()) m_writeOrder.push_back(rb);
    }
    for (Rigidbody2D* rb : m_writeOrder) {
        rb->m_stepStartPosition = rb->m_syncedPosition;
        WriteToTransform(*rb);
        rb->transform()->hasChanged = false;
    }
    for (Rigidbody2D* rb : m_writeOrder) {
        if (!rb->transform()->hasChanged) continue;
        Carry(*rb);
        TeleportFromTransform(*rb);
        rb->transform()->hasChanged = false;
    }
    for (Rigidbody2D* rb : m_writeOrder) {
        rb->m_drawToPosition = rb->m_syncedPosition;
        rb->m_drawToAngle = rb->m_syncedAngle;
    }
}

void PhysicsWorld::Carry(Rigidbody2D& rb) {
    // An ancestor body moved by the simulation has dragged this one along by its whole motion.
    // Where the two touch, the contact already pushed this body along the contact normal, so
    // only the motion across the normal is kept from the drag.
    const Rigidbody2D* carrier = nullptr;
    for (const GameObject* o = rb.gameObject()->parent(); o && !carrier; o = o->parent()) {
        carrier = o->GetComponent<Rigidbody2D>();
    }
    if (!carrier || !carrier->m_body) return;
    const b2Vec2 moved = ToB2(carrier->m_syncedPosition - carrier->m_stepStartPosition);
    for (b2ContactEdge* edge = rb.m_body->GetContactList(); edge; edge = edge->next) {
        if (edge->other != carrier->m_body || !edge->contact->IsTouching() || !edge->contact->IsEnabled())
            continue;
        // A trigger of the carrier's pushes nothing.
        const std::optional<b2Vec2> normal = ContactNormal(*edge->contact);
        if (!normal) continue;
        const b2Vec2 along = b2Dot(moved, *normal) * *normal;
        Transform& t = *rb.transform();
        t.SetPosition(t.position() - glm::vec3(along.x, along.y, 0.0f));
        return;
    }
}

// ---------------------------------------------------------------- drawing between steps

namespace {

// Where the transform is now differs from where the last step left the body: code moved it.
bool MovedSinceStep(const Pose& now, const glm::vec2& position, float angle) {
    constexpr float SAME = 1e-4f;
    return glm::any(glm::greaterThan(glm::abs(now.position - position), glm::vec2(SAME))) ||
           std::abs(WrapAngle(now.angle - angle)) > SAME;
}

}  // namespace

bool PhysicsWorld::DrawsInterpolated(const Rigidbody2D& rb) {
    return rb.interpolation == RigidbodyInterpolation2D::Interpolate && rb.m_body && rb.m_body->IsEnabled() &&
           rb.m_body->GetType() != b2_staticBody;
}

void PhysicsWorld::BeforeFixedUpdate() {
    // What moves the body from here to the end of the step (FixedUpdate, the step itself, a
    // carrying parent) is drawn as motion; a move made anywhere else since the last step (a
    // respawn, a portal, an input callback) is a teleport, drawn from where it landed.
    for (Rigidbody2D* rb : m_bodies) {
        if (!DrawsInterpolated(*rb)) continue;
        const Pose now = WorldPose(*rb->transform());
        if (MovedSinceStep(now, rb->m_drawToPosition, rb->m_drawToAngle)) {
            rb->m_drawFromPosition = now.position;
            rb->m_drawFromAngle = now.angle;
        } else {
            rb->m_drawFromPosition = rb->m_drawToPosition;
            rb->m_drawFromAngle = rb->m_drawToAngle;
        }
    }
}

void PhysicsWorld::PlaceDrawnPoses() {
    // Game time runs ahead of the last step by this part of a step; drawing shows each
    // interpolated body that far between its poses at the end of the last two steps, one step
    // behind the simulation, so it moves on every drawn frame even when no step ran.
    const float t = m_owner.fixedStepFraction();
    for (Rigidbody2D* rb : m_bodies) {
        Transform& transform = *rb->transform();
        if (!DrawsInterpolated(*rb)) {
            transform.ClearDrawCorrection();
            continue;
        }
        const Pose now = WorldPose(transform);
        if (MovedSinceStep(now, rb->m_drawToPosition, rb->m_drawToAngle)) {
            transform.ClearDrawCorrection();
            continue;
        }
        const glm::vec2 behind = (1.0f - t) * (rb->m_drawFromPosition - rb->m_drawToPosition);
        const float turnedBack = (1.0f - t) * WrapAngle(rb->m_drawFromAngle - rb->m_drawToAngle);
        if (behind == glm::vec2(0.0f) && turnedBack == 0.0f) {
            transform.ClearDrawCorrection();
            continue;
        }
        transform.SetDrawCorrection({now.position, behind, turnedBack});
    }
}

}  // namespace engine
