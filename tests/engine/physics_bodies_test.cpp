/*
 * Runs small physics scenes for a fixed number of steps and compares the outcome with
 * hand-computed motion, contact and spring values. The helpers create objects with a collider and,
 * where needed, a Rigidbody2D; World::Frame then drives the fixed steps. Tests read results from
 * the body, from the transform, or from both to check that they agree. Most pass STEP as frame
 * time so that frames and physics steps match one to one, which lets a count such as 50 stand for
 * one second. Each scenario uses its own World, so no contact or velocity carries over from
 * another.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"
#include "engine/physics/TilemapCollider2D.h"

using namespace engine;

namespace {

constexpr double STEP = 0.02;  // one fixed step per frame

// Advances n physics steps, which is n * 0.02 seconds. The count holds only while STEP equals the
// engine's fixed step, since a longer frame would run several steps and a shorter one would skip
// some.
void Steps(World& world, int n) {
    for (int i = 0; i < n; ++i) world.Frame(STEP);
}

// The position is in world space even when a parent is given. bodyType is assigned after the
// component is added, so the component first exists with its default type and takes up the change
// afterwards.
Rigidbody2D* MakeBody(World& world, const char* name, glm::vec2 position, glm::vec2 size,
                      RigidbodyType2D type = RigidbodyType2D::Dynamic, Transform* parent = nullptr) {
    GameObject* o = world.CreateGameObject(name, parent);
    o->transform()->SetPosition({position, 0.0f});
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->bodyType = type;
    return rb;
}

// Has no Rigidbody2D, and a collider without a body acts as static geometry.
GameObject* MakeStatic(World& world, const char* name, glm::vec2 position, glm::vec2 size) {
    GameObject* o = world.CreateGameObject(name);
    o->transform()->SetPosition({position, 0.0f});
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
}

// Reads the transform and not the body, unlike rb->position(). Comparing the two shows whether the
// step results were written back.
glm::vec2 Pos(const Rigidbody2D* rb) {
    return glm::vec2(rb->transform()->position());
}

TEST(PhysicsBodies, GravityScaleFourFallsAboutNineteenPointSixInTheFirstSecond) {
    World world;
    Rigidbody2D* rb = MakeBody(world, "Faller", {0.0f, 100.0f}, {1.0f, 1.0f});
    rb->gravityScale = 4.0f;
    const PhysicsWorld* physics = PhysicsWorld::Find(world);
    ASSERT_NE(physics, nullptr);
    const std::uint64_t before = physics->stepCount();
    // Uses 1/60 frames instead of STEP so that frames and steps do not line up: 60 frames must
    // still add up to exactly 50 steps.
    for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
    ASSERT_EQ(physics->stepCount() - before, 50u) << "one second of fixed steps";
    const float fall = 100.0f - rb->position().y;
    // 0.5 g t^2 = 19.62; the semi-implicit integrator overshoots by at most g dt t / 2 = 0.39.
    const float g = 4.0f * 9.81f;
    EXPECT_GE(fall, 0.5f * g - 0.01f);
    // With g = 39.24 the limit is 19.62 + 0.39 + 0.01 = 20.02. Whole-step semi-implicit
    // integration falls 39.24 * 0.0004 * 1275 = 20.01 in 50 steps, which just fits.
    EXPECT_LE(fall, 0.5f * g + 0.5f * g * 0.02f + 0.01f);
    EXPECT_NEAR(rb->velocity().y, -g, 0.01f);
    EXPECT_FLOAT_EQ(rb->transform()->position().y, rb->position().y) << "the transform follows the body";
}

TEST(PhysicsBodies, KinematicMoveRotationAndMovePositionArriveAfterOneStep) {
    // Includes angles beyond a half turn and beyond a full one: 350 is the same pose as -10, and
    // 725 the same as 5.
    const float targets[] = {90.0f, -45.0f, 170.0f, 350.0f, 725.0f};
    for (const float target : targets) {
        SCOPED_TRACE(target);
        World world;
        Rigidbody2D* arm = MakeBody(world, "Arm", {1.0f, 2.0f}, {3.0f, 0.2f}, RigidbodyType2D::Kinematic);
        Steps(world, 1);
        arm->MoveRotation(target);
        arm->MovePosition({4.0f, -1.0f});
        Steps(world, 1);
        // The remainder folds the difference into -180 to 180. A body that reports 5 for a target
        // of 725 differs by -720, which folds to 0.
        const float wrapped = std::remainder(arm->rotation() - target, 360.0f);
        EXPECT_NEAR(wrapped, 0.0f, 1e-3f);
        EXPECT_NEAR(std::remainder(arm->transform()->eulerAngles().z - target, 360.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(arm->position().x, 4.0f, 1e-4f);
        EXPECT_NEAR(arm->position().y, -1.0f, 1e-4f);
        // The move is a one-step velocity; afterwards the body rests again.
        EXPECT_EQ(arm->velocity(), glm::vec2(0.0f));
        EXPECT_EQ(arm->angularVelocity(), 0.0f);
        // Three more steps without a new order show that the body does not drift on past the
        // target.
        Steps(world, 3);
        EXPECT_NEAR(arm->position().x, 4.0f, 1e-4f);
    }
}

TEST(PhysicsBodies, ForcesImpulsesMassAndFreezeRotation) {
    World world;
    Rigidbody2D* light = MakeBody(world, "Light", {0.0f, 0.0f}, {1.0f, 1.0f});
    Rigidbody2D* heavy = MakeBody(world, "Heavy", {5.0f, 0.0f}, {3.0f, 3.0f});
    light->gravityScale = heavy->gravityScale = 0.0f;
    heavy->mass = 4.0f;
    Steps(world, 1);
    light->AddForce({2.0f, 0.0f}, ForceMode2D::Impulse);
    heavy->AddForce({2.0f, 0.0f}, ForceMode2D::Impulse);
    // The impulse changes velocity at once, before another step runs: 2 / 1 = 2 for the light body
    // and 2 / 4 = 0.5 for the heavy one.
    EXPECT_FLOAT_EQ(light->velocity().x, 2.0f) << "mass is the given one, whatever the collider's size";
    EXPECT_FLOAT_EQ(heavy->velocity().x, 0.5f);
    // A force acts for one step: dv = F dt / m.
    light->AddForce({0.0f, 50.0f});
    Steps(world, 1);
    // 50 * 0.02 / 1 = 1. The gravity scale is 0, so nothing else acts along y.
    EXPECT_NEAR(light->velocity().y, 1.0f, 1e-5f);

    // A box dropped on its corner tumbles unless its rotation is frozen.
    World slope;
    MakeStatic(slope, "Ground", {0.0f, 0.0f}, {20.0f, 1.0f});
    Rigidbody2D* tumbling = MakeBody(slope, "Tumbling", {0.0f, 3.0f}, {1.0f, 1.0f});
    Rigidbody2D* frozen = MakeBody(slope, "Frozen", {4.0f, 3.0f}, {1.0f, 1.0f});
    tumbling->transform()->SetEulerAngles({0.0f, 0.0f, 30.0f});
    frozen->transform()->SetEulerAngles({0.0f, 0.0f, 30.0f});
    frozen->freezeRotation = true;
    Steps(slope, 120);
    // A square can come to rest on any of its four sides, so the angle is compared with the
    // nearest multiple of 90.
    EXPECT_NEAR(std::remainder(tumbling->rotation(), 90.0f), 0.0f, 0.5f) << "settles flat on a face";
    EXPECT_NEAR(frozen->rotation(), 30.0f, 1e-3f);
    EXPECT_EQ(frozen->angularVelocity(), 0.0f);
}

// Sets position and rotation through the transform between steps and checks that the body takes
// them over while keeping its velocity.
TEST(PhysicsBodies, TransformMovedByCodeTeleportsTheBodyBeforeTheNextStep) {
    World world;
    Rigidbody2D* rb = MakeBody(world, "Player", {0.0f, 0.0f}, {1.0f, 1.0f});
    rb->gravityScale = 0.0f;
    rb->SetVelocity({1.0f, 0.0f});
    Steps(world, 1);
    rb->transform()->SetPosition({10.0f, 5.0f, 3.0f});
    rb->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f});  // a mirror turn: drawing only
    Steps(world, 1);
    // 10 from the teleport plus one step at speed 1, which adds 0.02. A body that ignored the
    // transform would be near 0.04 instead.
    EXPECT_NEAR(rb->position().x, 10.02f, 1e-5f) << "moved on from where the code put it";
    EXPECT_NEAR(rb->position().y, 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rb->transform()->position().z, 3.0f) << "depth is kept";
    EXPECT_NEAR(rb->transform()->eulerAngles().y, 180.0f, 1e-3f) << "the mirror turn survives write-back";
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-6f);
}

// A player re-parented under a moving platform stays its own dynamic body and rides along,
// whether the platform moves by its transform or by its body's velocity.
TEST(PhysicsBodies, ChildBodyIsCarriedByItsMovingParent) {
    enum class Drive { Transform, Velocity, MovePosition };
    struct Case {
        const char* name;
        Drive drive;
        // A trigger of the platform's around the rider, touched after the platform's top: a
        // sensor contact has no manifold and must not stand for the pushing one.
        bool trigger;
    };
    // The three drives describe the same motion by different routes, so one set of expected
    // numbers serves them all.
    const Case cases[] = {
        {"platform moved by its transform", Drive::Transform, false},
        {"platform moved by velocity", Drive::Velocity, false},
        {"platform moved to positions through a trigger of its own", Drive::MovePosition, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Rigidbody2D* platform =
            MakeBody(world, "Platform", {0.0f, 0.0f}, {4.0f, 0.5f}, RigidbodyType2D::Kinematic);
        // The platform's top is at 0.25 and the box is half a unit tall from its centre, so
        // contact is at 0.75. The start at 0.77 leaves a small gap to fall through.
        Rigidbody2D* player = MakeBody(world, "Player", {0.0f, 0.77f}, {1.0f, 1.0f});
        player->freezeRotation = true;
        // Without friction the contact cannot drag the player sideways, so any sideways motion
        // must come from being carried as a child.
        player->GetComponent<BoxCollider2D>()->SetMaterial({.friction = 0.0f});
        Steps(world, 25);
        const float restX = Pos(player).x;
        player->transform()->SetParent(platform->transform());
        if (c.trigger) {
            GameObject* sticky = world.CreateGameObject("Sticky", platform->transform());
            sticky->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
            auto* zone = sticky->AddComponent<BoxCollider2D>();
            zone->SetSize({4.0f, 2.0f});
            zone->SetIsTrigger(true);
            // By now the player has settled on the platform, so this extra step makes the trigger
            // contact begin after the supporting one.
            Steps(world, 1);
        }
        // Counted after the trigger was added. The check at the end then shows that carrying the
        // player neither merges its body into the platform's nor creates another.
        const std::size_t bodies = PhysicsWorld::Find(world)->box2d().GetBodyCount();

        struct Mover : Behaviour {
            Rigidbody2D* body = nullptr;
            Drive drive = Drive::Transform;
            void FixedUpdate() override {
                switch (drive) {
                    case Drive::Transform:
                        // 0.06 and 0.02 per step of 0.02 seconds equal the velocity {3, 1} used by
                        // the next case.
                        transform()->Translate({0.06f, 0.02f, 0.0f});
                        break;
                    case Drive::Velocity:
                        body->SetVelocity({3.0f, 1.0f});
                        break;
                    case Drive::MovePosition:
                        body->MovePosition(body->position() + glm::vec2(0.06f, 0.02f));
                        break;
                }
            }
        };
        auto* mover = platform->gameObject()->AddComponent<Mover>();
        mover->body = platform;
        mover->drive = c.drive;
        const float startX = Pos(platform).x;
        Steps(world, 50);

        ASSERT_TRUE(std::isfinite(Pos(player).x) && std::isfinite(Pos(player).y));
        // 50 steps of 0.06 make 3. The tolerance of 0.07 allows for being one step ahead or
        // behind.
        EXPECT_NEAR(Pos(platform).x - startX, 3.0f, 0.07f);
        // The platform started at x = 0, so its position equals the distance it travelled and can
        // be compared with the player's own shift from restX.
        EXPECT_NEAR(Pos(player).x - restX, Pos(platform).x, 0.07f) << "carried sideways with zero friction";
        EXPECT_NEAR(Pos(player).y - Pos(platform).y, 0.765f, 0.02f) << "still standing on it";
        EXPECT_EQ(PhysicsWorld::Find(world)->box2d().GetBodyCount(), bodies);
        EXPECT_TRUE(player->hasBody());
        EXPECT_NEAR(player->position().x, Pos(player).x, 1e-4f) << "body and transform agree";
    }
}

TEST(PhysicsBodies, FrozenPlayerParentedUnderTheFinishStaysPut) {
    World world;
    MakeStatic(world, "Ground", {0.0f, -0.5f}, {20.0f, 1.0f});
    GameObject* finish = world.CreateGameObject("Finish");
    finish->transform()->SetPosition({3.0f, 0.5f, 0.0f});
    auto* zone = finish->AddComponent<BoxCollider2D>();
    zone->SetIsTrigger(true);
    Rigidbody2D* player = MakeBody(world, "Player", {0.0f, 3.0f}, {1.0f, 1.0f});
    player->SetVelocity({4.0f, 0.0f});
    Steps(world, 30);

    // The body is made static before it is parented and placed. A body that was still dynamic
    // could fall or collide away from the spot during the following steps.
    player->SetBodyType(RigidbodyType2D::Static);
    player->transform()->SetParent(finish->transform());
    player->transform()->SetLocalPosition({0.0f, 0.4f, 0.0f});
    Steps(world, 20);
    // Exact comparison: a static body must not write its pose back, since a trip through world
    // space could alter the last bits. In world space this is {3, 0.5 + 0.4}, the 0.9 checked
    // below.
    EXPECT_EQ(player->transform()->localPosition(), glm::vec3(0.0f, 0.4f, 0.0f));
    EXPECT_NEAR(player->position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(player->position().y, 0.9f, 1e-5f);
    EXPECT_EQ(player->velocity(), glm::vec2(0.0f));
}

TEST(PhysicsBodies, ZeroFrictionColliderSlidesDownAWallItIsPushedInto) {
    for (const float friction : {0.0f, 0.4f}) {
        SCOPED_TRACE(friction);
        World world;
        // The wall's left face is at 1 - 0.5 = 0.5, exactly where the player's right side is, so
        // the two touch from the start.
        MakeStatic(world, "Wall", {1.0f, 0.0f}, {1.0f, 40.0f});
        Rigidbody2D* player = MakeBody(world, "Player", {0.0f, 10.0f}, {1.0f, 1.0f});
        player->freezeRotation = true;
        player->GetComponent<BoxCollider2D>()->SetMaterial({.friction = friction});
        struct Push : Behaviour {
            Rigidbody2D* body = nullptr;
            // A force lasts for one step only, so it has to be applied again in each FixedUpdate
            // to keep the player pressed to the wall.
            void FixedUpdate() override { body->AddForce({40.0f, 0.0f}); }
        };
        player->gameObject()->AddComponent<Push>()->body = player;
        Steps(world, 50);
        const float fallen = 10.0f - player->position().y;
        if (friction == 0.0f) {
            // One second of free fall is 4.9. The tolerance of 0.3 takes in the integrator's
            // overshoot.
            EXPECT_NEAR(fallen, 0.5f * 9.81f, 0.3f) << "falls as if the wall were not there";
        } else {
            EXPECT_LT(fallen, 2.0f) << "friction holds it back";
        }
    }
}

TEST(PhysicsBodies, SpringJointHoldsABodyAndLetsGoWhenDisabled) {
    World world;
    Rigidbody2D* weight = MakeBody(world, "Weight", {0.0f, -2.0f}, {0.5f, 0.5f});
    auto* spring = weight->gameObject()->AddComponent<SpringJoint2D>();
    spring->connectedAnchor = {0.0f, 0.0f};
    // Two oscillations per second with a damping ratio of 1, which is critical damping: the weight
    // settles without swinging, well within the three seconds below.
    spring->frequency = 2.0f;
    spring->dampingRatio = 1.0f;
    Steps(world, 150);
    ASSERT_TRUE(spring->isConnected());
    EXPECT_FLOAT_EQ(spring->distance, 2.0f) << "rest length taken from the anchors when made";
    const float omega = 2.0f * 3.14159265f * spring->frequency;
    // The spring formula k = m * omega^2. With omega = 12.57 and mass 1 this gives about 158.
    EXPECT_NEAR(spring->stiffness(), weight->mass * omega * omega, 1e-3f);
    // At rest k * sag = m * g, so the mass cancels out: 9.81 / 157.9 = 0.062, and the weight hangs
    // at about -2.062.
    const float sag = 9.81f / (omega * omega);
    EXPECT_NEAR(weight->position().y, -2.0f - sag, 0.01f);
    EXPECT_NEAR(weight->velocity().y, 0.0f, 0.01f);

    spring->SetEnabled(false);
    EXPECT_FALSE(spring->isConnected());
    Steps(world, 25);
    // Free fall over 25 steps, half a second, is about 1.23, so a drop of more than 1 is out of
    // reach for a spring that still holds.
    EXPECT_LT(weight->position().y, -2.0f - sag - 1.0f) << "falls freely";

    // A body that turns dynamic while held picks up the spring's stiffness.
    World platformWorld;
    Rigidbody2D* platform =
        MakeBody(platformWorld, "Platform", {0.0f, 0.0f}, {2.0f, 0.5f}, RigidbodyType2D::Static);
    auto* hold = platform->gameObject()->AddComponent<SpringJoint2D>();
    hold->connectedAnchor = {0.0f, 1.0f};
    hold->frequency = 3.0f;
    hold->dampingRatio = 1.0f;
    Steps(platformWorld, 1);
    platform->bodyType = RigidbodyType2D::Dynamic;
    Steps(platformWorld, 100);
    EXPECT_GT(hold->stiffness(), 0.0f);
    // With omega = 18.85 the sag is 9.81 / 355.3 = 0.028 below the start height of 0.
    EXPECT_NEAR(platform->position().y, -9.81f / std::pow(2.0f * 3.14159265f * 3.0f, 2.0f), 0.01f);
}

TEST(PhysicsBodies, IdenticalRunsAreBitIdentical) {
    auto run = [] {
        World world;
        auto* ground = world.CreateGameObject("Ground")->AddComponent<TilemapCollider2D>();
        ground->SetRows(
            {"#..........................#", "#..........................#", "############################"});
        ground->SetOrigin({-14.0f, -2.0f});
        std::vector<Rigidbody2D*> bodies;
        for (int i = 0; i < 24; ++i) {
            // Lays the bodies out in three rows of eight. For i = 23 this gives x = -10 + 7 * 2.5
            // = 7.5 and y = 2 + 2 * 1.5 = 5.
            const float x = -10.0f + static_cast<float>(i % 8) * 2.5f;
            const float y = 2.0f + static_cast<float>(i / 8) * 1.5f;
            GameObject* o = world.CreateGameObject("Body");
            o->transform()->SetPosition({x, y, 0.0f});
            if (i % 3 == 0) {
                o->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
            } else {
                o->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.6f});
            }
            auto* rb = o->AddComponent<Rigidbody2D>();
            // Derives velocity and spin from the index rather than from random numbers, so both
            // runs start from the same values. Body 7, for example, gets velocity {0, 1} and a
            // spin of 105.
            rb->SetVelocity({static_cast<float>(i % 5) - 2.0f, static_cast<float>(i % 3)});
            rb->SetAngularVelocity(static_cast<float>(i) * 15.0f);
            bodies.push_back(rb);
        }
        Rigidbody2D* sweeper =
            MakeBody(world, "Sweeper", {0.0f, 0.5f}, {6.0f, 0.3f}, RigidbodyType2D::Kinematic);
        // Keeps turning for the whole run of 20 seconds, which keeps stirring the bodies so that
        // small differences have time to grow.
        sweeper->SetAngularVelocity(45.0f);
        Steps(world, 1000);
        std::vector<std::uint32_t> bits;
        for (Rigidbody2D* rb : bodies) {
            // Compares bit patterns because float equality is looser: it treats 0 and -0 as equal,
            // and a NaN would not even equal itself.
            bits.push_back(std::bit_cast<std::uint32_t>(rb->position().x));
            bits.push_back(std::bit_cast<std::uint32_t>(rb->position().y));
            bits.push_back(std::bit_cast<std::uint32_t>(rb->rotation()));
        }
        return bits;
    };
    const auto first = run();
    // The second run follows the first in the same process, so state left behind by the first
    // world would show up as a difference.
    const auto second = run();
    EXPECT_EQ(first, second);
}

TEST(PhysicsBodies, EachWorldHasItsOwnPhysicsTornDownWithIt) {
    for (int i = 0; i < 40; ++i) {
        World world;
        // A new World has no physics until the first physics component asks for it, and Find does
        // not create it.
        EXPECT_EQ(PhysicsWorld::Find(world), nullptr);
        Rigidbody2D* rb = MakeBody(world, "Body", {0.0f, 0.0f}, {1.0f, 1.0f});
        MakeStatic(world, "Ground", {0.0f, -2.0f}, {5.0f, 1.0f});
        PhysicsWorld* physics = PhysicsWorld::Find(world);
        ASSERT_NE(physics, nullptr);
        Steps(world, 3);
        // Odd rounds remove the body before teardown and even rounds leave it alive, so the world
        // is destroyed in both states.
        if (i % 2) world.Destroy(rb->gameObject());
        Steps(world, 1);
    }

    // It outlives its last component, so the world's settings stay; queries find nothing until
    // the next collider comes.
    World world;
    GameObject* o = MakeStatic(world, "Solo", {0.0f, 0.0f}, {1.0f, 1.0f});
    PhysicsWorld* physics = PhysicsWorld::Find(world);
    ASSERT_NE(physics, nullptr);
    world.Destroy(o);
    // The destroyed collider's body is gone from Box2D once this frame has run, which the count of
    // 0 relies on.
    world.Frame(STEP);
    EXPECT_EQ(PhysicsWorld::Find(world), physics);
    EXPECT_EQ(physics->box2d().GetBodyCount(), 0);
    EXPECT_FALSE(world.physics().Raycast({0.0f, 5.0f}, {0.0f, -1.0f}));
    MakeStatic(world, "Again", {0.0f, 0.0f}, {1.0f, 1.0f});
    // No frame runs between adding the collider and the ray, so queries have to see new colliders
    // at once.
    EXPECT_TRUE(world.physics().Raycast({0.0f, 5.0f}, {0.0f, -1.0f}));
}

TEST(PhysicsBodies, CollidersFollowBodiesAddedRemovedAndReparented) {
    World world;
    GameObject* crate = MakeStatic(world, "Crate", {0.0f, 5.0f}, {1.0f, 1.0f});
    MakeStatic(world, "Ground", {0.0f, 0.0f}, {10.0f, 1.0f});
    Steps(world, 5);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, 5.0f) << "no body: a static collider";

    auto* rb = crate->AddComponent<Rigidbody2D>();
    Steps(world, 60);
    // The ground's top is at 0.5 and the crate's half height is 0.5, so it rests at 1. The fall of
    // 4 units takes about 0.9 seconds, and 60 steps give it 1.2.
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.03f) << "a body added later takes the collider";
    EXPECT_EQ(crate->GetComponent<BoxCollider2D>()->attachedRigidbody(), rb);

    // A collider on a child moves into the parent's body; scale and offset shape it.
    GameObject* lid = world.CreateGameObject("Lid", crate->transform());
    lid->transform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
    lid->transform()->SetLocalScale({2.0f, 1.0f, 1.0f});
    auto* lidBox = lid->AddComponent<BoxCollider2D>();
    lidBox->SetSize({1.0f, 0.2f});
    lidBox->SetOffset({0.0f, 0.1f});
    Steps(world, 1);
    EXPECT_EQ(lidBox->attachedRigidbody(), rb);
    // The width is 1 * 2 from the lid's scale and the height stays 0.2. The centre lies 0.5 (local
    // position) plus 0.1 (offset) above the crate, which is the 0.6 below.
    const Bounds2D b = lidBox->bounds();
    EXPECT_NEAR(b.size.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.size.y, 0.2f, 1e-4f);
    EXPECT_NEAR(b.center.y, crate->transform()->position().y + 0.6f, 1e-4f);

    // Destroys only the Rigidbody2D component, not the crate. Both colliders must then let go of
    // the body, including the one on the child.
    world.Destroy(rb);
    Steps(world, 1);
    EXPECT_EQ(lidBox->attachedRigidbody(), nullptr);
    const float y = crate->transform()->position().y;
    // Moves the lid out after the body is gone, so the crate is checked while its former child
    // collider changes parents once more.
    lid->transform()->SetParent(nullptr);
    Steps(world, 30);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, y) << "static again without its body";
}

}  // namespace
