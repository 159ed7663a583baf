#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Services.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/FixtureOwner.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"

namespace engine {

using namespace pose2d;

// ---------------------------------------------------------------- lifetime

PhysicsWorld::PhysicsWorld(World& owner)
    : m_owner(owner),
      m_world(ToB2(m_settings.gravity())),
      m_contacts(owner, m_settings, m_world),
      m_queries(m_world, m_settings) {
    m_world.SetDestructionListener(this);
    ReloadSettings();
    ApplyChangedSettings();
}

PhysicsWorld::~PhysicsWorld() {
    m_world.SetDestructionListener(nullptr);
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
    return world.physics().m_physics;
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
    return world.FindSubsystem<PhysicsWorld>();
}

void PhysicsWorld::ReloadSettings() {
    Services& services = m_owner.services();
    const auto json = services.assets().ReadJson(PhysicsSettings::FILE);
    m_settings.Reload(json ? &*json : nullptr, services.Get<Layers>());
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
    body.transform()->SetWatch(&m_watch);
    AddTo(m_bodies, body);
    m_bodiesChanged = true;
}
void PhysicsWorld::Remove(Rigidbody2D& body) {
    RemoveFrom(m_bodies, body);
    m_bodiesChanged = true;
}
void PhysicsWorld::Add(Collider2D& collider) {
    collider.m_id = m_nextId++;
    collider.transform()->SetWatch(&m_watch);
    AddTo(m_colliders, collider);
}
void PhysicsWorld::Remove(Collider2D& collider) {
    RemoveFrom(m_colliders, collider);
    if (collider.m_marked) std::erase(m_markedColliders, &collider);
    collider.m_marked = false;
}
void PhysicsWorld::Add(SpringJoint2D& joint) {
    AddTo(m_joints, joint);
}
void PhysicsWorld::Remove(SpringJoint2D& joint) {
    RemoveFrom(m_joints, joint);
}

void PhysicsWorld::WakeTouching(b2Body* body) {
    body->SetAwake(true);
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        if (edge->contact->IsTouching()) edge->other->SetAwake(true);
    }
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::FixedStep(float dt) {
    ApplyChangedSettings();
    FlushAttach();
    SyncCollidersBeforeStep();
    SyncBodiesBeforeStep(dt);
    m_contacts.BeginStep();
    m_world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    ++m_steps;
    SyncAfterStep();
    m_contacts.Collect();
    m_contacts.Dispatch();
}

void PhysicsWorld::PostLateUpdate() {
    PlaceDrawnPoses();
}

void PhysicsWorld::ApplyChangedSettings() {
    if (m_settings.revision() == m_settingsRevision) return;
    m_settingsRevision = m_settings.revision();
    m_world.SetGravity(ToB2(m_settings.gravity()));
    // The layer matrix may have changed: Box2D asks the contact filter again for every pair.
    for (b2Body* body = m_world.GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
        body->SetAwake(true);
    }
}

// ---------------------------------------------------------------- queries

RaycastHit2D PhysicsWorld::Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance,
                                   LayerMask mask) {
    FlushAttach();
    return m_queries.Raycast(origin, direction, distance, mask);
}

RaycastHit2D PhysicsWorld::Cast(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                                const glm::vec2& direction, float distance, LayerMask mask) {
    FlushAttach();
    return m_queries.Cast(shape, origin, angle, direction, distance, mask);
}

Collider2D* PhysicsWorld::Overlap(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                                  LayerMask mask, std::vector<Collider2D*>* all) {
    FlushAttach();
    return m_queries.Overlap(shape, origin, angle, mask, all);
}

Collider2D* PhysicsWorld::OverlapPoint(const glm::vec2& point, LayerMask mask) {
    FlushAttach();
    return m_queries.OverlapPoint(point, mask);
}

// ---------------------------------------------------------------- Box2D callbacks

void PhysicsWorld::SayGoodbye(b2Joint* joint) {
    if (auto* j = reinterpret_cast<SpringJoint2D*>(joint->GetUserData().pointer)) j->m_joint = nullptr;
}

void PhysicsWorld::SayGoodbye(b2Fixture* fixture) {
    if (Collider2D* c = ColliderOf(fixture)) std::erase(c->m_fixtures, fixture);
}

}  // namespace engine
