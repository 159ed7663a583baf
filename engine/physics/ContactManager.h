#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>
#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/core/ScratchLists.h"
#include "engine/physics/Collision2D.h"

namespace engine {

class Collider2D;
class PhysicsSettings;
class Rigidbody2D;
class World;

// The contacts of one physics world and the callbacks they send. Box2D reports to it during a
// step (which contacts began, which one-way contacts to let through, which layers collide); after
// the step it compares the touching collider pairs with those of the step before and sends the
// exits and enters, never from inside Box2D.
//
// A pair enters when its first touching (and not one-way-ignored) contact appears and exits when
// its last one goes, or at once when either collider leaves the world (DropPairs). Exits go before
// enters; within each, pairs go in creation order of their colliders. Each side hears about the
// pair on its collider's object and, when different, on the object of the body the collider
// belongs to. Handlers may destroy, deactivate, re-parent and change bodies freely.
class ContactManager final : private b2ContactListener, private b2ContactFilter {
public:
    ContactManager(World& owner, const PhysicsSettings& settings, b2World& world);
    ~ContactManager() override;
    ContactManager(const ContactManager&) = delete;
    ContactManager& operator=(const ContactManager&) = delete;

    // Before Box2D's step.
    void BeginStep() { m_begins.clear(); }
    // After it: finds the pairs that started and ended touching, then sends their callbacks.
    void Collect();
    void Dispatch();

    // The collider left the world: its callbacks of this step that are still due go out (exits
    // now, enters never) and each pair it was in exits on both sides that heard the enter.
    void DropPairs(Collider2D& collider, Rigidbody2D* ownBody);

    bool Touching(const Collider2D& a, const Collider2D& b) const;
    bool TouchingLayers(const Collider2D& collider, LayerMask layers) const;
    std::size_t touchingPairCount() const { return m_pairs.size(); }

private:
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

    void FillContacts(Event& event, std::size_t first, std::size_t end) const;
    void Deliver(const Event& event, bool sideA);
    void DeliverExit(Collider2D& own, Rigidbody2D* ownBody, Collider2D& other, Rigidbody2D* otherBody,
                     bool trigger);
    void Send(Collider2D& own, Rigidbody2D* ownBody, bool enter, bool trigger, Collider2D& other,
              const Collision2D* collision);
    Pair* FindPair(std::uint32_t lo, std::uint32_t hi, bool trigger);

    // b2ContactListener
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    // b2ContactFilter
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

    World& m_owner;
    const PhysicsSettings& m_settings;
    b2World& m_world;
    std::vector<Pair> m_pairs;  // sorted by (lo, hi, trigger)
    std::vector<Pair> m_nextPairs;
    std::vector<ScanEntry> m_scan;
    std::vector<Event> m_events;
    std::vector<Event> m_enterScratch;
    std::vector<Begin> m_begins;
    std::vector<b2Contact*> m_passing;  // contacts a one-way platform ignores until they end
    ScratchLists<Pair> m_droppedLists;
};

}  // namespace engine
