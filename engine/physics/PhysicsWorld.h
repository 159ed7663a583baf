#pragma once

#include <cstdint>
#include <vector>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/core/ScratchLists.h"
#include "engine/core/TransformWatch.h"
#include "engine/core/World.h"
#include "engine/physics/ContactManager.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class SpringJoint2D;

// The physics of one engine World: its Box2D world, its settings and the physics components in
// it. It is made on first use, handed to its World as a subsystem and goes with that World, after
// every scene is unloaded. Each fixed step it syncs bodies and fixtures from the transforms, steps
// Box2D (8 velocity and 3 position iterations), writes the moved bodies back, then sends the
// contact and trigger callbacks; before drawing it places the drawn poses of interpolated bodies.
//
// Its work is split as Box2D splits its own: body sync (BodySync.cpp), fixture and joint sync
// (FixtureSync.cpp, JointSync.cpp), contacts (ContactManager) and queries (PhysicsQueries).
class PhysicsWorld final : public Subsystem, private b2DestructionListener {
public:
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    // The physics of `world`, made on first use.
    static PhysicsWorld& Of(World& world);
    // The physics of `world`, or null until something made it.
    static PhysicsWorld* Find(const World& world);

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void BeforeFixedUpdate() override;
    void FixedStep(float dt) override;
    void PostLateUpdate() override;

    // What game code sees of it (World::physics()).
    Physics2D& physics2D() { return m_physics2D; }

    // Read from the World's assets when the physics is made; changes reach Box2D before the next
    // step.
    PhysicsSettings& settings() { return m_settings; }
    // Reads Physics.json again, dropping run-time changes.
    void ReloadSettings();

    b2World& box2d() { return m_world; }
    std::uint64_t stepCount() const { return m_steps; }
    // Colliders looked at before the steps so far: those marked as changed, or all of them in a
    // step after the hierarchy changed.
    std::uint64_t colliderSyncCount() const { return m_colliderSyncs; }
    // Collider pairs touching as of the last step.
    std::size_t touchingPairCount() const { return m_contacts.touchingPairCount(); }

    // Queries, as of the last step or body move; colliders made since are given their fixtures
    // first. See PhysicsQueries.
    RaycastHit2D Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance, LayerMask mask);
    RaycastHit2D Cast(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                      const glm::vec2& direction, float distance, LayerMask mask);
    Collider2D* Overlap(const b2DistanceProxy& shape, const glm::vec2& origin, float angle, LayerMask mask,
                        std::vector<Collider2D*>* all);
    Collider2D* OverlapPoint(const glm::vec2& point, LayerMask mask);

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class SpringJoint2D;
    friend class TilemapCollider2D;
    friend Physics2D& World::physics();

    explicit PhysicsWorld(World& owner);

    template <typename T>
    static void AddTo(std::vector<T*>& list, T& item);
    template <typename T>
    static void RemoveFrom(std::vector<T*>& list, T& item);
    static void WakeTouching(b2Body* body);

    // registration (Awake / OnDestroy)
    void Add(Rigidbody2D& body);
    void Remove(Rigidbody2D& body);
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);
    void Add(SpringJoint2D& joint);
    void Remove(SpringJoint2D& joint);

    // bodies (BodySync.cpp)
    void CreateBody(Rigidbody2D& body);
    void DestroyBody(Rigidbody2D& body);
    void ApplySettings(Rigidbody2D& body);
    void ApplyMass(Rigidbody2D& body);
    void RebuildFixtures(Rigidbody2D& body);
    void TeleportFromTransform(Rigidbody2D& body);
    void WriteToTransform(Rigidbody2D& body);
    void SetSimulated(Rigidbody2D& body, bool simulated);
    void SyncBodiesBeforeStep(float dt);
    void SyncAfterStep();
    void Carry(Rigidbody2D& body);
    static bool DrawsInterpolated(const Rigidbody2D& body);
    void PlaceDrawnPoses();

    // colliders (FixtureSync.cpp)
    Rigidbody2D* FindRigidbody(const Collider2D& collider) const;
    // New colliders get their fixtures at the next step or query, once their fields are set.
    void QueueAttach(Collider2D& collider);
    void Unqueue(Collider2D& collider);
    void FlushAttach();
    void Attach(Collider2D& collider);
    void Rebuild(Collider2D& collider);
    void BuildFixtures(Collider2D& collider);
    void DestroyFixtures(Collider2D& collider);
    bool ShapeChanged(Collider2D& collider) const;
    void Leave(Collider2D& collider);
    // To be looked at before the next step: a field changed, its transform moved, or it waits.
    void Mark(Collider2D& collider);
    // Marks the colliders of every watched transform that changed since the last step.
    void MarkChangedTransforms();
    void SyncCollidersBeforeStep();
    void SyncCollider(Collider2D& collider);

    // joints (JointSync.cpp)
    void SyncJoint(SpringJoint2D& joint);
    void DestroyJoint(SpringJoint2D& joint);
    b2Body* Ground();

    void ApplyChangedSettings();

    // b2DestructionListener
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    World& m_owner;
    PhysicsSettings m_settings;
    b2World m_world;
    ContactManager m_contacts;
    PhysicsQueries m_queries;
    Physics2D m_physics2D{*this};
    b2Body* m_ground = nullptr;
    std::uint64_t m_steps = 0;
    std::uint64_t m_colliderSyncs = 0;
    std::uint64_t m_settingsRevision = 0;
    std::uint32_t m_nextId = 1;

    std::vector<Rigidbody2D*> m_bodies;
    std::vector<Collider2D*> m_colliders;
    std::vector<SpringJoint2D*> m_joints;
    std::vector<Rigidbody2D*> m_writeOrder;
    // Every body, deepest in the hierarchy first, as of hierarchy version m_depthOrderVersion
    // and the last change to m_bodies.
    std::vector<Rigidbody2D*> m_depthOrder;
    std::uint64_t m_depthOrderVersion = 0;
    bool m_bodiesChanged = true;
    std::vector<Collider2D*> m_colliderScratch;
    // Copies of a body's colliders for calls whose callbacks may reach here again.
    ScratchLists<Collider2D*> m_colliderLists;
    std::vector<Collider2D*> m_pendingAttach;
    // The transforms of colliders and bodies, listed when they move or change layer.
    TransformWatch m_watch;
    std::vector<Transform*> m_changedTransforms;
    std::vector<Collider2D*> m_markedColliders;
    std::vector<Collider2D*> m_collidersToSync;
    // Every collider is looked at in the first step after the hierarchy changed (a destroyed
    // collider leaves then, a grid source may have come or gone); only the marked ones otherwise.
    std::uint64_t m_syncedHierarchy = ~std::uint64_t{0};
};

}  // namespace engine
