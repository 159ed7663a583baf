/*
 * Turns Box2D contacts into enter and exit callbacks on components, and decides during the step
 * which contacts may act. While stepping, ShouldCollide filters by layer, BeginContact records
 * velocities and PreSolve lets bodies through one-way platforms. After the step, Collect compares
 * the touching contacts with m_pairs and queues events, which Dispatch then sends. A pair records
 * which sides were sent its enter, so that exits go to those sides only. Handlers may end pairs in
 * the middle of sending, so events carry a done flag and pairs are looked up again.
 */
#include "engine/physics/ContactManager.h"

#include <algorithm>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactNormal.h"
#include "engine/physics/FixtureOwner.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using namespace pose2d;

// Box2D keeps one listener and one filter per world as raw pointers, so the world must not step
// after this object is gone unless the destructor has taken them out.
ContactManager::ContactManager(World& owner, const PhysicsSettings& settings, b2World& world)
    : m_owner(owner), m_settings(settings), m_world(world) {
    m_world.SetContactListener(this);
    m_world.SetContactFilter(this);
}

ContactManager::~ContactManager() {
    m_world.SetContactListener(nullptr);
    m_world.SetContactFilter(nullptr);
}

// ---------------------------------------------------------------- after the step

void ContactManager::Collect() {
    m_scan.clear();
    for (b2Contact* contact = m_world.GetContactList(); contact; contact = contact->GetNext()) {
        // A contact that PreSolve left disabled, such as a body passing through a one-way
        // platform, counts as not touching and yields no pair.
        if (!contact->IsTouching() || !contact->IsEnabled()) continue;
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b) continue;
        const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        // Ordering by id gives a pair the same key whichever fixture Box2D calls A: ids 7 and 3
        // give lo 3 and hi 7 both ways.
        const bool aLow = a->m_id < b->m_id;
        m_scan.push_back(
            {aLow ? a : b, aLow ? b : a, contact, static_cast<std::uint32_t>(m_scan.size()), trigger, aLow});
    }
    // Contacts of one pair become neighbours, and the scan position settles ties.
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
    // Both lists are sorted by the same key, so one walk compares them. With (1, 2) and (1, 4)
    // known and (1, 2) and (2, 3) scanned, (1, 2) is carried over with its delivered flags, (1, 4)
    // has ended and (2, 3) is new. m_nextPairs is filled in key order too, which FindPair's binary
    // search needs.
    while (i < m_pairs.size() || j < m_scan.size()) {
        if (j == m_scan.size() || (i < m_pairs.size() && pairKey(m_pairs[i]) < scanKey(m_scan[j]))) {
            const Pair& p = m_pairs[i++];
            // A pair whose enter reached neither side ends without an exit.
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
        // Colliders with several touching fixtures have several entries under one key; the whole
        // run makes one pair and at most one event.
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
    // Enters are queued behind the exits, so handlers hear what ended before what began.
    m_events.insert(m_events.end(), m_enterScratch.begin(), m_enterScratch.end());
}

void ContactManager::FillContacts(Event& e, std::size_t first, std::size_t end) const {
    const ScanEntry& head = m_scan[first];
    const b2Body* bodyLo =
        (head.loIsA ? head.contact->GetFixtureA() : head.contact->GetFixtureB())->GetBody();
    const b2Body* bodyHi =
        (head.loIsA ? head.contact->GetFixtureB() : head.contact->GetFixtureA())->GetBody();
    // Used only when m_begins has no record of this contact; the recorded value is preferred
    // because the solver may have changed the velocities since.
    e.relativeVelocity = ToGlm(bodyHi->GetLinearVelocity() - bodyLo->GetLinearVelocity());
    for (const Begin& begin : m_begins) {
        if (begin.contact == head.contact) {
            const glm::vec2 bMinusA = ToGlm(begin.velocityBMinusA);
            e.relativeVelocity = head.loIsA ? bMinusA : -bMinusA;
            break;
        }
    }
    if (e.trigger) return;
    // Points are gathered across the run until MAX_CONTACTS (8) are stored: of five contacts with
    // two points each, the fifth is left out.
    for (std::size_t k = first; k < end && e.pointCount < Collision2D::MAX_CONTACTS; ++k) {
        const ScanEntry& s = m_scan[k];
        // A manifold without points has no normal either.
        const int count = s.contact->GetManifold()->pointCount;
        if (count == 0) continue;
        b2WorldManifold world;
        s.contact->GetWorldManifold(&world);
        // Box2D's normal points from fixture A to B; side `lo` wants it pointing at itself.
        const glm::vec2 normal = s.loIsA ? -ToGlm(world.normal) : ToGlm(world.normal);
        for (int p = 0; p < count && e.pointCount < Collision2D::MAX_CONTACTS; ++p) {
            e.points[static_cast<std::size_t>(e.pointCount++)] = {ToGlm(world.points[p]), normal,
                                                                  world.separations[p]};
        }
    }
}

// The result points into m_pairs, so it is good only until that list changes; null means the pair
// has ended.
ContactManager::Pair* ContactManager::FindPair(std::uint32_t lo, std::uint32_t hi, bool trigger) {
    const auto key = std::make_tuple(lo, hi, trigger);
    auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), key, [](const Pair& p, const auto& k) {
        return std::make_tuple(p.lo, p.hi, p.trigger) < k;
    });
    if (it == m_pairs.end() || std::make_tuple(it->lo, it->hi, it->trigger) != key) return nullptr;
    return &*it;
}

// ---------------------------------------------------------------- sending

void ContactManager::Dispatch() {
    // Handlers can mark later events as done through DropPairs, so the flag is read when an
    // event's turn comes. Setting it before sending makes a nested DropPairs leave the current
    // event alone.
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
        // Set before the handler runs: if that handler drops the pair, DropPairs finds deliveredA
        // true and deliveredB false, so side a gets its exit and side b, which was sent no enter,
        // gets none.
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

void ContactManager::Deliver(const Event& e, bool sideA) {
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
    // Velocity and normals are stored as side a sees them; side b gets them reversed, so a normal
    // of (0, 1) arrives as (0, -1).
    collision.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    collision.contactCount = e.pointCount;
    for (int k = 0; k < e.pointCount; ++k) {
        ContactPoint2D point = e.points[static_cast<std::size_t>(k)];
        if (!sideA) point.normal = -point.normal;
        collision.contacts[static_cast<std::size_t>(k)] = point;
    }
    Send(own, own.m_rigidbody, true, false, other, &collision);
}

// Bodies are passed in so that DropPairs can report the one its caller names, whatever the
// collider's m_rigidbody holds.
void ContactManager::DeliverExit(Collider2D& own, Rigidbody2D* ownBody, Collider2D& other,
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

void ContactManager::Send(Collider2D& own, Rigidbody2D* ownBody, bool enter, bool trigger, Collider2D& other,
                          const Collision2D* collision) {
    GameObject* targets[2] = {own.gameObject(), ownBody ? ownBody->gameObject() : nullptr};
    // Without this, a collider on the same object as its body would have its components called
    // twice.
    if (targets[1] == targets[0]) targets[1] = nullptr;
    const char* hook = trigger ? (enter ? "OnTriggerEnter2D" : "OnTriggerExit2D")
                               : (enter ? "OnCollisionEnter2D" : "OnCollisionExit2D");
    for (GameObject* target : targets) {
        if (!target || target->IsDestroyed()) continue;
        // The list is indexed and its size read again on each turn because a handler may add
        // components, which could invalidate iterators.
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
}

void ContactManager::DropPairs(Collider2D& c, Rigidbody2D* ownBody) {
    // Unsent events are settled first. A waiting exit goes out now, as its pair has already left
    // m_pairs; a waiting enter is cancelled, and its pair, with both flags still false, is removed
    // below without exits.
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
    // The exits below may drop other pairs meanwhile.
    const ScratchLists<Pair>::Lease dropped = m_droppedLists.Take();
    for (const Pair& p : m_pairs) {
        if (p.a == &c || p.b == &c) dropped->push_back(p);
    }
    if (dropped->empty()) return;
    // Removed before these exits are sent, so that Touching no longer finds the pairs inside the
    // handlers and a nested DropPairs can't send the same exits again.
    std::erase_if(m_pairs, [&](const Pair& p) { return p.a == &c || p.b == &c; });
    for (const Pair& p : *dropped) {
        Collider2D& other = p.a == &c ? *p.b : *p.a;
        const bool ownHeard = p.a == &c ? p.deliveredA : p.deliveredB;
        const bool otherHeard = p.a == &c ? p.deliveredB : p.deliveredA;
        if (ownHeard) DeliverExit(c, ownBody, other, other.m_rigidbody, p.trigger);
        if (otherHeard) DeliverExit(other, other.m_rigidbody, c, ownBody, p.trigger);
    }
}

// A pair found by Collect doesn't count until Dispatch has begun sending its enter to a side.
// Trigger pairs count too.
bool ContactManager::Touching(const Collider2D& a, const Collider2D& b) const {
    for (const Pair& p : m_pairs) {
        if (((p.a == &a && p.b == &b) || (p.a == &b && p.b == &a)) && (p.deliveredA || p.deliveredB))
            return true;
    }
    return false;
}

bool ContactManager::TouchingLayers(const Collider2D& c, LayerMask layers) const {
    for (const Pair& p : m_pairs) {
        if (!(p.deliveredA || p.deliveredB)) continue;
        const Collider2D* other = p.a == &c ? p.b : (p.b == &c ? p.a : nullptr);
        if (other && layers.Contains(other->gameObject()->layer())) return true;
    }
    return false;
}

// ---------------------------------------------------------------- during the step

void ContactManager::BeginContact(b2Contact* contact) {
    const b2Body* a = contact->GetFixtureA()->GetBody();
    const b2Body* b = contact->GetFixtureB()->GetBody();
    m_begins.push_back({contact, b->GetLinearVelocity() - a->GetLinearVelocity()});
}

void ContactManager::EndContact(b2Contact* contact) {
    // Box2D also reports the end of a touching contact that it destroys, which keeps dead pointers
    // out of m_passing.
    if (!m_passing.empty()) std::erase(m_passing, contact);
}

void ContactManager::PreSolve(b2Contact* contact, const b2Manifold*) {
    const Collider2D* a = ColliderOf(contact->GetFixtureA());
    const Collider2D* b = ColliderOf(contact->GetFixtureB());
    auto oneWay = [](const Collider2D* c) -> const PlatformEffector2D* {
        const PlatformEffector2D* e = c ? c->m_effector : nullptr;
        return e && e->useOneWay && e->isActiveAndEnabled() && !e->IsDestroyed() ? e : nullptr;
    };
    const PlatformEffector2D* ea = oneWay(a);
    const PlatformEffector2D* eb = oneWay(b);
    // Box2D enables a contact again at each update, so a passing one has to be disabled every
    // time. Once taken, the decision to let it pass stays in m_passing until the contact ends or
    // neither side has an active one-way effector; a body halfway through is thus not caught when
    // the normal turns.
    const auto passing = std::find(m_passing.begin(), m_passing.end(), contact);
    if (!ea && !eb) {
        if (passing != m_passing.end()) m_passing.erase(passing);
        return;
    }
    if (passing != m_passing.end()) {
        contact->SetEnabled(false);
        return;
    }
    const std::optional<b2Vec2> normal = ContactNormal(*contact);
    if (!normal) return;
    const glm::vec2 aToB = ToGlm(*normal);
    // Accepts is given the direction from the effector's collider to the other one, hence the
    // minus for side b.
    if ((ea && !ea->Accepts(aToB)) || (eb && !eb->Accepts(-aToB))) {
        contact->SetEnabled(false);
        m_passing.push_back(contact);
    }
}

bool ContactManager::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const Collider2D* a = ColliderOf(fixtureA);
    const Collider2D* b = ColliderOf(fixtureB);
    // This override replaces Box2D's default test of category and mask bits; a fixture for which
    // ColliderOf gives null is let through without a layer check.
    if (!a || !b) return true;
    return !m_settings.GetIgnoreLayerCollision(a->m_layer, b->m_layer);
}

}  // namespace engine
