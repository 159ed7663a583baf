/*
 * Checks that changes made to 2D colliders, their objects or a prefab's data show up in the Box2D
 * world after the next World::Frame, and that steps with nothing changed cost no collider work.
 * Two tests change or load a component, run a frame and read Box2D's own body and fixture lists
 * through BuiltOf, so the comparison is with what the simulation holds and not with the
 * component's fields. The third compares colliderSyncCount before and after a run of frames. No
 * World is shared between tests or cases, so no fixtures carry over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/FixtureOwner.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/store/Prefab.h"

using namespace engine;

namespace {

constexpr double STEP = 0.02;  // one fixed step per frame

// What Box2D holds for a collider after the last step: its fixtures' bounds and flags.
struct Built {
    int fixtures = 0;
    b2AABB box{};
    bool sensor = false;
    // The Rigidbody2D of the body holding them; null for a static body of the collider's own.
    const void* rigidbody = nullptr;
    float friction = 0.0f;
};

// Searches every body and not just one, because a collider can move from a static body of its own
// to the body of a Rigidbody2D. With no match the result keeps its defaults, so fixtures == 0
// means the other fields say nothing.
Built BuiltOf(World& world, const Collider2D& collider) {
    Built built;
    for (b2Body* body = PhysicsWorld::Of(world).box2d().GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (ColliderOf(f) != &collider) continue;
            b2AABB box;
            // The last argument is the child index; box and circle shapes have just the one child,
            // 0.
            f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
            // The first fixture's bounds are copied, since the starting box describes no fixture
            // and combining with it could stretch the result.
            if (built.fixtures++ == 0) {
                built.box = box;
            } else {
                built.box.Combine(box);
            }
            built.sensor = f->IsSensor();
            // Kept as an untyped address because it is only compared, never dereferenced.
            built.rigidbody = reinterpret_cast<const void*>(body->GetUserData().pointer);
            built.friction = f->GetFriction();
        }
    }
    return built;
}

// Box2D adds a thin skin to a polygon's bounds on both sides, so a box measures slightly wider
// than its size. Width checks therefore allow 0.05, while CenterX can use 1e-4 because the skin
// cancels out.
float Width(const Built& b) {
    return b.box.upperBound.x - b.box.lowerBound.x;
}
float CenterX(const Built& b) {
    return 0.5f * (b.box.lowerBound.x + b.box.upperBound.x);
}

// A change made between two steps, by any of the ways code and data change a collider, is what
// the physics holds after the next step.
TEST(PhysicsSync, EveryWayOfChangingAColliderReachesTheNextStep) {
    // change runs between two frames and expect after the second, on the fixtures found at that
    // point.
    struct Case {
        const char* name;
        std::function<void(World&, BoxCollider2D&)> change;
        std::function<void(World&, const Built&)> expect;
    };
    const std::vector<Case> cases = {
        {"size",
         [](World&, BoxCollider2D& c) {
             c.SetSize({3.0f, 1.0f});
         },
         [](World&, const Built& b) { EXPECT_NEAR(Width(b), 3.0f, 0.05f); }},
        {"offset",
         [](World&, BoxCollider2D& c) {
             c.SetOffset({2.0f, 0.0f});
         },
         [](World&, const Built& b) { EXPECT_NEAR(CenterX(b), 2.0f, 1e-4f); }},
        {"trigger", [](World&, BoxCollider2D& c) { c.SetIsTrigger(true); },
         [](World&, const Built& b) { EXPECT_TRUE(b.sensor); }},
        {"material", [](World&, BoxCollider2D& c) { c.SetMaterial({.friction = 0.0f}); },
         [](World&, const Built& b) { EXPECT_EQ(b.friction, 0.0f); }},
        {"disabled", [](World&, BoxCollider2D& c) { c.SetEnabled(false); },
         [](World&, const Built& b) { EXPECT_EQ(b.fixtures, 0); }},
        {"object deactivated", [](World&, BoxCollider2D& c) { c.gameObject()->SetActive(false); },
         [](World&, const Built& b) { EXPECT_EQ(b.fixtures, 0); }},
        {"moved",
         [](World&, BoxCollider2D& c) {
             c.transform()->SetPosition({5.0f, 0.0f, 0.0f});
         },
         [](World&, const Built& b) { EXPECT_NEAR(CenterX(b), 5.0f, 1e-4f); }},
        {"scaled",
         [](World&, BoxCollider2D& c) {
             // The default box is 1 wide, so a scale of 2 along x gives 1 * 2 = 2.
             c.transform()->SetLocalScale({2.0f, 1.0f, 1.0f});
         },
         [](World&, const Built& b) { EXPECT_NEAR(Width(b), 2.0f, 0.05f); }},
        {"parent moved",
         [](World& w, BoxCollider2D& c) {
             GameObject* holder = w.CreateGameObject("Holder");
             c.transform()->SetParent(holder->transform());
             // This frame takes in the new parent first, so the move below is the only change left
             // for the step under test.
             w.Frame(STEP);
             holder->transform()->SetPosition({-4.0f, 0.0f, 0.0f});
         },
         [](World&, const Built& b) { EXPECT_NEAR(CenterX(b), -4.0f, 1e-4f); }},
        {"re-parented under a body",
         [](World& w, BoxCollider2D& c) {
             GameObject* carrier = w.CreateGameObject("Carrier");
             carrier->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
             // The carrier gets a frame of its own, so the box joins a body that was there before
             // it.
             w.Frame(STEP);
             c.transform()->SetParent(carrier->transform());
         },
         [](World& w, const Built& b) {
             const GameObject* carrier = w.Find("Carrier");
             // ASSERT leaves only this lambda, which is enough to keep the next line from using a
             // null pointer.
             ASSERT_NE(carrier, nullptr);
             EXPECT_EQ(b.rigidbody, carrier->GetComponent<Rigidbody2D>());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        GameObject* o = world.CreateGameObject("Box");
        auto* box = o->AddComponent<BoxCollider2D>();
        world.Frame(STEP);
        // Without a fixture to begin with, the cases that expect none afterwards would pass
        // without testing anything.
        ASSERT_EQ(BuiltOf(world, *box).fixtures, 1);
        c.change(world, *box);
        world.Frame(STEP);
        c.expect(world, BuiltOf(world, *box));
    }
}

// Fields read from a template reach the fixtures, and a record given in part keeps the rest.
TEST(PhysicsSync, LoadedFieldsAreWhatTheFixturesAreBuiltFrom) {
    const auto prefab = Prefab::Parse(R"({ "name": "Crate", "position": [1, 0], "components": [
        { "type": "BoxCollider2D", "size": [2, 1], "offset": [0.5, 0], "isTrigger": true,
          "material": { "bounciness": 0.5 } } ] })",
                                      "Prefabs/Test/Crate");
    ASSERT_NE(prefab, nullptr);
    World world;
    GameObject* crate = Instantiate(world, *prefab);
    ASSERT_NE(crate, nullptr);
    auto* box = crate->GetComponent<BoxCollider2D>();
    // The record gives only bounciness, so friction is compared with a default-made material and
    // not with a number that might change.
    EXPECT_EQ(box->material().friction, PhysicsMaterial2D{}.friction);
    EXPECT_EQ(box->material().bounciness, 0.5f);
    world.Frame(STEP);
    const Built built = BuiltOf(world, *box);
    EXPECT_NEAR(Width(built), 2.0f, 0.05f);
    // Object x 1 plus offset 0.5 gives 1.5.
    EXPECT_NEAR(CenterX(built), 1.5f, 1e-4f);
    EXPECT_TRUE(built.sensor);
}

// Only what changed is looked at before a step: a level standing still costs no collider
// checks, and one change costs one.
TEST(PhysicsSync, UntouchedCollidersAreNotLookedAt) {
    World world;
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 20; ++i) {
        GameObject* o = world.CreateGameObject("Box " + std::to_string(i));
        o->transform()->SetPosition({static_cast<float>(2 * i), 0.0f, 0.0f});
        boxes.push_back(o->AddComponent<BoxCollider2D>());
    }
    GameObject* faller = world.CreateGameObject("Faller");
    faller->transform()->SetPosition({0.0f, 5.0f, 0.0f});
    faller->AddComponent<CircleCollider2D>();
    // With gravity off the body stays put until a test step gives it a velocity.
    faller->AddComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    world.Frame(STEP);
    // A second frame runs before counting, so work left over from building the colliders is not
    // charged to the first measurement.
    world.Frame(STEP);
    const PhysicsWorld& physics = PhysicsWorld::Of(world);
    auto syncsOver = [&](int steps) {
        const std::uint64_t before = physics.colliderSyncCount();
        for (int i = 0; i < steps; ++i) world.Frame(STEP);
        return physics.colliderSyncCount() - before;
    };
    EXPECT_EQ(syncsOver(10), 0u) << "nothing changed";

    boxes[7]->SetSize({1.5f, 1.5f});
    // One sync over three steps also shows that the mark is cleared once it has been handled.
    EXPECT_EQ(syncsOver(3), 1u) << "a setter";
    boxes[3]->transform()->SetPosition({6.0f, 1.0f, 0.0f});
    EXPECT_EQ(syncsOver(3), 1u) << "a move";
    boxes[9]->gameObject()->SetLayer(world.services().Get<Layers>().NameToLayer("Ground"));
    EXPECT_EQ(syncsOver(3), 1u) << "a layer";
    faller->GetComponent<Rigidbody2D>()->SetVelocity({1.0f, 0.0f});
    // Colliders are looked at before the step, so the moves of steps one and two are seen by steps
    // two and three. The third move is still waiting, and the single frame after the velocity is
    // zeroed takes it in.
    EXPECT_EQ(syncsOver(3), 2u) << "a moving body's collider, after each step that moved it";
    faller->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 0.0f});
    world.Frame(STEP);
    EXPECT_EQ(syncsOver(3), 0u) << "the body at rest";

    // A destroy changes the hierarchy when it is asked for and when it is done: each time the
    // next step looks at every collider, then at the marked ones again.
    world.Destroy(boxes[0]->gameObject());
    // There are 21 colliders before the destroy, 20 boxes and one circle, and 20 after it.
    EXPECT_EQ(syncsOver(1), 21u);
    EXPECT_EQ(syncsOver(1), 20u);
    EXPECT_EQ(syncsOver(3), 0u);
}

}  // namespace
