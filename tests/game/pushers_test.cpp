/*
 * Drives trampolines, fans and pendulums frame by frame in a PlayerTestLevel and compares the
 * velocities, forces and angles they produce with numbers worked out by hand. AddBody makes the
 * thing to be pushed, Place instantiates a shipped or inline template, and AddFan and AddPendulum
 * build bare objects whose fields a test sets before the first frame. Time passes through
 * level.Frames, at 0.02 s a frame, so 50 frames are a second. Faulty templates are counted through
 * level.Errors, so the order of placing and checking matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Objects/Fan.h"
#include "game/Objects/Pendulum.h"
#include "game/Objects/Trampoline.h"
#include "tests/support/PlayerTestLevel.h"

using testing_support::PlayerTestLevel;

namespace {

// A box without gravity or friction, so only the object under test changes its velocity.
engine::Rigidbody2D* AddBody(PlayerTestLevel& level, const std::string& tag, glm::vec2 center,
                             glm::vec2 velocity = {0, 0}) {
    engine::GameObject* object = level.world.CreateGameObject("Body");
    object->tag = tag;
    object->transform()->SetPosition({center, 0.0f});
    auto* body = object->AddComponent<engine::Rigidbody2D>();
    body->gravityScale = 0;
    // Keeps an off-centre contact from spinning the box, which would take speed out of the
    // velocity compared later.
    body->freezeRotation = true;
    body->SetVelocity(velocity);
    auto* box = object->AddComponent<engine::BoxCollider2D>();
    box->SetSize({0.6f, 0.6f});
    box->SetMaterial({.friction = 0});
    return body;
}

engine::GameObject* Place(PlayerTestLevel& level, const engine::PrefabHandle& prefab, glm::vec2 at,
                          float zRotation = 0) {
    // Throws because gtest's ASSERT macros need a function returning void; the exception ends the
    // test as a failure.
    if (!prefab) throw std::runtime_error("no template");
    return engine::Instantiate(level.world, prefab, nullptr, glm::vec3(at, 0.0f),
                               engine::Transform::EulerToQuat({0, 0, zRotation}));
}

engine::GameObject* Place(PlayerTestLevel& level, const char* resource, glm::vec2 at, float zRotation = 0) {
    return Place(level, level.world.resources().Load(resource), at, zRotation);
}

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The impulse is along world axes whatever the trampoline's turn, and it lands on top of the
// velocity the contact left: the body striking a turned pad keeps its climb.
TEST(Trampoline, ThrowsAlongWorldAxesOnTopOfTheVelocityTheContactLeaves) {
    struct Case {
        const char* name;
        const char* prefab;
        float rotation;
        // Given to the plain template; the turned templates come with their own.
        game::TrampolineDirection direction;
        bool setDirection;
        glm::vec2 start;
        glm::vec2 velocity;
        glm::vec2 expected;
    };
    // Expected is the velocity the contact leaves plus 20 along the direction. In the turned 90
    // case the body comes with (5, 3), the pad stops the 5 and leaves the climb of 3, so up gives
    // (0, 3 + 20) = (0, 23); the left template gives (-20, 3) from the same start.
    const std::vector<Case> cases = {
        {"flat, up",
         "Prefabs/Objects/Trampoline",
         0,
         game::TrampolineDirection::up,
         false,
         {0, 1.5f},
         {0, -5},
         {0, 20}},
        {"turned 90, up",
         "Prefabs/Objects/Trampoline",
         90,
         game::TrampolineDirection::up,
         false,
         {-1.5f, -0.6f},
         {5, 3},
         {0, 23}},
        {"flat, left",
         "Prefabs/Objects/Trampoline",
         0,
         game::TrampolineDirection::left,
         true,
         {0, 1.5f},
         {0, -5},
         {-20, 0}},
        {"left template",
         "Prefabs/Objects/TrampolineLeft",
         0,
         game::TrampolineDirection::left,
         false,
         {-1.5f, -0.6f},
         {5, 3},
         {-20, 3}},
        {"down template",
         "Prefabs/Objects/TrampolineDown",
         0,
         game::TrampolineDirection::down,
         false,
         {0, -1.5f},
         {0, 5},
         {0, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerTestLevel level;
        level.AddAudio();
        engine::GameObject* pad = Place(level, c.prefab, {0, 0}, c.rotation);
        auto* trampoline = pad->GetComponent<game::Trampoline>();
        ASSERT_NE(trampoline, nullptr);
        // Set after the template has loaded and before the first frame. Where setDirection is
        // false, the next check instead proves that the template itself carries the expected
        // direction.
        if (c.setDirection) trampoline->jumpDirection = c.direction;
        EXPECT_EQ(trampoline->jumpDirection, c.direction);
        EXPECT_FLOAT_EQ(trampoline->jumpForce, 20.0f);
        engine::Rigidbody2D* body = AddBody(level, "Player", c.start, c.velocity);
        bool squashed = false;
        // The squash may be over before the 30 frames are, so it is gathered on the way instead of
        // being looked up at the end.
        for (int i = 0; i < 30; ++i) {
            level.Frames(1);
            squashed = squashed || pad->GetComponent<engine::Animator>()->IsInState("Activated");
        }
        ExpectNear(body->velocity(), c.expected, 0.3f);
        EXPECT_EQ(level.SoundRequests("trampoline"), 1) << "one bounce per contact";
        EXPECT_TRUE(squashed);
        // The message is evaluated only when the check fails, so front is not called on an empty
        // list.
        EXPECT_TRUE(level.Errors().empty()) << level.Errors().front();
    }
}

// The same fault shows twice: loading the template reports the value 7, and the bounce logs
// IMPOSSIBLE_DIRECTION_MSG. The pad still squashes and sounds, but the player keeps just what the
// contact leaves, which is no velocity.
TEST(Trampoline, OnlyThePlayerBouncesAndABadDirectionIsReportedAndGivesNoImpulse) {
    PlayerTestLevel level;
    level.AddAudio();
    const engine::PrefabHandle bad = engine::Prefab::Parse(
        R"({"name": "Bad", "components": [{"type": "BoxCollider2D", "size": [0.9, 0.5], "offset": [0, -0.25]},
                                          {"type": "Animator", "controller": "Animations/Objects/Trampoline"},
                                          {"type": "Trampoline", "jumpDirection": 7}]})",
        "Prefabs/Bad");
    ASSERT_NE(bad, nullptr);
    engine::GameObject* pad = Place(level, bad, {0, 0});
    ASSERT_EQ(level.Errors().size(), 1u);
    EXPECT_NE(level.Errors()[0].find("jumpDirection 7"), std::string::npos) << level.Errors()[0];

    // A working trampoline struck by a crate in the same way as the player strikes the bad one, so
    // a single sound in total means the crate set off nothing.
    Place(level, "Prefabs/Objects/Trampoline", {4, 0});
    engine::Rigidbody2D* crate = AddBody(level, "Crate", {4, 1.5f}, {0, -5});
    // Log is static and may already hold this message from elsewhere, so only the growth from here
    // on is compared.
    const std::size_t before = engine::Log::Count(game::Trampoline::IMPOSSIBLE_DIRECTION_MSG);
    engine::Rigidbody2D* player = AddBody(level, "Player", {0, 1.5f}, {0, -5});
    level.Frames(20);
    EXPECT_TRUE(pad->GetComponent<engine::Animator>()->IsInState("Activated")) << "the bounce still shows";
    EXPECT_EQ(level.SoundRequests("trampoline"), 1) << "and sounds, for the player only";
    EXPECT_EQ(engine::Log::Count(game::Trampoline::IMPOSSIBLE_DIRECTION_MSG) - before, 1u);
    ExpectNear(player->velocity(), {0, 0}, 0.05f);
    ExpectNear(crate->velocity(), {0, 0}, 0.05f);
}

// A fan with a stream far longer than the test, so the body stays in it.
game::Fan* AddFan(PlayerTestLevel& level, float zRotation, game::MovementDirection facing) {
    engine::GameObject* object = level.world.CreateGameObject("Fan");
    object->transform()->SetEulerAngles({0, 0, zRotation});
    auto* stream = object->AddComponent<engine::BoxCollider2D>();
    stream->SetIsTrigger(true);
    // Reaches 200 units each way from the fan, while the force test carries its body less than 70
    // units in the three seconds it is pushed.
    stream->SetSize({400, 400});
    auto* fan = object->AddComponent<game::Fan>();
    fan->facingDirection = facing;
    return fan;
}

// Force is mass times the change of velocity per second; the body has mass 1.
float ForceOverStep(glm::vec2 before, glm::vec2 after) {
    // The length drops the direction and leaves the size of the force: a gain of 0.2 units per
    // second over a step of 0.02 s is a force of 10.
    return glm::length(after - before) / static_cast<float>(PlayerTestLevel::STEP);
}

TEST(Fan, ForceGrowsFromTenToTwentyInTwoSecondsAndStartsAgainAtEachEntry) {
    PlayerTestLevel level;
    game::Fan* fan = AddFan(level, 0, game::MovementDirection::up);
    EXPECT_FLOAT_EQ(fan->currForce, 0.0f);
    engine::Rigidbody2D* body = AddBody(level, "Player", {0, 0});
    // The entry frame records the body and sets the force to 10 but does not push yet; the push
    // starts with the next frame, so the velocity is sampled in between.
    level.Frames(1);
    ASSERT_EQ(fan->playerRb.Get(), body);
    EXPECT_FLOAT_EQ(fan->currForce, 10.0f);

    glm::vec2 before = body->velocity();
    level.Frames(1);
    EXPECT_NEAR(ForceOverStep(before, body->velocity()), 10.0f, 0.01f) << "the entry force pushes first";
    // The frame above raised the force to 10.1, and 49 more steps of 0.1 make 15.
    level.Frames(49);
    EXPECT_NEAR(fan->currForce, 15.0f, 0.01f) << "5 per second";
    level.Frames(50);
    EXPECT_NEAR(fan->currForce, 20.0f, 0.01f) << "after 2 s in the stream";
    level.Frames(50);
    EXPECT_LE(fan->currForce, 20.1f) << "at most one step's growth above the maximum";
    EXPECT_GE(fan->currForce, 20.0f);
    before = body->velocity();
    level.Frames(1);
    EXPECT_NEAR(ForceOverStep(before, body->velocity()), fan->currForce, 0.01f);

    // Beyond the 200 units the stream reaches. The body keeps its speed of about 50, but that is 1
    // unit a step, so it stays outside for the check.
    body->SetPosition({0, 500});
    level.Frames(1);
    EXPECT_FALSE(fan->playerRb) << "left the stream";
    EXPECT_FLOAT_EQ(fan->currForce, 10.0f);
    body->SetPosition({0, 0});
    level.Frames(1);
    EXPECT_EQ(fan->playerRb.Get(), body);
    EXPECT_FLOAT_EQ(fan->currForce, 10.0f) << "a new entry starts at the initial force";
}

// The blowing direction follows the fan's own axes.
TEST(Fan, BlowsAlongItsOwnTurnedAxesAndNotAtAllWithNoDirection) {
    struct Case {
        const char* name;
        float rotation;
        game::MovementDirection facing;
        const char* tag;
        glm::vec2 pushed;  // the unit direction of the push, zero for none
    };
    // The facing is a local axis: right is +x, which a turn of 90 degrees makes +y, and down is
    // -y, which the same turn makes +x.
    const std::vector<Case> cases = {
        {"up", 0, game::MovementDirection::up, "Player", {0, 1}},
        {"turned 180, up", 180, game::MovementDirection::up, "Player", {0, -1}},
        {"left", 0, game::MovementDirection::left, "Player", {-1, 0}},
        {"turned 90, right", 90, game::MovementDirection::right, "Player", {0, 1}},
        {"turned 90, down", 90, game::MovementDirection::down, "Player", {1, 0}},
        {"none", 0, game::MovementDirection::none, "Player", {0, 0}},
        {"not the player", 0, game::MovementDirection::up, "Crate", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerTestLevel level;
        game::Fan* fan = AddFan(level, c.rotation, c.facing);
        engine::Rigidbody2D* body = AddBody(level, c.tag, {0, 0});
        // The forces of the ten pushing steps, 10 to 10.9, add up to 104.5; times 0.02 s that is
        // 2.09.
        level.Frames(11);
        EXPECT_EQ(fan->playerRb.Get() != nullptr, std::string(c.tag) == "Player");
        // Entered in the first step, then ten steps of 10 growing by 0.1 a step: 2.09 units per second.
        ExpectNear(body->velocity(), c.pushed * 2.09f, 0.01f);
    }
}

TEST(Fan, TheTemplateLiftsTheCharacterOutOfItsStreamAndABadDirectionIsReported) {
    PlayerTestLevel level;
    level.AddFloor();
    Place(level, "Prefabs/Objects/Fan", {3, 0.5f});
    level.SpawnPlayer({3, 2});
    // The highest point counts, not the last one, as the character may be falling again by the end
    // of the 3 s.
    float top = 0;
    for (int i = 0; i < 150; ++i) {
        level.Frames(1);
        top = std::max(top, level.FeetY());
    }
    EXPECT_GT(top, 6.5f) << "carried out of the top of the stream";
    EXPECT_LT(top, 10.0f) << "and no higher than its momentum takes it";
    EXPECT_TRUE(level.Errors().empty()) << level.Errors().front();

    // Placed after the list was seen empty, so the single error is this fan's. A facing outside
    // the enumeration must blow nowhere rather than in some default direction.
    const engine::PrefabHandle bad = engine::Prefab::Parse(
        R"({"name": "Bad", "components": [{"type": "Fan", "facingDirection": 9}]})", "Prefabs/Bad");
    engine::GameObject* fan = Place(level, bad, {20, 0});
    ASSERT_EQ(level.Errors().size(), 1u);
    EXPECT_NE(level.Errors()[0].find("facingDirection 9"), std::string::npos) << level.Errors()[0];
    EXPECT_EQ(fan->GetComponent<game::Fan>()->BlowingDirection(), glm::vec2(0.0f));
}

game::Pendulum* AddPendulum(PlayerTestLevel& level, float zRotation) {
    engine::GameObject* object = level.world.CreateGameObject("Pendulum");
    object->transform()->SetEulerAngles({0, 0, zRotation});
    // The body goes on before the Pendulum, which reports an error when there is none, as the Bare
    // template below shows. Kinematic keeps gravity and contacts from turning it, so the angle is
    // the Pendulum's alone.
    object->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
    return object->AddComponent<game::Pendulum>();
}

TEST(Pendulum, StartsFromItsPlacedAngleInTheSenseItIsGiven) {
    struct Case {
        float rotation;
        game::RotationDirection sense;
        float angle;
        bool clockwise;
    };
    // Placed angles are folded into half a turn either side of zero: 350 becomes 350 - 360 = -10
    // and 190 becomes -170, while 180 itself stays positive. The sense none falls back to
    // clockwise, which the field direction shows as -1.
    const std::vector<Case> cases = {
        {350, game::RotationDirection::clockwise, -10, true},
        {180, game::RotationDirection::anticlockwise, 180, false},
        {190, game::RotationDirection::none, -170, true},
        {30, game::RotationDirection::clockwise, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        PlayerTestLevel level;
        game::Pendulum* pendulum = AddPendulum(level, c.rotation);
        pendulum->rotationDirection = c.sense;
        level.Frames(1);
        EXPECT_NEAR(pendulum->angle, c.angle, 1e-3f);
        EXPECT_EQ(pendulum->movingClockwise, c.clockwise);
        EXPECT_FLOAT_EQ(pendulum->direction, c.clockwise ? -1.0f : 1.0f);
    }
}

TEST(Pendulum, ASwingTurnsAtBothAnglesAndTheBodyFollows) {
    PlayerTestLevel level;
    game::Pendulum* pendulum = AddPendulum(level, 0);
    pendulum->closedLoop = false;
    // This is 2 degrees a frame, so the turn at -60 comes after about 30 frames and the next ones
    // 120 degrees, or 60 frames, apart: near frames 30, 90 and 150 of the 200.
    pendulum->moveSpeed = 100;
    pendulum->leftAngle = -60;
    pendulum->rightAngle = 60;
    auto* body = pendulum->GetComponent<engine::Rigidbody2D>();

    // Turning points in the order they are reached, and the extremes seen.
    std::vector<float> turns;
    float low = 0, high = 0;
    // Must match the default sense, or the first frame would be taken for a turn.
    bool wasClockwise = true;
    for (int i = 0; i < 200; ++i) {
        level.Frames(1);
        low = std::min(low, pendulum->angle);
        high = std::max(high, pendulum->angle);
        if (pendulum->movingClockwise != wasClockwise) turns.push_back(pendulum->angle);
        wasClockwise = pendulum->movingClockwise;
        // By now 21 frames have run and the angle is about -42, well before the first turn; the
        // body may trail by the 2 degrees of one step.
        if (i == 20) {
            EXPECT_NEAR(body->rotation(), pendulum->angle, 2.1f) << "one step behind at most";
        }
    }
    ASSERT_GE(turns.size(), 3u) << "4 s at 100 degrees a second";
    EXPECT_FLOAT_EQ(turns[0], -60.0f) << "the default sense is clockwise, towards the left angle";
    EXPECT_FLOAT_EQ(turns[1], 60.0f);
    EXPECT_FLOAT_EQ(turns[2], -60.0f);
    EXPECT_FLOAT_EQ(low, -60.0f);
    EXPECT_FLOAT_EQ(high, 60.0f);
}

TEST(Pendulum, AClosedLoopSpinsWithoutBoundAndTheTemplatesLoadClean) {
    PlayerTestLevel level;
    game::Pendulum* pendulum = AddPendulum(level, 0);
    pendulum->moveSpeed = 360;
    pendulum->rotationDirection = game::RotationDirection::anticlockwise;
    // closedLoop stays at its default here. A step is 360 x 0.02 = 7.2 degrees, so a swing would
    // meet these close limits within two frames; reaching 720 proves they are ignored.
    pendulum->leftAngle = -10;
    pendulum->rightAngle = 10;
    level.Frames(100);
    EXPECT_NEAR(pendulum->angle, 720.0f, 1e-2f) << "two turns in 2 s, past both angles";
    // The angle runs on past a full turn, so the body's rotation is folded before the compare: 720
    // becomes 0, and a body one step behind is 7.2 off, just inside the tolerance.
    EXPECT_NEAR(game::Pendulum::SignedAngle(pendulum->GetComponent<engine::Rigidbody2D>()->rotation()), 0.0f,
                7.3f);

    for (const char* prefab : {"Prefabs/Objects/Pendulum", "Prefabs/Objects/PendulumLoop"}) {
        SCOPED_TRACE(prefab);
        engine::GameObject* placed = Place(level, prefab, {0, 10});
        auto* placedPendulum = placed->GetComponent<game::Pendulum>();
        ASSERT_NE(placedPendulum, nullptr);
        EXPECT_TRUE(placedPendulum->plank && placedPendulum->ball);
        EXPECT_TRUE(placedPendulum->ball->gameObject()->CompareTag("Trap")) << "the weight kills";
    }
    EXPECT_TRUE(level.Errors().empty()) << level.Errors().front();

    const engine::PrefabHandle bare =
        engine::Prefab::Parse(R"({"name": "Bare", "components": [{"type": "Pendulum"}]})", "Prefabs/Bare");
    Place(level, bare, {20, 0});
    ASSERT_EQ(level.Errors().size(), 1u);
    EXPECT_NE(level.Errors()[0].find("no Rigidbody2D"), std::string::npos) << level.Errors()[0];
}

}  // namespace
