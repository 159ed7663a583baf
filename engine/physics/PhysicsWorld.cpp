#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"

namespace engine {

using namespace pose2d;

namespace {

struct Entry {
    const World* world;
    std::unique_ptr<PhysicsWorld> physics;
};

std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}

// Shapes narrower than this would break Box2D's polygon code.
constexpr float MIN_EXTENT = 0.001f;
// A shape closer than this to another counts as overlapping it.
constexpr float OVERLAP_GAP = 1e-5f;
// Casts stop refining once the gap is below this.
constexpr float CAST_TOLERANCE = 1e-5f;
constexpr int MAX_CAST_ITERATIONS = 24;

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

Collider2D* ColliderOf(const b2Fixture* fixture) {
    return fixture ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
                   : nullptr;
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

void WakeTouching(b2Body* body) {
    body->SetAwake(true);
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        if (edge->contact->IsTouching()) edge->other->SetAwake(true);
    }
}

// The fixture's shape without Box2D's polygon skin: what the level was drawn with.
b2DistanceProxy CoreProxy(const b2Fixture& fixture) {
    b2DistanceProxy proxy;
    const b2Shape* shape = fixture.GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        proxy.Set(&circle->m_p, 1, circle->m_radius);
    } else {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        proxy.Set(polygon->m_vertices, polygon->m_count, 0.0f);
    }
    return proxy;
}

b2AABB ProxyBounds(const b2DistanceProxy& proxy, const b2Transform& xf) {
    b2AABB box;
    box.lowerBound = box.upperBound = b2Mul(xf, proxy.m_vertices[0]);
    for (int i = 1; i < proxy.m_count; ++i) {
        const b2Vec2 v = b2Mul(xf, proxy.m_vertices[i]);
        box.lowerBound = b2Min(box.lowerBound, v);
        box.upperBound = b2Max(box.upperBound, v);
    }
    const b2Vec2 r(proxy.m_radius, proxy.m_radius);
    box.lowerBound -= r;
    box.upperBound += r;
    return box;
}

b2Vec2 Centroid(const b2DistanceProxy& proxy, const b2Transform& xf) {
    b2Vec2 sum(0, 0);
    for (int i = 0; i < proxy.m_count; ++i) sum += b2Mul(xf, proxy.m_vertices[i]);
    return (1.0f / static_cast<float>(proxy.m_count)) * sum;
}

struct Gap {
    float gap;         // surface to surface; <= 0 when overlapping
    glm::vec2 normal;  // from the target toward the moving shape
    glm::vec2 point;   // on the target's surface
};

// Distance between a target and a moving shape, with a normal taken from the feature that is
// closest (an edge's own normal when there is one, so face hits give exact axis normals).
Gap Measure(const b2DistanceProxy& target, const b2Transform& xfT, const b2DistanceProxy& moving,
            const b2Transform& xfM, const glm::vec2& fallback) {
    b2DistanceInput input;
    input.proxyA = target;
    input.proxyB = moving;
    input.transformA = xfT;
    input.transformB = xfM;
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);

    Gap g;
    g.gap = output.distance - target.m_radius - moving.m_radius;
    const bool edgeOnTarget = cache.count == 2 && cache.indexA[0] != cache.indexA[1];
    const bool edgeOnMoving = cache.count == 2 && cache.indexB[0] != cache.indexB[1];
    glm::vec2 n = fallback;
    if (edgeOnTarget && target.m_count > 1) {
        const b2Vec2 v0 = b2Mul(xfT, target.GetVertex(cache.indexA[0]));
        const b2Vec2 v1 = b2Mul(xfT, target.GetVertex(cache.indexA[1]));
        b2Vec2 perp(v1.y - v0.y, v0.x - v1.x);
        perp.Normalize();
        if (b2Dot(perp, v0 - Centroid(target, xfT)) < 0) perp = -perp;
        n = ToGlm(perp);
    } else if (edgeOnMoving && moving.m_count > 1) {
        const b2Vec2 v0 = b2Mul(xfM, moving.GetVertex(cache.indexB[0]));
        const b2Vec2 v1 = b2Mul(xfM, moving.GetVertex(cache.indexB[1]));
        b2Vec2 perp(v1.y - v0.y, v0.x - v1.x);
        perp.Normalize();
        if (b2Dot(perp, v0 - Centroid(moving, xfM)) > 0) perp = -perp;
        n = ToGlm(perp);
    } else if (output.distance > 1e-6f) {
        n = glm::normalize(ToGlm(output.pointB - output.pointA));
    }
    g.normal = n;
    g.point = ToGlm(output.pointA) + n * target.m_radius;
    return g;
}

}  // namespace

// ---------------------------------------------------------------- lifetime

PhysicsWorld::PhysicsWorld(World& owner) : m_owner(owner), m_world(ToB2(Physics2D::gravity())) {
    m_world.SetContactListener(this);
    m_world.SetContactFilter(this);
    m_world.SetDestructionListener(this);
    m_settingsRevision = Physics2D::settingsRevision();
}

PhysicsWorld::~PhysicsWorld() {
    m_world.SetContactListener(nullptr);
    m_world.SetDestructionListener(nullptr);
}

PhysicsWorld* PhysicsWorld::Of(const World& world) {
    for (const Entry& e : Registry()) {
        if (e.world == &world) return e.physics.get();
    }
    return nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    const World* world = World::CurrentOrNull();
    return world ? Of(*world) : nullptr;
}

PhysicsWorld& PhysicsWorld::Acquire() {
    World& world = World::Current();
    PhysicsWorld* physics = Of(world);
    if (!physics) {
        Registry().push_back({&world, std::unique_ptr<PhysicsWorld>(new PhysicsWorld(world))});
        physics = Registry().back().physics.get();
        world.AddSubsystem(physics);
    }
    ++physics->m_users;
    return *physics;
}

void PhysicsWorld::Release() {
    if (--m_users > 0) return;
    if (m_busy > 0) {
        m_dying = true;
        return;
    }
    m_owner.RemoveSubsystem(this);
    auto& entries = Registry();
    // Moving the entry out first keeps the registry consistent while this object is deleted.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->physics.get() == this) {
            std::unique_ptr<PhysicsWorld> self = std::move(it->physics);
            entries.erase(it);
            return;
        }
    }
}

// ---------------------------------------------------------------- registration

template <typename T>
void PhysicsWorld::AddTo(std::vector<T*>& list, T& item) {
    item.m_index = list.size();
    list.push_back(&item);
}

template <typename T>
void PhysicsWorld::RemoveFrom(std::vector<T*>& list, T& item) {
    if (item.m_index >= list.size() || list[item.m_index] != &item) return;
    list[item.m_index] = list.back();
    list[item.m_index]->m_index = item.m_index;
    list.pop_back();
}

void PhysicsWorld::Add(Rigidbody2D& body) {
    body.m_id = m_nextId++;
    AddTo(m_bodies, body);
}
void PhysicsWorld::Remove(Rigidbody2D& body) {
    RemoveFrom(m_bodies, body);
}
void PhysicsWorld::Add(Collider2D& collider) {
    collider.m_id = m_nextId++;
    AddTo(m_colliders, collider);
}
void PhysicsWorld::Remove(Collider2D& collider) {
    RemoveFrom(m_colliders, collider);
}
void PhysicsWorld::Add(SpringJoint2D& joint) {
    AddTo(m_joints, joint);
}
void PhysicsWorld::Remove(SpringJoint2D& joint) {
    RemoveFrom(m_joints, joint);
}

// ---------------------------------------------------------------- bodies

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
    rb.m_syncedPosition = pose.position;
    rb.m_syncedAngle = pose.angle;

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

    const std::vector<Collider2D*> colliders = rb.m_colliders;
    std::vector<Collider2D*> staying;
    for (Collider2D* c : colliders) {
        const bool stays = c->m_wantsPhysics && !c->IsDestroyed() && c->gameObject()->activeInHierarchy();
        if (stays) {
            DestroyFixtures(*c);
            staying.push_back(c);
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
    for (Collider2D* c : staying) {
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
    const std::vector<Collider2D*> colliders = rb.m_colliders;
    for (Collider2D* c : colliders) DropPairs(*c, &rb);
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

// ---------------------------------------------------------------- colliders

Rigidbody2D* PhysicsWorld::FindRigidbody(const Collider2D& collider) const {
    for (const GameObject* o = collider.gameObject(); o; o = o->parent()) {
        if (auto* rb = o->GetComponent<Rigidbody2D>()) return rb;
    }
    return nullptr;
}

void PhysicsWorld::Attach(Collider2D& c) {
    if (c.m_body) return;
    Rigidbody2D* rb = FindRigidbody(c);
    if (rb && !rb->m_body) {
        // That body is about to appear (its OnEnable comes later in this activation) and will
        // take the collider then; without a live one the collider stands on its own.
        if (rb->gameObject()->activeInHierarchy() && !rb->IsDestroyed()) return;
        rb = nullptr;
    }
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
    if (rb) ApplyMass(*rb);
}

void PhysicsWorld::BuildFixtures(Collider2D& c) {
    const Transform& bodyTransform = c.m_rigidbody ? *c.m_rigidbody->transform() : *c.transform();
    const Frame frame = BodyFrame(*c.transform(), bodyTransform);
    c.PrepareShapes();
    c.m_layer = c.gameObject()->layer;

    b2FixtureDef def;
    def.friction = std::max(0.0f, c.material.friction);
    def.restitution = std::clamp(c.material.bounciness, 0.0f, 1.0f);
    def.density = 1.0f;
    def.isSensor = c.isTrigger;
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
            circle.m_radius = std::max(s.radius * std::max(absScale.x, absScale.y), MIN_EXTENT);
            def.shape = &circle;
            c.m_fixtures.push_back(c.m_body->CreateFixture(&def));
        } else {
            const glm::vec2 half = glm::max(absScale * s.halfSize, glm::vec2(MIN_EXTENT));
            b2PolygonShape box;
            box.SetAsBox(half.x, half.y, ToB2(center), frame.angle);
            def.shape = &box;
            c.m_fixtures.push_back(c.m_body->CreateFixture(&def));
        }
    }
    c.m_built = {c.shapeVersion(), c.offset,   frame.position, frame.angle,
                 frame.scale,      c.material, c.isTrigger};
}

void PhysicsWorld::DestroyFixtures(Collider2D& c) {
    if (!c.m_body) return;
    WakeTouching(c.m_body);
    if (c.m_ownsBody) {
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
    for (std::size_t i = 0; i < m_pendingAttach.size(); ++i) {
        Collider2D& c = *m_pendingAttach[i];
        c.m_attachQueued = false;
        if (c.m_wantsPhysics && !c.m_body && !c.IsDestroyed()) Attach(c);
    }
    m_pendingAttach.clear();
}

void PhysicsWorld::Rebuild(Collider2D& c) {
    if (!c.m_body) return;
    for (b2Fixture* f : c.m_fixtures) c.m_body->DestroyFixture(f);
    c.m_fixtures.clear();
    BuildFixtures(c);
    if (c.m_rigidbody) ApplyMass(*c.m_rigidbody);
}

bool PhysicsWorld::ShapeChanged(Collider2D& c) const {
    const Collider2D::Built& b = c.m_built;
    if (c.offset != b.offset || c.isTrigger != b.isTrigger || !(c.material == b.material) ||
        c.shapeVersion() != b.version) {
        return true;
    }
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
    Rigidbody2D* rb = c.m_rigidbody;
    DestroyFixtures(c);
    DropPairs(c, rb);
}

void PhysicsWorld::DropPairs(Collider2D& c, Rigidbody2D* ownBody) {
    ++m_busy;
    // Callbacks of this step not sent yet: exits go out now, enters never will.
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        Event& e = m_events[i];
        if (e.done || (e.a != &c && e.b != &c)) continue;
        e.done = true;
        if (e.enter) continue;
        Collider2D& other = e.a == &c ? *e.b : *e.a;
        const bool ownHeard = e.a == &c ? e.toA : e.toB;
        const bool otherHeard = e.a == &c ? e.toB : e.toA;
        if (ownHeard) DeliverExit(c, ownBody, other, other.m_rigidbody, e.trigger);
        if (otherHeard) DeliverExit(other, other.m_rigidbody, c, ownBody, e.trigger);
    }
    std::vector<Pair> dropped;
    for (const Pair& p : m_pairs) {
        if (p.a == &c || p.b == &c) dropped.push_back(p);
    }
    if (!dropped.empty()) {
        std::erase_if(m_pairs, [&](const Pair& p) { return p.a == &c || p.b == &c; });
        for (const Pair& p : dropped) {
            Collider2D& other = p.a == &c ? *p.b : *p.a;
            const bool ownHeard = p.a == &c ? p.deliveredA : p.deliveredB;
            const bool otherHeard = p.a == &c ? p.deliveredB : p.deliveredA;
            if (ownHeard) DeliverExit(c, ownBody, other, other.m_rigidbody, p.trigger);
            if (otherHeard) DeliverExit(other, other.m_rigidbody, c, ownBody, p.trigger);
        }
    }
    --m_busy;
}

// ---------------------------------------------------------------- joints

b2Body* PhysicsWorld::Ground() {
    if (!m_ground) {
        b2BodyDef def;
        m_ground = m_world.CreateBody(&def);
    }
    return m_ground;
}

void PhysicsWorld::DestroyJoint(SpringJoint2D& j) {
    if (!j.m_joint) return;
    j.m_joint->GetBodyA()->SetAwake(true);
    j.m_joint->GetBodyB()->SetAwake(true);
    m_world.DestroyJoint(j.m_joint);
    j.m_joint = nullptr;
}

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
        const b2Vec2 worldB = other ? bodyB->GetWorldPoint(ToB2(j.connectedAnchor)) : ToB2(j.connectedAnchor);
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

// ---------------------------------------------------------------- the step

void PhysicsWorld::FixedStep(float dt) {
    ++m_busy;
    SyncBeforeStep(dt);
    m_begins.clear();
    m_world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    ++m_steps;
    SyncAfterStep();
    CollectPairs();
    Dispatch();
    --m_busy;
    if (m_dying && m_users == 0) {
        m_dying = false;
        ++m_users;
        Release();
    }
}

void PhysicsWorld::RefilterAll() {
    for (b2Body* body = m_world.GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
}

void PhysicsWorld::SyncBeforeStep(float dt) {
    if (const std::uint64_t revision = Physics2D::settingsRevision(); revision != m_settingsRevision) {
        m_settingsRevision = revision;
        m_world.SetGravity(ToB2(Physics2D::gravity()));
        RefilterAll();
        for (b2Body* body = m_world.GetBodyList(); body; body = body->GetNext()) body->SetAwake(true);
    }

    FlushAttach();
    // Colliders: leave when destroyed, follow layer and shape changes, re-home after re-parenting.
    for (std::size_t i = 0; i < m_colliders.size(); ++i) {
        Collider2D& c = *m_colliders[i];
        if (!c.m_wantsPhysics) continue;
        if (c.IsDestroyed()) {
            Leave(c);
            continue;
        }
        if (!c.m_body) {
            Attach(c);
            continue;
        }
        if (c.gameObject()->layer != c.m_layer) {
            c.m_layer = c.gameObject()->layer;
            for (b2Fixture* f : c.m_fixtures) f->Refilter();
        }
        Transform& t = *c.m_transform;
        if (t.hasChanged) {
            // Re-parenting may have put the collider under another body, or out from under one.
            Rigidbody2D* rb = FindRigidbody(c);
            if ((rb && rb->m_body ? rb : nullptr) != c.m_rigidbody) {
                DestroyFixtures(c);
                Attach(c);
                continue;
            }
        }
        if (ShapeChanged(c)) Rebuild(c);
        if (c.m_ownsBody && t.hasChanged) {
            const Pose pose = WorldPose(t);
            if (ToGlm(c.m_body->GetPosition()) != pose.position ||
                !SameAngle(c.m_body->GetAngle(), pose.angle)) {
                WakeTouching(c.m_body);
                c.m_body->SetTransform(ToB2(pose.position), pose.angle);
            }
        }
        // A collider of its own body shares its transform with no Rigidbody2D.
        if (c.m_ownsBody) t.hasChanged = false;
    }

    // Bodies: settings written to the fields, transforms moved by code, requested moves.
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
    m_writeOrder.clear();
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
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
        rb->m_depth = Depth(*rb->transform());
        m_writeOrder.push_back(rb);
    }
    // Deepest first: a parent written after its child carries the child along, and the child's
    // body then follows its transform.
    std::sort(m_writeOrder.begin(), m_writeOrder.end(), [](const Rigidbody2D* a, const Rigidbody2D* b) {
        return a->m_depth != b->m_depth ? a->m_depth > b->m_depth : a->m_id < b->m_id;
    });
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
        b2WorldManifold world;
        edge->contact->GetWorldManifold(&world);
        const b2Vec2 along = b2Dot(moved, world.normal) * world.normal;
        Transform& t = *rb.transform();
        t.SetPosition(t.position() - glm::vec3(along.x, along.y, 0.0f));
        return;
    }
}

void PhysicsWorld::CollectPairs() {
    m_scan.clear();
    for (b2Contact* contact = m_world.GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching() || !contact->IsEnabled()) continue;
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b) continue;
        const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        const bool aLow = a->m_id < b->m_id;
        m_scan.push_back(
            {aLow ? a : b, aLow ? b : a, contact, static_cast<std::uint32_t>(m_scan.size()), trigger, aLow});
    }
    std::sort(m_scan.begin(), m_scan.end(), [](const ScanEntry& x, const ScanEntry& y) {
        return std::tie(x.lo->m_id, x.hi->m_id, x.trigger, x.order) <
               std::tie(y.lo->m_id, y.hi->m_id, y.trigger, y.order);
    });

    m_events.clear();
    m_enterScratch.clear();
    m_nextPairs.clear();
    std::size_t i = 0, j = 0;
    auto pairKey = [](const Pair& p) { return std::make_tuple(p.lo, p.hi, p.trigger); };
    auto scanKey = [](const ScanEntry& s) { return std::make_tuple(s.lo->m_id, s.hi->m_id, s.trigger); };
    while (i < m_pairs.size() || j < m_scan.size()) {
        if (j == m_scan.size() || (i < m_pairs.size() && pairKey(m_pairs[i]) < scanKey(m_scan[j]))) {
            const Pair& p = m_pairs[i++];
            if (p.deliveredA || p.deliveredB) {
                Event e;
                e.enter = false;
                e.trigger = p.trigger;
                e.toA = p.deliveredA;
                e.toB = p.deliveredB;
                e.lo = p.lo;
                e.hi = p.hi;
                e.a = p.a;
                e.b = p.b;
                m_events.push_back(e);
            }
            continue;
        }
        std::size_t end = j + 1;
        while (end < m_scan.size() && scanKey(m_scan[end]) == scanKey(m_scan[j])) ++end;
        if (i < m_pairs.size() && pairKey(m_pairs[i]) == scanKey(m_scan[j])) {
            m_nextPairs.push_back(m_pairs[i++]);
        } else {
            const ScanEntry& s = m_scan[j];
            m_nextPairs.push_back({s.lo->m_id, s.hi->m_id, s.trigger, s.lo, s.hi, false, false});
            Event e;
            e.enter = true;
            e.trigger = s.trigger;
            e.lo = s.lo->m_id;
            e.hi = s.hi->m_id;
            e.a = s.lo;
            e.b = s.hi;
            FillContacts(e, j, end);
            m_enterScratch.push_back(e);
        }
        j = end;
    }
    m_pairs.swap(m_nextPairs);
    m_events.insert(m_events.end(), m_enterScratch.begin(), m_enterScratch.end());
}

void PhysicsWorld::FillContacts(Event& e, std::size_t first, std::size_t end) const {
    const ScanEntry& head = m_scan[first];
    const b2Body* bodyLo =
        (head.loIsA ? head.contact->GetFixtureA() : head.contact->GetFixtureB())->GetBody();
    const b2Body* bodyHi =
        (head.loIsA ? head.contact->GetFixtureB() : head.contact->GetFixtureA())->GetBody();
    e.relativeVelocity = ToGlm(bodyHi->GetLinearVelocity() - bodyLo->GetLinearVelocity());
    for (const Begin& begin : m_begins) {
        if (begin.contact == head.contact) {
            const glm::vec2 bMinusA = ToGlm(begin.velocityBMinusA);
            e.relativeVelocity = head.loIsA ? bMinusA : -bMinusA;
            break;
        }
    }
    if (e.trigger) return;
    for (std::size_t k = first; k < end && e.pointCount < Collision2D::MAX_CONTACTS; ++k) {
        const ScanEntry& s = m_scan[k];
        b2WorldManifold world;
        s.contact->GetWorldManifold(&world);
        // Box2D's normal points from fixture A to B; side `lo` wants it pointing at itself.
        const glm::vec2 normal = s.loIsA ? -ToGlm(world.normal) : ToGlm(world.normal);
        const int count = s.contact->GetManifold()->pointCount;
        for (int p = 0; p < count && e.pointCount < Collision2D::MAX_CONTACTS; ++p) {
            e.points[static_cast<std::size_t>(e.pointCount++)] = {ToGlm(world.points[p]), normal,
                                                                  world.separations[p]};
        }
    }
}

PhysicsWorld::Pair* PhysicsWorld::FindPair(std::uint32_t lo, std::uint32_t hi, bool trigger) {
    const auto key = std::make_tuple(lo, hi, trigger);
    auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), key, [](const Pair& p, const auto& k) {
        return std::make_tuple(p.lo, p.hi, p.trigger) < k;
    });
    if (it == m_pairs.end() || std::make_tuple(it->lo, it->hi, it->trigger) != key) return nullptr;
    return &*it;
}

void PhysicsWorld::Dispatch() {
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        Event& e = m_events[i];
        if (e.done) continue;
        e.done = true;
        if (!e.enter) {
            if (e.toA) DeliverExit(*e.a, e.a->m_rigidbody, *e.b, e.b->m_rigidbody, e.trigger);
            if (e.toB) DeliverExit(*e.b, e.b->m_rigidbody, *e.a, e.a->m_rigidbody, e.trigger);
            continue;
        }
        Pair* p = FindPair(e.lo, e.hi, e.trigger);
        if (!p) continue;
        p->deliveredA = true;
        Deliver(e, true);
        // A handler on side a may have ended the pair already (and sent its exits).
        p = FindPair(e.lo, e.hi, e.trigger);
        if (!p) continue;
        p->deliveredB = true;
        Deliver(e, false);
    }
    m_events.clear();
}

void PhysicsWorld::Deliver(const Event& e, bool sideA) {
    Collider2D& own = sideA ? *e.a : *e.b;
    Collider2D& other = sideA ? *e.b : *e.a;
    if (e.trigger) {
        Send(own, own.m_rigidbody, true, true, other, nullptr);
        return;
    }
    Collision2D collision;
    collision.collider = &other;
    collision.otherCollider = &own;
    collision.rigidbody = other.m_rigidbody;
    collision.otherRigidbody = own.m_rigidbody;
    collision.gameObject = other.gameObject();
    collision.transform = other.transform();
    collision.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    collision.contactCount = e.pointCount;
    for (int k = 0; k < e.pointCount; ++k) {
        ContactPoint2D point = e.points[static_cast<std::size_t>(k)];
        if (!sideA) point.normal = -point.normal;
        collision.contacts[static_cast<std::size_t>(k)] = point;
    }
    Send(own, own.m_rigidbody, true, false, other, &collision);
}

void PhysicsWorld::DeliverExit(Collider2D& own, Rigidbody2D* ownBody, Collider2D& other,
                               Rigidbody2D* otherBody, bool trigger) {
    if (trigger) {
        Send(own, ownBody, false, true, other, nullptr);
        return;
    }
    Collision2D collision;
    collision.collider = &other;
    collision.otherCollider = &own;
    collision.rigidbody = otherBody;
    collision.otherRigidbody = ownBody;
    collision.gameObject = other.gameObject();
    collision.transform = other.transform();
    Send(own, ownBody, false, false, other, &collision);
}

void PhysicsWorld::Send(Collider2D& own, Rigidbody2D* ownBody, bool enter, bool trigger, Collider2D& other,
                        const Collision2D* collision) {
    ++m_busy;
    GameObject* targets[2] = {own.gameObject(), ownBody ? ownBody->gameObject() : nullptr};
    if (targets[1] == targets[0]) targets[1] = nullptr;
    const char* hook = trigger ? (enter ? "OnTriggerEnter2D" : "OnTriggerExit2D")
                               : (enter ? "OnCollisionEnter2D" : "OnCollisionExit2D");
    for (GameObject* target : targets) {
        if (!target || target->IsDestroyed()) continue;
        for (std::size_t i = 0; i < target->components().size(); ++i) {
            Component* c = target->components()[i].get();
            if (c->IsDestroyed()) continue;
            m_owner.Guard(*c, hook, [&] {
                if (trigger) {
                    if (enter) {
                        c->OnTriggerEnter2D(other);
                    } else {
                        c->OnTriggerExit2D(other);
                    }
                } else if (enter) {
                    c->OnCollisionEnter2D(*collision);
                } else {
                    c->OnCollisionExit2D(*collision);
                }
            });
        }
    }
    --m_busy;
}

bool PhysicsWorld::Touching(const Collider2D& a, const Collider2D& b) const {
    for (const Pair& p : m_pairs) {
        if (((p.a == &a && p.b == &b) || (p.a == &b && p.b == &a)) && (p.deliveredA || p.deliveredB))
            return true;
    }
    return false;
}

bool PhysicsWorld::TouchingLayers(const Collider2D& c, LayerMask layers) const {
    for (const Pair& p : m_pairs) {
        if (!(p.deliveredA || p.deliveredB)) continue;
        const Collider2D* other = p.a == &c ? p.b : (p.b == &c ? p.a : nullptr);
        if (other && layers.Contains(other->gameObject()->layer)) return true;
    }
    return false;
}

// ---------------------------------------------------------------- Box2D callbacks

void PhysicsWorld::BeginContact(b2Contact* contact) {
    const b2Body* a = contact->GetFixtureA()->GetBody();
    const b2Body* b = contact->GetFixtureB()->GetBody();
    m_begins.push_back({contact, b->GetLinearVelocity() - a->GetLinearVelocity()});
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    if (!m_passing.empty()) std::erase(m_passing, contact);
}

void PhysicsWorld::PreSolve(b2Contact* contact, const b2Manifold*) {
    const Collider2D* a = ColliderOf(contact->GetFixtureA());
    const Collider2D* b = ColliderOf(contact->GetFixtureB());
    auto oneWay = [](const Collider2D* c) -> const PlatformEffector2D* {
        const PlatformEffector2D* e = c ? c->m_effector : nullptr;
        return e && e->useOneWay && e->isActiveAndEnabled() && !e->IsDestroyed() ? e : nullptr;
    };
    const PlatformEffector2D* ea = oneWay(a);
    const PlatformEffector2D* eb = oneWay(b);
    const auto passing = std::find(m_passing.begin(), m_passing.end(), contact);
    if (!ea && !eb) {
        if (passing != m_passing.end()) m_passing.erase(passing);
        return;
    }
    if (passing != m_passing.end()) {
        contact->SetEnabled(false);
        return;
    }
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const glm::vec2 aToB = ToGlm(world.normal);
    if ((ea && !ea->Accepts(aToB)) || (eb && !eb->Accepts(-aToB))) {
        contact->SetEnabled(false);
        m_passing.push_back(contact);
    }
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const Collider2D* a = ColliderOf(fixtureA);
    const Collider2D* b = ColliderOf(fixtureB);
    if (!a || !b) return true;
    return !Physics2D::GetIgnoreLayerCollision(a->m_layer, b->m_layer);
}

void PhysicsWorld::SayGoodbye(b2Joint* joint) {
    if (auto* j = reinterpret_cast<SpringJoint2D*>(joint->GetUserData().pointer)) j->m_joint = nullptr;
}

void PhysicsWorld::SayGoodbye(b2Fixture* fixture) {
    if (Collider2D* c = ColliderOf(fixture)) std::erase(c->m_fixtures, fixture);
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Queryable(const b2Fixture& fixture, LayerMask mask) const {
    const Collider2D* c = ColliderOf(&fixture);
    if (!c || !c->m_wantsPhysics || c->IsDestroyed()) return false;
    if (!mask.Contains(c->gameObject()->layer)) return false;
    return !fixture.IsSensor() || Physics2D::queriesHitTriggers();
}

namespace {

// Keeps the closest hit; equally close hits go to the collider made first.
void Offer(RaycastHit2D& best, Collider2D* collider, float distance, const glm::vec2& point,
           const glm::vec2& normal, std::uint32_t id, std::uint32_t& bestId) {
    if (best.collider && (distance > best.distance || (distance == best.distance && id >= bestId))) return;
    best.collider = collider;
    best.distance = distance;
    best.point = point;
    best.normal = normal;
    bestId = id;
}

template <typename Fn>
class QueryCallback final : public b2QueryCallback {
public:
    explicit QueryCallback(Fn fn) : m_fn(std::move(fn)) {}
    bool ReportFixture(b2Fixture* fixture) override { return m_fn(*fixture); }

private:
    Fn m_fn;
};

template <typename Fn>
void QueryAABB(const b2World& world, const b2AABB& box, Fn fn) {
    QueryCallback<Fn> callback(std::move(fn));
    world.QueryAABB(&callback, box);
}

}  // namespace

RaycastHit2D PhysicsWorld::Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance,
                                   LayerMask mask) {
    FlushAttach();
    RaycastHit2D best;
    std::uint32_t bestId = 0;
    const float length = glm::length(direction);
    const glm::vec2 dir = length > 0.0f ? direction / length : glm::vec2(0.0f);
    distance = std::clamp(std::isnan(distance) ? 0.0f : distance, 0.0f, Physics2D::MAX_CAST_DISTANCE);

    // Starting inside a shape is a hit at distance 0.
    b2AABB at;
    at.lowerBound = ToB2(origin);
    at.upperBound = ToB2(origin);
    QueryAABB(m_world, at, [&](b2Fixture& f) {
        if (Queryable(f, mask) && f.TestPoint(ToB2(origin))) {
            const Collider2D* c = ColliderOf(&f);
            Offer(best, ColliderOf(&f), 0.0f, origin, -dir, c->m_id, bestId);
        }
        return true;
    });
    if (best || length == 0.0f || distance == 0.0f) return best;

    class Callback final : public b2RayCastCallback {
    public:
        Callback(PhysicsWorld& self, LayerMask mask, RaycastHit2D& best, std::uint32_t& bestId,
                 float distance)
            : m_self(self), m_mask(mask), m_best(best), m_bestId(bestId), m_distance(distance) {}
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            if (!m_self.Queryable(*fixture, m_mask)) return -1.0f;
            Collider2D* c = ColliderOf(fixture);
            Offer(m_best, c, fraction * m_distance, ToGlm(point), ToGlm(normal), c->m_id, m_bestId);
            return fraction;
        }

    private:
        PhysicsWorld& m_self;
        LayerMask m_mask;
        RaycastHit2D& m_best;
        std::uint32_t& m_bestId;
        float m_distance;
    } callback(*this, mask, best, bestId, distance);
    m_world.RayCast(&callback, ToB2(origin), ToB2(origin + dir * distance));
    if (best) best.fraction = best.distance / distance;
    return best;
}

RaycastHit2D PhysicsWorld::Cast(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                                const glm::vec2& direction, float distance, LayerMask mask) {
    FlushAttach();
    RaycastHit2D best;
    std::uint32_t bestId = 0;
    const float length = glm::length(direction);
    const glm::vec2 dir = length > 0.0f ? direction / length : glm::vec2(0.0f);
    distance = std::clamp(std::isnan(distance) ? 0.0f : distance, 0.0f, Physics2D::MAX_CAST_DISTANCE);
    if (length == 0.0f) distance = 0.0f;

    const b2Transform start(ToB2(origin), b2Rot(angle));
    b2AABB sweep = ProxyBounds(shape, start);
    const b2Vec2 travel = ToB2(dir * distance);
    sweep.lowerBound = b2Min(sweep.lowerBound, sweep.lowerBound + travel);
    sweep.upperBound = b2Max(sweep.upperBound, sweep.upperBound + travel);

    QueryAABB(m_world, sweep, [&](b2Fixture& f) {
        if (!Queryable(f, mask)) return true;
        Collider2D* c = ColliderOf(&f);
        const b2DistanceProxy target = CoreProxy(f);
        const b2Transform& xfT = f.GetBody()->GetTransform();
        b2Transform xf = start;
        Gap g = Measure(target, xfT, shape, xf, -dir);
        if (g.gap <= OVERLAP_GAP) {
            Offer(best, c, 0.0f, origin, -dir, c->m_id, bestId);
            return true;
        }
        // Conservative advancement: the gap is convex along a straight sweep, so stepping by
        // gap / closing speed never passes the first touch.
        float t = 0.0f;
        for (int iteration = 0; iteration < MAX_CAST_ITERATIONS; ++iteration) {
            const float closing = -glm::dot(dir, g.normal);
            if (closing <= 1e-6f) return true;
            t += g.gap / closing;
            if (t > distance) return true;
            xf.p = ToB2(origin + dir * t);
            g = Measure(target, xfT, shape, xf, -dir);
            if (g.gap <= CAST_TOLERANCE) break;
        }
        Offer(best, c, t, g.point, g.normal, c->m_id, bestId);
        return true;
    });
    if (best) best.fraction = distance > 0.0f ? best.distance / distance : 0.0f;
    return best;
}

Collider2D* PhysicsWorld::Overlap(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                                  LayerMask mask, std::vector<Collider2D*>* all) {
    FlushAttach();
    Collider2D* first = nullptr;
    const b2Transform xf(ToB2(origin), b2Rot(angle));
    QueryAABB(m_world, ProxyBounds(shape, xf), [&](b2Fixture& f) {
        if (!Queryable(f, mask)) return true;
        Collider2D* c = ColliderOf(&f);
        if (Measure(CoreProxy(f), f.GetBody()->GetTransform(), shape, xf, {0.0f, 1.0f}).gap > OVERLAP_GAP)
            return true;
        if (all) all->push_back(c);
        if (!first || c->m_id < first->m_id) first = c;
        return true;
    });
    if (all) {
        std::sort(all->begin(), all->end(),
                  [](const Collider2D* x, const Collider2D* y) { return x->m_id < y->m_id; });
        all->erase(std::unique(all->begin(), all->end()), all->end());
    }
    return first;
}

Collider2D* PhysicsWorld::OverlapPoint(const glm::vec2& point, LayerMask mask) {
    FlushAttach();
    Collider2D* first = nullptr;
    b2AABB at;
    at.lowerBound = ToB2(point);
    at.upperBound = ToB2(point);
    QueryAABB(m_world, at, [&](b2Fixture& f) {
        if (!Queryable(f, mask) || !f.TestPoint(ToB2(point))) return true;
        Collider2D* c = ColliderOf(&f);
        if (!first || c->m_id < first->m_id) first = c;
        return true;
    });
    return first;
}

}  // namespace engine
