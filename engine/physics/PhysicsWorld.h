#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class SpringJoint2D;

// The Box2D world of one engine World. It comes into being with the first physics component of
// that World and goes with the last, and it takes its turn in the frame as a Subsystem: each
// fixed step it syncs bodies from transforms, steps Box2D (8 velocity and 3 position
// iterations), writes the moved bodies back, then sends the contact and trigger callbacks.
//
// Callbacks are never sent from inside Box2D. A pair of colliders enters when its first touching
// (and not one-way-ignored) contact appears after a step and exits when its last one goes, or at
// once when either collider leaves the world (disabled, destroyed, object deactivated, body no
// longer simulated). Exits go before enters; within each, pairs go in creation order of their
// colliders. Each side hears about the pair on its collider's object and, when different, on the
// object of the body the collider belongs to. Handlers may destroy, deactivate, re-parent and
// change bodies freely.
class PhysicsWorld final : public Subsystem,
                           private b2ContactListener,
                           private b2ContactFilter,
                           private b2DestructionListener {
public:
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    // The physics world of the current World, or null while that World has no physics component.
    static PhysicsWorld* Current();
    static PhysicsWorld* Of(const World& world);

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    b2World& box2d() { return m_world; }
    std::uint64_t stepCount() const { return m_steps; }
    // Collider pairs touching as of the last step.
    std::size_t touchingPairCount() const { return m_pairs.size(); }

    // Queries behind Physics2D.
    RaycastHit2D Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance, LayerMask mask);
    RaycastHit2D Cast(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                      const glm::vec2& direction, float distance, LayerMask mask);
    // First overlapping collider, or all of them into `all` when it is given.
    Collider2D* Overlap(const b2DistanceProxy& shape, const glm::vec2& origin, float angle, LayerMask mask,
                        std::vector<Collider2D*>* all);
    Collider2D* OverlapPoint(const glm::vec2& point, LayerMask mask);

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class SpringJoint2D;
    friend class PlatformEffector2D;
    friend class TilemapCollider2D;

    struct Pair {
        std::uint32_t lo, hi;  // collider ids, lo < hi
        bool trigger;
        Collider2D* a;  // the collider with id lo
        Collider2D* b;
        bool deliveredA = false;  // an enter reached that side
        bool deliveredB = false;
    };
    struct Event {
        bool enter = false;
        bool trigger = false;
        bool done = false;
        bool toA = true;  // exits: which sides heard the enter
        bool toB = true;
        std::uint32_t lo = 0, hi = 0;
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        // As side a sees it: normals point toward a, velocity is b's minus a's.
        glm::vec2 relativeVelocity{0.0f};
        int pointCount = 0;
        std::array<ContactPoint2D, Collision2D::MAX_CONTACTS> points{};
    };
    struct ScanEntry {
        Collider2D* lo;
        Collider2D* hi;
        b2Contact* contact;
        std::uint32_t order;
        bool trigger;
        bool loIsA;  // fixture A of the contact belongs to `lo`
    };
    struct Begin {
        b2Contact* contact;
        b2Vec2 velocityBMinusA;
    };

    explicit PhysicsWorld(World& owner);
    static PhysicsWorld& Acquire();
    void Release();

    template <typename T>
    static void AddTo(std::vector<T*>& list, T& item);
    template <typename T>
    static void RemoveFrom(std::vector<T*>& list, T& item);

    // registration (Awake / OnDestroy)
    void Add(Rigidbody2D& body);
    void Remove(Rigidbody2D& body);
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);
    void Add(SpringJoint2D& joint);
    void Remove(SpringJoint2D& joint);

    // bodies
    void CreateBody(Rigidbody2D& body);
    void DestroyBody(Rigidbody2D& body);
    void ApplySettings(Rigidbody2D& body);
    void ApplyMass(Rigidbody2D& body);
    void RebuildFixtures(Rigidbody2D& body);
    void TeleportFromTransform(Rigidbody2D& body);
    void WriteToTransform(Rigidbody2D& body);
    void SetSimulated(Rigidbody2D& body, bool simulated);

    // colliders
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
    void DropPairs(Collider2D& collider, Rigidbody2D* ownBody);

    // joints
    void SyncJoint(SpringJoint2D& joint);
    void DestroyJoint(SpringJoint2D& joint);
    b2Body* Ground();

    // the step
    void SyncBeforeStep(float dt);
    void SyncAfterStep();
    void Carry(Rigidbody2D& body);
    void CollectPairs();
    void Dispatch();
    void FillContacts(Event& event, std::size_t first, std::size_t end) const;
    void Deliver(const Event& event, bool sideA);
    void DeliverExit(Collider2D& own, Rigidbody2D* ownBody, Collider2D& other, Rigidbody2D* otherBody,
                     bool trigger);
    void Send(Collider2D& own, Rigidbody2D* ownBody, bool enter, bool trigger, Collider2D& other,
              const Collision2D* collision);
    Pair* FindPair(std::uint32_t lo, std::uint32_t hi, bool trigger);
    bool Touching(const Collider2D& a, const Collider2D& b) const;
    bool TouchingLayers(const Collider2D& collider, LayerMask layers) const;
    void RefilterAll();

    bool Queryable(const b2Fixture& fixture, LayerMask mask) const;

    // b2ContactListener
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    // b2ContactFilter
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    // b2DestructionListener
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    World& m_owner;
    b2World m_world;
    b2Body* m_ground = nullptr;
    int m_users = 0;
    int m_busy = 0;        // inside a step or a dispatch
    bool m_dying = false;  // the last user left while busy
    std::uint64_t m_steps = 0;
    std::uint64_t m_settingsRevision = 0;
    std::uint32_t m_nextId = 1;

    std::vector<Rigidbody2D*> m_bodies;
    std::vector<Collider2D*> m_colliders;
    std::vector<SpringJoint2D*> m_joints;

    std::vector<Pair> m_pairs;  // sorted by (lo, hi, trigger)
    std::vector<Pair> m_nextPairs;
    std::vector<ScanEntry> m_scan;
    std::vector<Event> m_events;
    std::vector<Event> m_enterScratch;
    std::vector<Begin> m_begins;
    std::vector<b2Contact*> m_passing;  // contacts a one-way platform ignores until they end
    std::vector<Rigidbody2D*> m_writeOrder;
    std::vector<Collider2D*> m_colliderScratch;
    std::vector<Collider2D*> m_pendingAttach;
};

}  // namespace engine
