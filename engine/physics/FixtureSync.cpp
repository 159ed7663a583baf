// The PhysicsWorld's colliders: their fixtures are made on the body they belong to (a Rigidbody2D's
// or a static body of their own), rebuilt when their shape, layer or place changes, moved to
// another body after re-parenting, and taken away when the collider leaves.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using namespace pose2d;

namespace {

// Shapes narrower than this would break Box2D's polygon code.
constexpr float MIN_EXTENT = 0.001f;

}  // namespace

// Walks from the collider's own object up through its parents, and the first Rigidbody2D found
// wins, even one that has no Box2D body yet. Callers therefore check m_body themselves before they
// use the result.
Rigidbody2D* PhysicsWorld::FindRigidbody(const Collider2D& collider) const {
    for (const GameObject* o = collider.gameObject(); o; o = o->parent()) {
        if (auto* rb = o->GetComponent<Rigidbody2D>()) return rb;
    }
    return nullptr;
}

void PhysicsWorld::Attach(Collider2D& c) {
    // An attached collider is left as it is, so a second call makes no duplicate fixtures. Moving
    // to another body takes DestroyFixtures first, as SyncCollider does.
    if (c.m_body) return;
    Rigidbody2D* rb = FindRigidbody(c);
    if (rb && !rb->m_body) {
        // That body is about to appear (its OnEnable comes later in this activation) and will
        // take the collider then, else the next step tries again; without a live one the
        // collider stands on its own.
        if (rb->gameObject()->activeInHierarchy() && !rb->IsDestroyed()) {
            Mark(c);
            return;
        }
        rb = nullptr;
    }
    // On a shared body the collider owns just its fixtures. m_ownsBody records which of the two
    // cases holds, and DestroyFixtures relies on it to decide whether the body goes too.
    if (rb) {
        c.m_rigidbody = rb;
        c.m_body = rb->m_body;
        c.m_ownsBody = false;
        rb->m_colliders.push_back(&c);
    } else {
        const Pose pose = WorldPose(*c.transform());
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(pose.position);
        def.angle = pose.angle;
        c.m_body = m_world.CreateBody(&def);
        c.m_ownsBody = true;
        c.m_rigidbody = nullptr;
    }
    c.m_effector = c.gameObject()->GetComponent<PlatformEffector2D>();
    BuildFixtures(c);
    // Creating a fixture with density makes Box2D recompute the body's mass from its shapes, so
    // ApplyMass has to come after the last fixture.
    if (rb) ApplyMass(*rb);
}

// Expects m_body to be set and m_fixtures to be empty, since it appends. Shapes are placed in the
// body's frame; a collider with a body of its own is measured against its own transform.
void PhysicsWorld::BuildFixtures(Collider2D& c) {
    const Transform& bodyTransform = c.m_rigidbody ? *c.m_rigidbody->transform() : *c.transform();
    const Frame frame = BodyFrame(*c.transform(), bodyTransform);
    c.PrepareShapes();
    c.m_layer = c.gameObject()->layer();

    b2FixtureDef def;
    def.friction = std::max(0.0f, c.m_material.friction);
    def.restitution = std::clamp(c.m_material.bounciness, 0.0f, 1.0f);
    def.density = 1.0f;
    def.isSensor = c.m_isTrigger;
    // Box2D keeps this as a raw pointer and ColliderOf turns it back into a collider, so the
    // fixtures must be gone before the collider's memory is.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    const glm::vec2 absScale = glm::abs(frame.scale);
    const int count = c.shapeCount();
    c.m_fixtures.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const LocalShape2D s = c.shape(i);
        const glm::vec2 center = frame.Apply(s.center);
        if (s.kind == LocalShape2D::Kind::Circle) {
            b2CircleShape circle;
            circle.m_p = ToB2(center);
            // A Box2D circle cannot become an ellipse, so the larger scale axis decides: radius
            // 0.5 under scale (2, -3) gives 1.5.
            circle.m_radius = std::max(s.radius * std::max(absScale.x, absScale.y), MIN_EXTENT);
            def.shape = &circle;
            c.m_fixtures.push_back(c.m_body->CreateFixture(&def));
        } else {
            // Mirrored scales count by their size and flat ones are raised to the minimum: half
            // size (0.5, 0.5) under scale (-2, 0) gives (1, 0.001).
            const glm::vec2 half = glm::max(absScale * s.halfSize, glm::vec2(MIN_EXTENT));
            b2PolygonShape box;
            box.SetAsBox(half.x, half.y, ToB2(center), frame.angle);
            def.shape = &box;
            c.m_fixtures.push_back(c.m_body->CreateFixture(&def));
        }
    }
    // The values these fixtures were made from. ShapeChanged compares against them, so an input
    // added to the building above has to be recorded here too, or its changes go unnoticed.
    c.m_built = {c.shapeVersion(), c.m_offset,   frame.position, frame.angle,
                 frame.scale,      c.m_material, c.m_isTrigger};
}

// Undoes Attach and leaves the collider ready for another one. The touching bodies are woken
// first, while the contacts that lead to them still exist.
void PhysicsWorld::DestroyFixtures(Collider2D& c) {
    if (!c.m_body) return;
    WakeTouching(c.m_body);
    if (c.m_ownsBody) {
        // DestroyBody frees the body's fixtures along with it, so here the pointers are merely
        // forgotten; destroying them one by one is for a shared body.
        c.m_fixtures.clear();
        m_world.DestroyBody(c.m_body);
    } else {
        for (b2Fixture* f : c.m_fixtures) c.m_body->DestroyFixture(f);
        c.m_fixtures.clear();
        if (Rigidbody2D* rb = c.m_rigidbody) {
            std::erase(rb->m_colliders, &c);
            ApplyMass(*rb);
        }
    }
    c.m_body = nullptr;
    c.m_rigidbody = nullptr;
    c.m_ownsBody = false;
}

// The flag keeps a collider in the queue at most once, so Unqueue and FlushAttach can treat it as
// the whole truth about membership.
void PhysicsWorld::QueueAttach(Collider2D& c) {
    if (c.m_attachQueued) return;
    c.m_attachQueued = true;
    m_pendingAttach.push_back(&c);
}

void PhysicsWorld::Unqueue(Collider2D& c) {
    if (!c.m_attachQueued) return;
    c.m_attachQueued = false;
    std::erase(m_pendingAttach, &c);
}

void PhysicsWorld::FlushAttach() {
    // The size is read again on each pass and the flag is cleared before attaching, so a collider
    // queued while the loop runs is still handled before the list is cleared.
    for (std::size_t i = 0; i < m_pendingAttach.size(); ++i) {
        Collider2D& c = *m_pendingAttach[i];
        c.m_attachQueued = false;
        // A collider may have left, been destroyed or got a body since it was queued; such entries
        // are skipped.
        if (c.m_wantsPhysics && !c.m_body && !c.IsDestroyed()) Attach(c);
    }
    m_pendingAttach.clear();
}

// Replaces the fixtures on the same body. Unlike DestroyFixtures, it keeps the collider in its
// rigidbody's list, and it drops no contact pairs as Leave does.
void PhysicsWorld::Rebuild(Collider2D& c) {
    if (!c.m_body) return;
    for (b2Fixture* f : c.m_fixtures) c.m_body->DestroyFixture(f);
    c.m_fixtures.clear();
    BuildFixtures(c);
    if (c.m_rigidbody) ApplyMass(*c.m_rigidbody);
}

bool PhysicsWorld::ShapeChanged(Collider2D& c) const {
    const Collider2D::Built& b = c.m_built;
    if (c.m_offset != b.offset || c.m_isTrigger != b.isTrigger || !(c.m_material == b.material) ||
        c.shapeVersion() != b.version) {
        return true;
    }
    // The frame is relative to the body, so a child collider carried along by its rigidbody keeps
    // the same frame and needs no rebuild. The tolerance absorbs rounding from that calculation: a
    // shift from 0.5 to 0.5000005 is ignored.
    if (!c.m_transform->hasChanged) return false;
    const Transform& bodyTransform = c.m_rigidbody ? *c.m_rigidbody->transform() : *c.transform();
    const Frame f = BodyFrame(*c.transform(), bodyTransform);
    constexpr float eps = 1e-6f;
    return glm::any(glm::greaterThan(glm::abs(f.position - b.framePosition), glm::vec2(eps))) ||
           std::abs(f.angle - b.frameAngle) > eps ||
           glm::any(glm::greaterThan(glm::abs(f.scale - b.frameScale), glm::vec2(eps)));
}

void PhysicsWorld::Leave(Collider2D& c) {
    if (!c.m_wantsPhysics && !c.m_body) return;
    c.m_wantsPhysics = false;
    // Read before DestroyFixtures clears it, because DropPairs needs the former body to reach its
    // side. DropPairs comes last since it runs handlers, which then find the collider already
    // detached.
    Rigidbody2D* rb = c.m_rigidbody;
    DestroyFixtures(c);
    m_contacts.DropPairs(c, rb);
}

void PhysicsWorld::Mark(Collider2D& c) {
    if (c.m_marked) return;
    c.m_marked = true;
    m_markedColliders.push_back(&c);
}

// Looks at the colliders on the changed transform's own object; it does not descend to children.
void PhysicsWorld::MarkChangedTransforms() {
    m_watch.TakeChanged(m_changedTransforms);
    for (Transform* t : m_changedTransforms) {
        for (const auto& component : t->gameObject()->components()) {
            if (auto* c = CachedCast<Collider2D>(component.get())) Mark(*c);
        }
    }
}

void PhysicsWorld::SyncCollidersBeforeStep() {
    MarkChangedTransforms();
    m_collidersToSync.clear();
    // The swap leaves an empty list for marks made during this sync, which then wait for the next
    // step. The flags are cleared for the whole batch before the first sync, or Mark would ignore
    // those requests.
    m_collidersToSync.swap(m_markedColliders);
    for (Collider2D* c : m_collidersToSync) c->m_marked = false;
    const std::uint64_t hierarchy = m_owner.hierarchyVersion();
    // A change in the hierarchy can give a collider another body without it being marked, so the
    // whole list is walked. The version is stored first, so a further change during the walk
    // causes another full pass next step.
    if (hierarchy != m_syncedHierarchy) {
        m_syncedHierarchy = hierarchy;
        for (std::size_t i = 0; i < m_colliders.size(); ++i) SyncCollider(*m_colliders[i]);
        return;
    }
    // In the order of the whole list, so fixtures are made and moved as they always were.
    std::sort(m_collidersToSync.begin(), m_collidersToSync.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->m_index < b->m_index; });
    for (Collider2D* c : m_collidersToSync) SyncCollider(*c);
}

void PhysicsWorld::SyncCollider(Collider2D& c) {
    // Leave when destroyed, follow layer and shape changes, re-home after re-parenting.
    ++m_colliderSyncs;
    if (!c.m_wantsPhysics) return;
    if (c.IsDestroyed()) {
        Leave(c);
        return;
    }
    if (!c.m_body) {
        Attach(c);
        return;
    }
    // Refilter makes Box2D ask again whether existing contacts may collide, so a layer change
    // needs no new fixtures.
    if (c.gameObject()->layer() != c.m_layer) {
        c.m_layer = c.gameObject()->layer();
        for (b2Fixture* f : c.m_fixtures) f->Refilter();
    }
    Transform& t = *c.m_transform;
    if (t.hasChanged) {
        // Re-parenting may have put the collider under another body, or out from under one.
        Rigidbody2D* rb = FindRigidbody(c);
        // A rigidbody without a live body counts as none. A collider moved from under a rigidbody
        // to a plain parent finds null here, differs from its stored rigidbody, and gets a static
        // body of its own.
        if ((rb && rb->m_body ? rb : nullptr) != c.m_rigidbody) {
            DestroyFixtures(c);
            Attach(c);
            return;
        }
    }
    if (ShapeChanged(c)) Rebuild(c);
    if (c.m_ownsBody && t.hasChanged) {
        const Pose pose = WorldPose(t);
        // Moving a standalone collider leaves its frame unchanged, so it is the body that moves.
        // Bodies touching it are woken before the move; otherwise one asleep on top could stay
        // hanging in the air.
        if (ToGlm(c.m_body->GetPosition()) != pose.position || !SameAngle(c.m_body->GetAngle(), pose.angle)) {
            WakeTouching(c.m_body);
            c.m_body->SetTransform(ToB2(pose.position), pose.angle);
        }
    }
    // A collider of its own body shares its transform with no Rigidbody2D.
    if (c.m_ownsBody) t.hasChanged = false;
    // Such a shape can change without this object's transform changing, so the collider asks to be
    // looked at again next step.
    if (c.shapeFollowsOthers()) Mark(c);
}

}  // namespace engine
