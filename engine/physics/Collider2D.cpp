/*
 * Answers world-space questions about a collider and ties its lifetime to the physics world. The
 * box and point queries go through WorldFrame and so follow the current transforms, while the
 * touching queries read the pairs kept by the contact manager. Setters store their value first and
 * then mark the collider. Awake has to run before the other hooks can do anything, since it sets
 * m_physics.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using namespace pose2d;

TRICKSTEP_REGISTER_RECORD(PhysicsMaterial2D) {
    type.Field("friction", &PhysicsMaterial2D::friction).Field("bounciness", &PhysicsMaterial2D::bounciness);
}

namespace {

// The collider's local space in world space, as its fixtures see it.
Frame WorldFrame(const Collider2D& c) {
    const Rigidbody2D* rb = c.attachedRigidbody();
    if (!rb) {
        // With no attached body, the nearest Rigidbody2D is looked for from the object itself
        // upwards; if there is none, the collider's own transform acts as the body.
        for (const GameObject* o = c.gameObject(); o && !rb; o = o->parent())
            rb = o->GetComponent<Rigidbody2D>();
    }
    const Transform& bodyTransform = rb ? *rb->transform() : *c.transform();
    const Pose body = WorldPose(bodyTransform);
    const Frame local = BodyFrame(*c.transform(), bodyTransform);
    // A body at (10, 0) turned by half a circle, with a local position of (2, 0), puts the frame
    // at (8, 0).
    return {body.position + Rotate(local.position, body.angle), body.angle + local.angle, local.scale};
}

}  // namespace

void Collider2D::SetIsTrigger(bool trigger) {
    m_isTrigger = trigger;
    MarkChanged();
}

void Collider2D::SetOffset(const glm::vec2& offset) {
    m_offset = offset;
    MarkChanged();
}

void Collider2D::SetMaterial(const PhysicsMaterial2D& material) {
    m_material = material;
    MarkChanged();
}

void Collider2D::MarkChanged() {
    // Before Awake and after OnDestroy there is no world to tell, but the setter's value is stored
    // all the same.
    if (m_physics) m_physics->Mark(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return m_rigidbody;
}

Bounds2D Collider2D::bounds() const {
    const Frame frame = WorldFrame(*this);
    const glm::vec2 absScale = glm::abs(frame.scale);
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    const int count = shapeCount();
    for (int i = 0; i < count; ++i) {
        const LocalShape2D s = shape(i);
        const glm::vec2 center = frame.Apply(s.center);
        if (s.kind == LocalShape2D::Kind::Circle) {
            const glm::vec2 r(s.radius * std::max(absScale.x, absScale.y));
            lo = glm::min(lo, center - r);
            hi = glm::max(hi, center + r);
            continue;
        }
        const glm::vec2 h = absScale * s.halfSize;
        const glm::vec2 ax = Rotate({h.x, 0.0f}, frame.angle), ay = Rotate({0.0f, h.y}, frame.angle);
        // Summing the absolute half axes gives the reach of the turned box: h = (2, 1) at a
        // quarter turn reaches (1, 2).
        const glm::vec2 reach = glm::abs(ax) + glm::abs(ay);
        lo = glm::min(lo, center - reach);
        hi = glm::max(hi, center + reach);
    }
    // Without primitives lo and hi are still infinite, and their sum would be a NaN centre.
    if (count == 0) return {frame.position, glm::vec2(0.0f)};
    return Bounds2D::FromMinMax(lo, hi);
}

bool Collider2D::OverlapPoint(const glm::vec2& point) const {
    const Frame frame = WorldFrame(*this);
    const glm::vec2 absScale = glm::abs(frame.scale);
    for (int i = 0; i < shapeCount(); ++i) {
        const LocalShape2D s = shape(i);
        // Turning the offset back by the frame's angle lets a box be tested along its own axes;
        // scale is applied to h and r instead.
        const glm::vec2 d = Rotate(point - frame.Apply(s.center), -frame.angle);
        if (s.kind == LocalShape2D::Kind::Circle) {
            const float r = s.radius * std::max(absScale.x, absScale.y);
            if (glm::dot(d, d) <= r * r) return true;
        } else {
            const glm::vec2 h = absScale * s.halfSize;
            if (std::abs(d.x) <= h.x && std::abs(d.y) <= h.y) return true;
        }
    }
    return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return m_physics && m_physics->m_contacts.Touching(*this, other);
}

bool Collider2D::IsTouchingLayers(LayerMask layers) const {
    return m_physics && m_physics->m_contacts.TouchingLayers(*this, layers);
}

void Collider2D::Awake() {
    m_transform = transform();
    m_physics = &PhysicsWorld::Of(world());
    m_physics->Add(*this);
}

void Collider2D::OnEnable() {
    if (!m_physics) return;
    m_wantsPhysics = true;
    m_physics->QueueAttach(*this);
}

void Collider2D::OnDisable() {
    if (m_physics) m_physics->Leave(*this);
}

void Collider2D::OnDestroy() {
    if (!m_physics) return;
    // The three calls need m_physics, so it is cleared last; after that, later hooks and setters
    // skip the physics.
    m_physics->Leave(*this);
    m_physics->Unqueue(*this);
    m_physics->Remove(*this);
    m_physics = nullptr;
}

}  // namespace engine
