/*
 * Runs small scenes through the physics world and checks which contact callbacks each object
 * hears, in what order and with what data. MakeBox builds objects carrying a Recorder, whose
 * callbacks append to the shared g_calls list; a test advances a World with Steps, then reads the
 * list by receiver name, mostly through Summary. The list is global, so it has to be cleared
 * before a phase that is checked on its own, and names must be distinct within a scene. Tests
 * driven by a table of cases build a new World per case, so no bodies carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

using namespace engine;

namespace {

// One recorded callback, seen from the receiver's side. Objects are kept by name rather than by
// pointer, so a record stays readable after either object is destroyed. Trigger calls, and
// collision calls without contact points, leave the normal at zero.
struct Call {
    std::string what;  // "enter", "exit", "trigger enter", "trigger exit"
    std::string self;
    std::string other;
    glm::vec2 normal{0.0f};
    int contacts = 0;
    glm::vec2 relativeVelocity{0.0f};
};

// Shared by the recorders of whichever World is running, in the order the callbacks arrive, so one
// list shows how calls to different objects interleave.
std::vector<Call> g_calls;

// Writes down every contact callback its object receives, and runs an optional reaction.
class Recorder : public Behaviour {
public:
    // Runs after the call has been logged, so a reaction that destroys or deactivates something
    // cannot lose the record that set it off. Left empty, it does nothing.
    std::function<void(const std::string& what, GameObject& other)> react;

    void OnCollisionEnter2D(const Collision2D& c) override { Note("enter", c); }
    void OnCollisionExit2D(const Collision2D& c) override { Note("exit", c); }
    void OnTriggerEnter2D(Collider2D& other) override { NoteTrigger("trigger enter", other); }
    void OnTriggerExit2D(Collider2D& other) override { NoteTrigger("trigger exit", other); }

private:
    void Note(const char* what, const Collision2D& c) {
        const Rigidbody2D* own = c.otherCollider->attachedRigidbody();
        // The receiver either owns the collider or holds the Rigidbody2D that the collider is
        // attached to. The second form occurs when the collider sits on a child object, as Feet
        // does under Player.
        EXPECT_TRUE(c.otherCollider->gameObject() == gameObject() ||
                    (own && own->gameObject() == gameObject()))
            << "otherCollider is the receiver's own";
        EXPECT_EQ(c.gameObject, c.collider->gameObject());
        // Contact 0 is read only when there is one, since exits arrive with a count of zero.
        g_calls.push_back({what, gameObject()->name, c.gameObject->name,
                           c.contactCount > 0 ? c.GetContact(0).normal : glm::vec2(0.0f), c.contactCount,
                           c.relativeVelocity});
        // Boxes may touch at more than one point, and the points must agree on the normal; that is
        // why storing only the first one is enough. With zero or one contact the loop does not
        // run.
        for (int i = 1; i < c.contactCount; ++i) {
            EXPECT_NEAR(glm::length(c.GetContact(i).normal - c.GetContact(0).normal), 0.0f, 1e-5f);
        }
        if (react) react(what, *c.gameObject);
    }
    void NoteTrigger(const char* what, Collider2D& other) {
        g_calls.push_back(
            {what, gameObject()->name, other.gameObject()->name, glm::vec2(0.0f), 0, glm::vec2(0.0f)});
        if (react) react(what, *other.gameObject());
    }
};

constexpr double STEP = 0.02;  // one fixed step per frame

void Steps(World& world, int n) {
    for (int i = 0; i < n; ++i) world.Frame(STEP);
}

// A null type means no Rigidbody2D at all, which is different from a body of type Static: only an
// object with a body can change its type later. Rotation is frozen so that a box stays upright and
// its resting height is simply the surface height plus half its own.
GameObject* MakeBox(World& world, const char* name, glm::vec2 position, glm::vec2 size,
                    const RigidbodyType2D* type = nullptr, bool trigger = false) {
    GameObject* o = world.CreateGameObject(name);
    o->transform()->SetPosition({position, 0.0f});
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    if (type) {
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->bodyType = *type;
        rb->freezeRotation = true;
    }
    o->AddComponent<Recorder>();
    return o;
}

// A named constant rather than a literal, because MakeBox takes the type by address.
constexpr RigidbodyType2D DYNAMIC = RigidbodyType2D::Dynamic;

// Lists what one receiver heard, oldest first, as text such as "enter Ground". Repeats are kept,
// so comparing with a one-entry list also proves that the call came exactly once.
std::vector<std::string> Summary(const std::string& self) {
    std::vector<std::string> out;
    for (const Call& c : g_calls) {
        if (c.self == self) out.push_back(c.what + " " + c.other);
    }
    return out;
}

using Lines = std::vector<std::string>;

class PhysicsContacts : public ::testing::Test {
protected:
    // The list outlives the fixture, so records from the previous test have to be dropped here;
    // the world member is already new for each test.
    void SetUp() override { g_calls.clear(); }
    World world;
};

TEST_F(PhysicsContacts, NormalsPointFromTheOtherColliderTowardTheReceiver) {
    struct Case {
        const char* what;
        glm::vec2 start;
        glm::vec2 velocity;
        // The normal expected in the Player's record. The Block's record of the same contact must
        // hold its negation, for example (0, 1) for the Player and (0, -1) for the Block on
        // landing.
        glm::vec2 playerNormal;
    };
    const Case cases[] = {
        {"landing on the block", {0.0f, 2.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}},
        {"striking it from below", {0.0f, -2.0f}, {0.0f, 12.0f}, {0.0f, -1.0f}},
        {"running into its left side", {-3.0f, 0.0f}, {10.0f, 0.0f}, {-1.0f, 0.0f}},
        {"running into its right side", {3.0f, 0.0f}, {-10.0f, 0.0f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        World local;
        GameObject* block = MakeBox(local, "Block", {0.0f, 0.0f}, {2.0f, 1.0f});
        GameObject* player = MakeBox(local, "Player", c.start, {1.0f, 1.0f}, &DYNAMIC);
        player->GetComponent<Rigidbody2D>()->SetVelocity(c.velocity);
        // Sideways runs switch gravity off so that the player stays at y = 0 and meets the side of
        // the block. It starts 3 away and touches at 1.5 (half widths 1 and 0.5), which takes
        // about 0.15 s at speed 10. The landing case depends on gravity to move at all.
        if (c.velocity.x != 0.0f) player->GetComponent<Rigidbody2D>()->gravityScale = 0.0f;
        Steps(local, 40);
        for (const char* side : {"Player", "Block"}) {
            // Only the first record of each side is checked, because the player may separate and
            // touch again within the 40 steps.
            const auto first =
                std::find_if(g_calls.begin(), g_calls.end(), [&](const Call& k) { return k.self == side; });
            ASSERT_NE(first, g_calls.end()) << side;
            EXPECT_EQ(first->what, "enter");
            // Worked example for the left side: the player moves at (10, 0) and the block rests,
            // so the Player's relative velocity is (-10, 0). Its dot product with the normal (-1,
            // 0) is 10. For the Block both signs flip and the product is again 10.
            const glm::vec2 expected = first->self == "Player" ? c.playerNormal : -c.playerNormal;
            EXPECT_NEAR(first->normal.x, expected.x, 1e-5f) << side;
            EXPECT_NEAR(first->normal.y, expected.y, 1e-5f) << side;
            EXPECT_GE(first->contacts, 1);
            // The other side's velocity minus the receiver's as they met: the other closes in
            // along the normal.
            EXPECT_GT(glm::dot(first->relativeVelocity, expected), 1.0f) << side;
        }
        EXPECT_NE(block->GetComponent<Collider2D>(), nullptr);
    }
}

TEST_F(PhysicsContacts, CollisionExitWhenBodiesPartAndOnRigidbodyObjectOfChildColliders) {
    MakeBox(world, "Ground", {0.0f, 0.0f}, {20.0f, 1.0f});
    GameObject* player = world.CreateGameObject("Player");
    player->transform()->SetPosition({0.0f, 1.5f, 0.0f});
    // The body and a Recorder sit on Player, which has no collider of its own; the collider is on
    // the child Feet. Both objects are therefore expected to hear the contact, while Ground hears
    // it once, naming the collider's object.
    auto* rb = player->AddComponent<Rigidbody2D>();
    rb->freezeRotation = true;
    player->AddComponent<Recorder>();
    GameObject* feet = world.CreateGameObject("Feet", player->transform());
    // Feet is centred at 1.5 - 0.25 = 1.25 and is 0.5 high, so its underside starts at 1.0 and
    // drops 0.5 to the ground's top at 0.5.
    feet->transform()->SetLocalPosition({0.0f, -0.25f, 0.0f});
    feet->AddComponent<BoxCollider2D>()->SetSize({1.0f, 0.5f});
    feet->AddComponent<Recorder>();

    Steps(world, 30);
    // The 30 steps go on after the landing, so a single entry also shows that a lasting contact
    // does not repeat its enter.
    EXPECT_EQ(Summary("Player"), Lines{"enter Ground"});
    EXPECT_EQ(Summary("Feet"), Lines{"enter Ground"});
    EXPECT_EQ(Summary("Ground"), Lines{"enter Feet"});

    g_calls.clear();
    rb->SetVelocity({0.0f, 8.0f});
    Steps(world, 5);
    EXPECT_EQ(Summary("Player"), Lines{"exit Ground"});
    EXPECT_EQ(Summary("Ground"), Lines{"exit Feet"});
    // An exit has no contact points left to report.
    for (const Call& c : g_calls) EXPECT_EQ(c.contacts, 0);
}

// How a trigger pair ends, and who hears the exit.
TEST_F(PhysicsContacts, TriggerEnterAndExitReachBothSidesHoweverThePairEnds) {
    // Each case ends the same overlap in a different way. A destroyed object hears nothing, while
    // a deactivated one still gets its exit. Destroying just the zone's collider leaves its
    // Recorder in place, so the zone hears that exit too.
    struct Case {
        const char* what;
        std::function<void(World&, GameObject& zone, GameObject& player)> end;
        Lines zoneHears;
        Lines playerHears;
    };
    const Case cases[] = {
        {"the player walks out",
         [](World&, GameObject&, GameObject& p) {
             p.GetComponent<Rigidbody2D>()->SetPosition({10.0f, 0.0f});
         },
         {"trigger exit Player"},
         {"trigger exit Zone"}},
        {"the zone is deactivated",
         [](World&, GameObject& z, GameObject&) { z.SetActive(false); },
         {"trigger exit Player"},
         {"trigger exit Zone"}},
        {"the player is deactivated",
         [](World&, GameObject&, GameObject& p) { p.SetActive(false); },
         {"trigger exit Player"},
         {"trigger exit Zone"}},
        {"the zone's collider is disabled",
         [](World&, GameObject& z, GameObject&) { z.GetComponent<BoxCollider2D>()->SetEnabled(false); },
         {"trigger exit Player"},
         {"trigger exit Zone"}},
        {"the zone is destroyed",
         [](World& w, GameObject& z, GameObject&) { w.Destroy(&z); },
         {},
         {"trigger exit Zone"}},
        {"the player is destroyed",
         [](World& w, GameObject&, GameObject& p) { w.Destroy(&p); },
         {"trigger exit Player"},
         {}},
        {"the zone's collider is destroyed",
         [](World& w, GameObject& z, GameObject&) { w.Destroy(z.GetComponent<BoxCollider2D>()); },
         {"trigger exit Player"},
         {"trigger exit Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        World local;
        GameObject* zone = MakeBox(local, "Zone", {0.0f, 0.0f}, {3.0f, 3.0f}, nullptr, true);
        GameObject* player = MakeBox(local, "Player", {0.0f, 0.0f}, {1.0f, 1.0f}, &DYNAMIC);
        // Without gravity the player stays inside the zone, so the pair can only end through the
        // case's own action.
        player->GetComponent<Rigidbody2D>()->gravityScale = 0.0f;
        Steps(local, 2);
        ASSERT_EQ(Summary("Zone"), Lines{"trigger enter Player"});
        ASSERT_EQ(Summary("Player"), Lines{"trigger enter Zone"});
        g_calls.clear();
        // After this call zone or player may be destroyed, so the checks below go by name and do
        // not touch the pointers.
        c.end(local, *zone, *player);
        Steps(local, 3);
        EXPECT_EQ(Summary("Zone"), c.zoneHears);
        EXPECT_EQ(Summary("Player"), c.playerHears);
        // The pair itself must be gone as well, even where one side could no longer be told about
        // it.
        EXPECT_EQ(PhysicsWorld::Find(local)->touchingPairCount(), 0u);
    }
}

TEST_F(PhysicsContacts, ReactivatedTriggerEntersAgain) {
    GameObject* zone = MakeBox(world, "Zone", {0.0f, 0.0f}, {3.0f, 3.0f}, nullptr, true);
    GameObject* player = MakeBox(world, "Player", {0.0f, 0.0f}, {1.0f, 1.0f}, &DYNAMIC);
    player->GetComponent<Rigidbody2D>()->gravityScale = 0.0f;
    Steps(world, 2);
    zone->SetActive(false);
    Steps(world, 2);
    zone->SetActive(true);
    Steps(world, 2);
    // The list is not cleared between phases, so this is the whole history. The player never
    // moves; the second enter comes from the zone's reactivation alone.
    EXPECT_EQ(Summary("Player"), (Lines{"trigger enter Zone", "trigger exit Zone", "trigger enter Zone"}));
}

// Handlers may tear things down in the middle of a dispatch; every side still sees enters and
// exits strictly alternating, and nothing is heard by a collider after it left.
TEST_F(PhysicsContacts, HandlersMayDestroyDeactivateReparentAndChangeBodiesMidDispatch) {
    struct Case {
        const char* what;
        // Called once per case, from inside the zone's first trigger enter; self is the zone and
        // other is the visitor that caused it.
        std::function<void(World&, GameObject& self, GameObject& other)> onEnter;
    };
    const Case cases[] = {
        {"deactivate self", [](World&, GameObject& self, GameObject&) { self.SetActive(false); }},
        {"deactivate the other", [](World&, GameObject&, GameObject& other) { other.SetActive(false); }},
        {"destroy the other", [](World& w, GameObject&, GameObject& other) { w.Destroy(&other); }},
        {"re-parent the other under self",
         [](World&, GameObject& self, GameObject& other) { other.transform()->SetParent(self.transform()); }},
        {"make the other static",
         [](World&, GameObject&, GameObject& other) {
             if (auto* rb = other.GetComponent<Rigidbody2D>()) rb->SetBodyType(RigidbodyType2D::Static);
         }},
        {"disable the other's collider",
         [](World&, GameObject&, GameObject& other) {
             if (auto* c = other.GetComponent<Collider2D>()) c->SetEnabled(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        World local;
        // The zone covers x from -3 to 3 and y from -1 to 1, and the floor's top lies at its lower
        // edge. The visitors stand at x = -2, 0 and 2, so all three start inside the zone and the
        // reaction runs while their contacts are beginning.
        GameObject* zone = MakeBox(local, "Zone", {0.0f, 0.0f}, {6.0f, 2.0f}, nullptr, true);
        MakeBox(local, "Floor", {0.0f, -1.5f}, {10.0f, 1.0f});
        // Held through Ref because a case may destroy a visitor; each one is tested before it is
        // moved below.
        std::vector<Ref<GameObject>> visitors;
        const char* names[] = {"V0", "V1", "V2"};
        for (int i = 0; i < 3; ++i) {
            visitors.emplace_back(MakeBox(local, names[i], {-2.0f + 2.0f * static_cast<float>(i), -0.5f},
                                          {0.8f, 0.8f}, &DYNAMIC));
        }
        bool reacted = false;
        zone->GetComponent<Recorder>()->react = [&](const std::string& what, GameObject& other) {
            // Reacting once keeps the cases comparable: the remaining visitors show how the other
            // pairs fare after a single disturbance.
            if (what != "trigger enter" || reacted) return;
            reacted = true;
            c.onEnter(local, *zone, other);
        };
        Steps(local, 30);
        // Surviving visitors are moved far up and 5 apart, which ends their contacts while both
        // sides can still hear the exit. The zone is destroyed only afterwards, since a destroyed
        // receiver gets no exit and its list would end on an enter.
        for (std::size_t i = 0; i < visitors.size(); ++i) {
            if (visitors[i])
                visitors[i]->transform()->SetPosition({5.0f * static_cast<float>(i), 30.0f, 0.0f});
        }
        Steps(local, 5);
        local.Destroy(zone);
        Steps(local, 3);

        std::map<std::string, std::vector<std::string>> bySide;
        // Grouped by receiver and other, so "Zone|V0" and "V0|Zone" are separate lists and each
        // side has to be consistent by itself.
        for (const Call& call : g_calls) bySide[call.self + "|" + call.other].push_back(call.what);
        for (const auto& [pair, list] : bySide) {
            SCOPED_TRACE(pair);
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Counting from 0, even positions must be enters and odd ones exits. The search
                // matches both "enter" and "trigger enter", so floor contacts and zone contacts go
                // through the same check.
                const bool enter = list[i].find("enter") != std::string::npos;
                EXPECT_EQ(enter, i % 2 == 0) << "calls out of order at " << i;
            }
            EXPECT_EQ(list.size() % 2, 0u) << "an enter without its exit";
        }
        // Without this a case whose reaction never ran would pass unnoticed.
        EXPECT_TRUE(reacted);
    }
}

TEST_F(PhysicsContacts, TypeChangeMidContactKeepsThePairWhileBothStillTouch) {
    const RigidbodyType2D STATIC_TYPE = RigidbodyType2D::Static;
    // The platform gets a static body instead of none, so that its type can be switched while the
    // player stands on it.
    GameObject* platform = MakeBox(world, "Platform", {0.0f, 0.0f}, {3.0f, 0.5f}, &STATIC_TYPE);
    GameObject* player = MakeBox(world, "Player", {0.0f, 1.0f}, {1.0f, 1.0f}, &DYNAMIC);
    Steps(world, 30);
    ASSERT_EQ(Summary("Player"), Lines{"enter Platform"});
    g_calls.clear();

    // The falling platform turns dynamic under the player: they fall together, still touching.
    platform->GetComponent<Rigidbody2D>()->bodyType = DYNAMIC;
    Steps(world, 10);
    // An exit followed by a new enter would also leave the pair touching, so the list must be
    // empty, not merely balanced.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_LT(platform->transform()->position().y, -0.1f);

    // Freezing the player at the finish: static against static has no contact, so it exits, and
    // it comes back once the player is dynamic again.
    MakeBox(world, "Ground", {0.0f, -10.0f}, {20.0f, 1.0f});
    g_calls.clear();
    // Taking the platform away ends that pair and lets the player fall on to the ground, whose top
    // is at -9.5; hence exit first, then enter.
    platform->SetActive(false);
    Steps(world, 80);
    ASSERT_EQ(Summary("Player"), (Lines{"exit Platform", "enter Ground"}));
    g_calls.clear();
    player->GetComponent<Rigidbody2D>()->SetBodyType(STATIC_TYPE);
    Steps(world, 3);
    EXPECT_EQ(Summary("Player"), Lines{"exit Ground"});
    EXPECT_EQ(Summary("Ground"), Lines{"exit Player"});
    player->GetComponent<Rigidbody2D>()->SetBodyType(DYNAMIC);
    Steps(world, 3);
    // The list was last cleared before the freeze, so the earlier exit is still its first entry.
    EXPECT_EQ(Summary("Player"), (Lines{"exit Ground", "enter Ground"}));
}

TEST_F(PhysicsContacts, LayerMatrixAndSimulatedFlagFilterContacts) {
    const int player = world.services().Get<Layers>().NameToLayer("Player");
    const int enemy = world.services().Get<Layers>().NameToLayer("Enemy");
    ASSERT_GE(player, 0);
    ASSERT_GE(enemy, 0);
    world.physics().settings().IgnoreLayerCollision(player, enemy);

    GameObject* floor = MakeBox(world, "Floor", {0.0f, -0.5f}, {10.0f, 1.0f});
    floor->SetLayer(enemy);
    GameObject* a = MakeBox(world, "A", {0.0f, 2.0f}, {1.0f, 1.0f}, &DYNAMIC);
    a->SetLayer(player);
    GameObject* b = MakeBox(world, "B", {3.0f, 2.0f}, {1.0f, 1.0f}, &DYNAMIC);
    // B stays where it was created, and the point query at its own centre must miss it, so the
    // flag removes it from queries as well as from motion.
    b->GetComponent<Rigidbody2D>()->simulated = false;
    Steps(world, 60);
    // Resting on the floor would leave A at 0.5. The floor spans -1 to 0, so a centre below -1 has
    // passed through it.
    EXPECT_LT(a->transform()->position().y, -1.0f) << "the ignored pair passes through";
    EXPECT_TRUE(Summary("A").empty());
    EXPECT_FLOAT_EQ(b->transform()->position().y, 2.0f) << "a body out of the simulation does not fall";
    EXPECT_FALSE(world.physics().OverlapPoint({3.0f, 2.0f}, LayerMask::Everything()));

    // A layer changed at run time takes effect at the next step.
    b->transform()->SetPosition({3.0f, 0.5f, 0.0f});
    // B was placed at 0.5, exactly resting height, so it would stay there if its new layer were
    // not taken into account.
    b->GetComponent<Rigidbody2D>()->simulated = true;
    b->SetLayer(player);
    Steps(world, 60);
    EXPECT_LT(b->transform()->position().y, -1.0f);
    EXPECT_TRUE(Summary("B").empty());

    // Restoring the pair makes the floor solid for the next one.
    world.physics().settings().IgnoreLayerCollision(player, enemy, false);
    GameObject* c = MakeBox(world, "C", {-3.0f, 2.0f}, {1.0f, 1.0f}, &DYNAMIC);
    c->SetLayer(player);
    Steps(world, 40);
    // The floor's top at 0 plus half of C's height gives 0.5.
    EXPECT_NEAR(c->transform()->position().y, 0.5f, 0.03f);
    EXPECT_EQ(Summary("C"), Lines{"enter Floor"});

    // Leaving the simulation sends the exits at once.
    g_calls.clear();
    // No step runs between this call and the checks, so the exits have to be delivered from within
    // the setter.
    c->GetComponent<Rigidbody2D>()->SetSimulated(false);
    EXPECT_EQ(Summary("C"), Lines{"exit Floor"});
    EXPECT_EQ(Summary("Floor"), Lines{"exit C"});
}

TEST_F(PhysicsContacts, TouchingQueriesFollowTheDeliveredPairs) {
    GameObject* ground = MakeBox(world, "Ground", {0.0f, 0.0f}, {10.0f, 1.0f});
    ground->SetLayer(world.services().Get<Layers>().NameToLayer("Ground"));
    GameObject* ball = world.CreateGameObject("Ball");
    ball->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    // The radius is left at its default; resting at 1.0 on a top of 0.5 implies that it is 0.5.
    auto* circle = ball->AddComponent<CircleCollider2D>();
    ball->AddComponent<Rigidbody2D>();
    Steps(world, 40);
    EXPECT_TRUE(circle->IsTouching(*ground->GetComponent<Collider2D>()));
    EXPECT_TRUE(circle->IsTouchingLayers(world.services().Get<Layers>().Mask({"Ground"})));
    // The ball is touching something here, so this shows that the mask really filters by the layer
    // of the other collider.
    EXPECT_FALSE(circle->IsTouchingLayers(world.services().Get<Layers>().Mask({"Enemy"})));
    EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.03f);
}

}  // namespace
