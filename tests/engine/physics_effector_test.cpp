/*
 * Drops or launches boxes at a platform with a PlatformEffector2D and checks which side holds
 * them. Scene owns the world and the platform at the origin, Launch adds a body with a given
 * height and vertical speed, and Steps runs the frames before a test reads the results. Landings
 * gathers contact normals on the body, so a test can tell a passage from a collision. The last
 * test asks the effector directly, without stepping the world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace engine;

namespace {

constexpr double STEP = 0.02;

void Steps(World& world, int n) {
    for (int i = 0; i < n; ++i) world.Frame(STEP);
}

class Landings : public Behaviour {
public:
    std::vector<glm::vec2> normals;
    // Enter is recorded rather than stay, so a body at rest adds one normal, not one a frame. The
    // normal is (0, 1) for a landing on top and (0, -1) for a hit on the underside.
    void OnCollisionEnter2D(const Collision2D& c) override { normals.push_back(c.GetContact(0).normal); }
};

struct Scene {
    World world;
    PlatformEffector2D* effector = nullptr;

    Scene() {
        GameObject* platform = world.CreateGameObject("Platform");
        platform->AddComponent<BoxCollider2D>()->SetSize({4.0f, 0.5f});
        effector = platform->AddComponent<PlatformEffector2D>();
    }
    Rigidbody2D* Launch(float y, float vy) {
        GameObject* o = world.CreateGameObject("Body");
        o->transform()->SetPosition({0.0f, y, 0.0f});
        o->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
        o->AddComponent<Landings>();
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->freezeRotation = true;
        rb->SetVelocity({0.0f, vy});
        return rb;
    }
};

// Height of a resting body's centre: half the platform's 0.5 plus half the body's 0.8, so 0.65.
constexpr float ON_TOP = 0.25f + 0.4f;

TEST(PhysicsEffector, OneWayPlatformPassesFromBelowAndHoldsFromAbove) {
    struct Case {
        const char* what;
        float startY, velocityY;
        bool useOneWay;
        float rotationalOffset;
        bool endsOnTop;
        glm::vec2 bodyNormal;  // of its only contact with the platform
    };
    const Case cases[] = {
        {"jumping up through it", -2.0f, 12.0f, true, 0.0f, true, {0.0f, 1.0f}},
        {"dropping onto it", 3.0f, 0.0f, true, 0.0f, true, {0.0f, 1.0f}},
        {"jumping into it when solid", -2.0f, 12.0f, false, 0.0f, false, {0.0f, -1.0f}},
        {"turned upside down, dropping through it", 3.0f, 0.0f, true, 180.0f, false, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.effector->useOneWay = c.useOneWay;
        scene.effector->rotationalOffset = c.rotationalOffset;
        Rigidbody2D* body = scene.Launch(c.startY, c.velocityY);
        // 150 frames of 0.02 are 3 seconds, enough for the jump at 12 units a second to rise past
        // the platform, fall back and settle.
        Steps(scene.world, 150);
        const float y = body->position().y;
        const auto& normals = body->GetComponent<Landings>()->normals;
        if (c.endsOnTop) {
            EXPECT_NEAR(y, ON_TOP, 0.03f);
        } else {
            EXPECT_LT(y, -0.5f);
        }
        // A zero normal in the table stands for no contact at all.
        if (c.bodyNormal == glm::vec2(0.0f)) {
            EXPECT_TRUE(normals.empty()) << "passing through is no contact";
        } else {
            ASSERT_EQ(normals.size(), 1u) << "only the landing counts, not the passage";
            EXPECT_NEAR(normals[0].x, c.bodyNormal.x, 1e-5f);
            EXPECT_NEAR(normals[0].y, c.bodyNormal.y, 1e-5f);
        }
    }
}

// A hidden wall is one-way until it is revealed, then solid from every side.
TEST(PhysicsEffector, SwitchingOneWayOffMakesItSolidFromBelow) {
    Scene scene;
    Rigidbody2D* first = scene.Launch(-2.0f, 12.0f);
    Steps(scene.world, 150);
    EXPECT_NEAR(first->position().y, ON_TOP, 0.03f) << "passed while one-way";

    scene.effector->useOneWay = false;
    Rigidbody2D* second = scene.Launch(-2.0f, 12.0f);
    // The first body still rests at x 0 and is 0.8 wide, so this one is moved aside before any
    // frame runs. At x 1 it spans 0.6 to 1.4, clear of the first and still under the platform,
    // which reaches x 2.
    second->transform()->SetPosition({1.0f, -2.0f, 0.0f});
    Steps(scene.world, 150);
    EXPECT_LT(second->position().y, -0.5f) << "blocked once solid";
    EXPECT_NEAR(first->position().y, ON_TOP, 0.03f);

    // Disabling the effector has the same effect as switching one-way off.
    scene.effector->useOneWay = true;
    scene.effector->SetEnabled(false);
    Rigidbody2D* third = scene.Launch(-2.0f, 12.0f);
    third->transform()->SetPosition({-1.0f, -2.0f, 0.0f});
    Steps(scene.world, 150);
    EXPECT_LT(third->position().y, -0.5f);
}

TEST(PhysicsEffector, SurfaceArcLimitsWhatCountsAsFromAbove) {
    Scene scene;
    scene.effector->surfaceArc = 90.0f;
    // An arc of 90 degrees leaves 45 on either side of up. (0.7, 0.72) leans about 44.2 degrees
    // and is accepted; (0.72, 0.7) leans about 45.8 and is not.
    EXPECT_TRUE(scene.effector->Accepts({0.0f, 1.0f}));
    EXPECT_TRUE(scene.effector->Accepts({0.7f, 0.72f}));
    EXPECT_FALSE(scene.effector->Accepts({0.72f, 0.7f}));
    EXPECT_FALSE(scene.effector->Accepts({0.0f, -1.0f}));
    scene.effector->rotationalOffset = -90.0f;  // up is now +x
    EXPECT_TRUE(scene.effector->Accepts({1.0f, 0.0f}));
    EXPECT_FALSE(scene.effector->Accepts({0.0f, 1.0f}));
}

}  // namespace
