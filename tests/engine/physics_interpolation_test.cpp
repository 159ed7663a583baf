#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/DrawnWorld.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Moves its object as a waypoint follower does: by its transform, in FixedUpdate.
class FixedUpdateMover final : public Behaviour {
public:
    void FixedUpdate() override {
        transform()->SetPosition(transform()->position() + glm::vec3(6.0f * Time::fixedDeltaTime(), 0, 0));
        transform()->Rotate({0.0f, 0.0f, 90.0f * Time::fixedDeltaTime()});
    }
};
TRICKSTEP_REGISTER_COMPONENT(FixedUpdateMover) {}

enum class Drive { Velocity, FixedUpdate };

// A kinematic body sliding right at 6 units a second and turning at 90 degrees a second, through
// its velocity or through its transform in FixedUpdate, with a child that stands for its sprite.
struct Slider {
    Rigidbody2D* body;
    Transform* child;
};

Slider MakeSlider(World& world, RigidbodyInterpolation2D interpolation, Drive drive = Drive::Velocity) {
    GameObject* o = world.CreateGameObject("Slider");
    o->AddComponent<BoxCollider2D>();
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->bodyType = RigidbodyType2D::Kinematic;
    rb->interpolation = interpolation;
    if (drive == Drive::Velocity) {
        rb->SetVelocity({6.0f, 0.0f});
        rb->SetAngularVelocity(90.0f);
    } else {
        o->AddComponent<FixedUpdateMover>();
    }
    GameObject* child = world.CreateGameObject("Sprite", o->transform());
    child->transform()->SetLocalPosition({0.5f, 0.0f, 0.0f});
    return {rb, child->transform()};
}

float DrawnX(const Transform& t) {
    return t.drawMatrix()[3].x;
}
float DrawnAngle(const Transform& t) {
    const glm::mat4 m = t.drawMatrix();
    return std::atan2(m[0][1], m[0][0]);
}

TEST(PhysicsInterpolation, DrawnPoseMovesEveryFrameWhileTheSimulationSteps) {
    struct Run {
        std::vector<std::uint32_t> simulatedBits;
        int simulatedStills = 0;  // frames where the transform did not move
        int drawnStills = 0;      // frames where the drawn pose did not move
        int drawnTurnStills = 0;
        float widestDrawnStep = 0.0f;
    };
    auto run = [](RigidbodyInterpolation2D interpolation, Drive drive) {
        World world;
        const Slider s = MakeSlider(world, interpolation, drive);
        Run r;
        world.Frame(FRAME);
        float x = s.body->transform()->position().x;
        float drawn = DrawnX(*s.child);
        float angle = DrawnAngle(*s.child);
        for (int frame = 0; frame < 60; ++frame) {
            world.Frame(FRAME);
            const float nowX = s.body->transform()->position().x;
            const float nowDrawn = DrawnX(*s.child);
            const float nowAngle = DrawnAngle(*s.child);
            r.simulatedBits.push_back(std::bit_cast<std::uint32_t>(nowX));
            r.simulatedBits.push_back(std::bit_cast<std::uint32_t>(s.body->rotation()));
            r.simulatedStills += nowX == x;
            r.drawnStills += nowDrawn == drawn;
            r.drawnTurnStills += nowAngle == angle;
            r.widestDrawnStep = std::max(r.widestDrawnStep, nowDrawn - drawn);
            x = nowX;
            drawn = nowDrawn;
            angle = nowAngle;
        }
        return r;
    };
    for (Drive drive : {Drive::Velocity, Drive::FixedUpdate}) {
        SCOPED_TRACE(drive == Drive::Velocity ? "moved by its velocity"
                                              : "moved by its transform in FixedUpdate");
        const Run plain = run(RigidbodyInterpolation2D::None, drive);
        const Run smooth = run(RigidbodyInterpolation2D::Interpolate, drive);

        EXPECT_EQ(plain.simulatedStills, 10) << "50 steps a second: one drawn frame in six has no step";
        EXPECT_EQ(plain.drawnStills, 10);
        EXPECT_EQ(smooth.drawnStills, 0);
        EXPECT_EQ(smooth.drawnTurnStills, 0);
        // 6 u/s at 60 frames is 0.1 a frame; without interpolation a frame shows a whole 0.12 step.
        EXPECT_NEAR(smooth.widestDrawnStep, 0.1f, 1e-3f);
        EXPECT_NEAR(plain.widestDrawnStep, 0.12f, 1e-3f);
        EXPECT_EQ(smooth.simulatedBits, plain.simulatedBits) << "the simulation is untouched";
    }
}

// Reads the pose wherever game code runs: the transform, its child and the body must agree.
class PoseProbe final : public Behaviour {
public:
    Rigidbody2D* body = nullptr;
    int looks = 0;
    int disagreements = 0;

    void FixedUpdate() override { Look(); }
    void Update() override { Look(); }
    void LateUpdate() override { Look(); }

private:
    void Look() {
        ++looks;
        const float x = transform()->position().x;
        disagreements += x != body->position().x || transform()->GetChild(0)->position().x != x + 0.5f;
    }
};
TRICKSTEP_REGISTER_COMPONENT(PoseProbe) {}

TEST(PhysicsInterpolation, GameCodeOnlyEverSeesTheSimulatedPose) {
    World world;
    const Slider s = MakeSlider(world, RigidbodyInterpolation2D::Interpolate);
    s.body->SetAngularVelocity(0.0f);
    auto* probe = s.body->gameObject()->AddComponent<PoseProbe>();
    probe->body = s.body;
    int drawnApart = 0;
    for (int frame = 0; frame < 30; ++frame) {
        world.Frame(FRAME);
        const float simulated = s.body->transform()->position().x;
        drawnApart += std::abs(DrawnX(*s.child) - (simulated + 0.5f)) > 1e-4f;
    }
    EXPECT_GT(probe->looks, 80);
    EXPECT_EQ(probe->disagreements, 0);
    EXPECT_GE(drawnApart, 20) << "drawing runs behind the simulation on most frames";
}

// Moves its object to x -20 in the next Update, as a respawn would.
class UpdateTeleporter final : public Behaviour {
public:
    bool armed = false;
    void Update() override {
        if (armed) transform()->SetPosition({-20.0f, 0.0f, 0.0f});
        armed = false;
    }
};
TRICKSTEP_REGISTER_COMPONENT(UpdateTeleporter) {}

TEST(PhysicsInterpolation, ATeleportIsDrawnAtOnceWithoutASweep) {
    struct Case {
        const char* what;
        void (*teleport)(Rigidbody2D&);
    };
    const Case cases[] = {
        {"through the body between frames",
         [](Rigidbody2D& rb) {
             rb.SetPosition({-20.0f, 0.0f});
         }},
        {"through the transform between frames",
         [](Rigidbody2D& rb) {
             rb.transform()->SetPosition({-20.0f, 0.0f, 0.0f});
         }},
        {"through the transform in Update",
         [](Rigidbody2D& rb) { rb.GetComponent<UpdateTeleporter>()->armed = true; }},
    };
    // At every phase of the six-frame cycle, so the frame after the teleport runs a step or not.
    for (const Case& c : cases) {
        for (int phase = 0; phase < 6; ++phase) {
            SCOPED_TRACE(testing::Message() << c.what << ", phase " << phase);
            World world;
            const Slider s = MakeSlider(world, RigidbodyInterpolation2D::Interpolate);
            s.body->SetAngularVelocity(0.0f);
            s.body->gameObject()->AddComponent<UpdateTeleporter>();
            for (int frame = 0; frame < 6 + phase; ++frame) world.Frame(FRAME);
            c.teleport(*s.body);
            world.Frame(FRAME);
            float drawn = DrawnX(*s.body->transform());
            EXPECT_GE(drawn, -20.0f) << "no frame drawn on the way from the old place";
            EXPECT_LE(drawn, -20.0f + 0.12f);
            // From there on it moves as before (a frame without a step since an Update teleport
            // has nothing new to show).
            for (int frame = 0; frame < 6; ++frame) {
                world.Frame(FRAME);
                const float next = DrawnX(*s.body->transform());
                EXPECT_GE(next, drawn);
                EXPECT_LT(next - drawn, 0.121f);
                drawn = next;
            }
            EXPECT_GT(drawn, -20.0f + 0.4f);
        }
    }
}

// A body carried by an interpolated parent (a player on a moving platform) is drawn with it: the
// two drawn poses keep their distance while both move every frame.
TEST(PhysicsInterpolation, ACarriedBodyIsDrawnWithItsCarrier) {
    World world;
    const Slider platform = MakeSlider(world, RigidbodyInterpolation2D::Interpolate, Drive::FixedUpdate);
    GameObject* rider = world.CreateGameObject("Rider", platform.body->transform());
    rider->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
    rider->AddComponent<BoxCollider2D>();
    auto* body = rider->AddComponent<Rigidbody2D>();
    body->bodyType = RigidbodyType2D::Kinematic;
    body->interpolation = RigidbodyInterpolation2D::Interpolate;
    world.Frame(FRAME);
    float drawn = DrawnX(*rider->transform());
    for (int frame = 0; frame < 24; ++frame) {
        world.Frame(FRAME);
        const glm::vec2 apart = glm::vec2(rider->transform()->drawMatrix()[3]) -
                                glm::vec2(platform.body->transform()->drawMatrix()[3]);
        const glm::vec2 held =
            glm::vec2(rider->transform()->position()) - glm::vec2(platform.body->transform()->position());
        EXPECT_NEAR(glm::length(apart), glm::length(held), 1e-3f) << "frame " << frame;
        EXPECT_GT(DrawnX(*rider->transform()), drawn) << "frame " << frame;
        drawn = DrawnX(*rider->transform());
    }
}

// The sprite of an interpolated body lands on screen at its drawn pose: its left edge moves on
// every frame.
TEST(PhysicsInterpolation, SpritesAreDrawnAtTheInterpolatedPose) {
    testing_support::DrawnWorld stage;  // 20 pixels a unit
    ASSERT_TRUE(stage.opened);
    World& world = stage.world;
    const Slider s = MakeSlider(world, RigidbodyInterpolation2D::Interpolate);
    s.body->SetAngularVelocity(0.0f);  // two pixels a frame
    s.body->transform()->SetPosition({-6.0f, 0.0f, 0.0f});
    s.child->gameObject()->AddComponent<SpriteRenderer>()->sprite = world.sprites().Find("White");

    auto leftEdge = [&] {
        const std::vector<std::uint8_t> rgba = stage.Pixels();
        const std::size_t row = static_cast<std::size_t>(stage.HEIGHT / 2) * stage.WIDTH;
        for (int x = 0; x < stage.WIDTH && !rgba.empty(); ++x) {
            if (rgba[(row + x) * 4] == 255) return x;
        }
        return -1;
    };
    world.Frame(FRAME);
    world.Frame(FRAME);
    int edge = leftEdge();
    ASSERT_GE(edge, 0);
    for (int frame = 0; frame < 12; ++frame) {
        world.Frame(FRAME);
        const int next = leftEdge();
        EXPECT_GT(next, edge) << "frame " << frame;
        edge = next;
    }
}

}  // namespace
