/*
 * Puts traps, platforms, waypoint followers, spinners and a sound cue into small levels and checks
 * what they do over a counted number of steps. PlayerTestLevel supplies the world, the player,
 * simulated keys and the error list, while the spin tests use a bare world with 1/60 s frames.
 * Three structs build the repeated setups: a falling platform, a follower with its points, and a
 * moving platform with a rider. Expected moments are worked out from delays and speeds, with
 * checks placed just before and after them, so a changed delay or step length shifts those counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"
#include "engine/render/Animator.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Audio/SoundCue.h"
#include "game/Objects/FallingPlatform.h"
#include "game/Objects/FireTrap.h"
#include "game/Objects/Rotate.h"
#include "game/Objects/Rotate_Auto.h"
#include "game/Objects/SawTrap.h"
#include "game/Objects/SpikeTrap.h"
#include "game/Objects/StickyPlatform.h"
#include "game/Objects/Trap.h"
#include "game/Objects/WaypointFollower.h"
#include "game/Player/PlayerLife.h"
#include "tests/support/PlayerTestLevel.h"

using testing_support::PlayerTestLevel;

namespace {

// A float, because positions are floats and some checks below compare them exactly. Fifty steps
// make one second, so a step is 0.02 s.
constexpr float STEP = static_cast<float>(PlayerTestLevel::STEP);

// A dynamic box with a life, dropped at `center`: the player as a trap sees it, without the
// player's own controller (which dies on any "Trap" tag by itself).
engine::GameObject* AddVictim(PlayerTestLevel& level, const std::string& tag, glm::vec2 center) {
    engine::GameObject* victim = level.world.CreateGameObject("Victim");
    victim->tag = tag;
    victim->transform()->SetPosition({center, 0.0f});
    victim->AddComponent<engine::Rigidbody2D>()->gravityScale = 4;
    victim->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
    victim->AddComponent<game::PlayerLife>();
    return victim;
}

enum class Kind { Trap, Saw, Fire, Spike };

void AddTrapBehaviour(engine::GameObject& object, Kind kind) {
    switch (kind) {
        case Kind::Trap:
            object.AddComponent<game::Trap>();
            break;
        case Kind::Saw:
            object.AddComponent<game::SawTrap>();
            break;
        case Kind::Fire:
            object.AddComponent<game::FireTrap>();
            break;
        case Kind::Spike:
            object.AddComponent<game::SpikeTrap>();
            break;
    }
}

// Drops a victim on a block and asks after 40 steps, 0.8 s, whether it is dying. Trap, saw and
// fire are harmless on a block without the "Trap" tag, while spikes kill whatever their own tag
// is. In the rows where the victim is not tagged "Player" it survives.
TEST(ContactTraps, KillOnlyThePlayerAndOnlyWhileTaggedTrapExceptSpikes) {
    struct Case {
        Kind kind;
        const char* trapTag;
        const char* victimTag;
        bool dies;
    };
    const std::vector<Case> cases = {
        {Kind::Trap, "Trap", "Player", true},    {Kind::Trap, "Untagged", "Player", false},
        {Kind::Saw, "Trap", "Player", true},     {Kind::Saw, "Ground", "Player", false},
        {Kind::Fire, "Trap", "Player", true},    {Kind::Fire, "Untagged", "Player", false},
        {Kind::Spike, "Trap", "Player", true},   {Kind::Spike, "Untagged", "Player", true},
        {Kind::Trap, "Trap", "Enemy", false},    {Kind::Spike, "Untagged", "Enemy", false},
        {Kind::Fire, "Trap", "Untagged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " tagged " + c.trapTag + ", victim " +
                     c.victimTag);
        PlayerTestLevel level;
        engine::GameObject* trap = level.AddBlock("Trap", {0, -0.5f}, {4, 1});
        trap->tag = c.trapTag;
        AddTrapBehaviour(*trap, c.kind);
        auto* life = AddVictim(level, c.victimTag, {0, 1})->GetComponent<game::PlayerLife>();
        level.Frames(40);
        EXPECT_EQ(life->IsDying(), c.dies);
    }
}

// The falling platform template, its top at y = 0 around x = 0, with the player standing on the
// floor to its left.
struct FallingPlatformLevel {
    // The ledge is 4 wide around x = -4, so it spans -6 to -2 with its top at y = 0. Landing the
    // player there first keeps that contact away from the platform.
    FallingPlatformLevel() {
        level.AddBlock("Ledge", {-4, -0.5f}, {4, 1});
        container = engine::Instantiate(
            level.world, level.world.resources().Load("Prefabs/Objects/FallingPlatform"), nullptr, {0, 0, 0});
        platform = container->GetComponentInChildren<game::FallingPlatform>();
        level.SpawnPlayer({-4, 0});
        level.Land();
    }

    engine::SpringJoint2D& spring() const { return *platform->springJoint.Get(); }
    engine::Rigidbody2D& body() const { return *platform->rb.Get(); }

    PlayerTestLevel level;
    // A Ref turns false once its object is destroyed, which lets a test watch the container go.
    // The plain pointer below does not, so it must not be used after that.
    engine::Ref<engine::GameObject> container;
    game::FallingPlatform* platform = nullptr;
};

// Follows one platform through its states: at rest, hanging on its spring and shaking from the
// landing, falling freely 2.5 s later, and gone with its container 3 s after that. The player hops
// off at once, which must not cancel the fall.
TEST(FallingPlatform, FallsFallDelayAfterTheLandingEvenWhenLeftAtOnceAndItsContainerGoesLater) {
    FallingPlatformLevel f;
    ASSERT_NE(f.platform, nullptr);
    ASSERT_TRUE(f.platform->springJoint && f.platform->rb && f.platform->animator)
        << "looked up on its own object";
    EXPECT_NE(f.body().bodyType, engine::RigidbodyType2D::Dynamic) << "rests until touched";
    EXPECT_FALSE(f.spring().enabled());
    const float restY = f.body().position().y;

    f.level.Frames(100);
    EXPECT_EQ(f.body().position().y, restY) << "nothing moves it before a touch";

    // Hop onto the platform, then straight back off.
    f.level.Key("d", true);
    // The body turning dynamic marks the landing, and the later counts start from that step. If it
    // never happens, the loop gives up after 200 steps with the counter at 201, and the assertion
    // fails.
    int steps = 0;
    while (f.body().bodyType != engine::RigidbodyType2D::Dynamic && steps++ < 200) f.level.Frames(1);
    f.level.Key("d", false);
    ASSERT_LT(steps, 200) << "the player never landed on it";
    EXPECT_TRUE(f.spring().enabled()) << "the landing hangs it on its spring";
    f.level.Frames(1);
    EXPECT_TRUE(f.platform->animator->IsInState("Shaking"));
    f.level.Key("a", true);
    f.level.Tap("space");
    f.level.Frames(30);
    f.level.Key("a", false);
    ASSERT_LT(f.level.Position().x, -2.5f) << "the player is back on the ledge";

    // 2.5 s from the landing: the last few steps before it, the spring still holds.
    const int fallStep = static_cast<int>(std::lround(f.platform->fallDelay / STEP));
    // fallStep is 2.5 / 0.02 = 125, rounded because float division may come out just below it. 33
    // stands for the steps already run since the landing, so this runs 91 and stops at step 124,
    // with the spring still on. The two steps after the check pass the fall.
    f.level.Frames(fallStep - 33 - 1);
    EXPECT_TRUE(f.spring().enabled());
    EXPECT_NEAR(f.body().position().y, restY, 0.3f) << "hanging on the spring";
    f.level.Frames(2);
    EXPECT_FALSE(f.spring().enabled()) << "let go 2.5 s after the landing";
    f.level.Frames(1);
    EXPECT_TRUE(f.platform->animator->IsInState("Falling"));

    f.level.Frames(50);
    EXPECT_LT(f.body().position().y, restY - 3.0f) << "it drops freely";
    const int destroyStep = static_cast<int>(std::lround(f.platform->destroyDelay / STEP));
    // destroyStep is 3 / 0.02 = 150. Some 52 steps have passed since the fall, so 97 more stop at
    // about 149, and the last 3 go past the end.
    f.level.Frames(destroyStep - 50 - 3);
    EXPECT_TRUE(f.container) << "still there just before destroyDelay";
    f.level.Frames(3);
    EXPECT_FALSE(f.container) << "the container goes 3 s after the fall";
}

// Calls the collision handler directly with hand-made contacts, so the touches come at exact steps
// while the real player stays on the ledge.
TEST(FallingPlatform, EveryTouchOfThePlayerSchedulesAFallOfItsOwn) {
    FallingPlatformLevel f;
    engine::Collision2D touch;
    touch.gameObject = f.level.playerObject;
    engine::GameObject* crate = f.level.world.CreateGameObject("Crate");
    crate->tag = "Enemy";
    engine::Collision2D other;
    other.gameObject = crate;

    f.platform->OnCollisionEnter2D(other);
    EXPECT_FALSE(f.spring().enabled()) << "only the player's touch counts";
    EXPECT_NE(f.body().bodyType, engine::RigidbodyType2D::Dynamic);

    // Touches at 0 s and 1 s, and again at 3 s after the first fall has let go: the fall the second
    // touch scheduled (at 3.5 s) lets go of the spring the third touch took hold of.
    f.platform->OnCollisionEnter2D(touch);
    // In steps, the touches come at 0, 50 and 150, and the first two falls at 125 and 175. The
    // checks sit around those: 50 + 76 = 126, then 150, 174 and 176.
    f.level.Frames(50);
    f.platform->OnCollisionEnter2D(touch);
    f.level.Frames(76);
    EXPECT_FALSE(f.spring().enabled()) << "the first fall, at 2.5 s";
    f.level.Frames(24);
    f.platform->OnCollisionEnter2D(touch);
    EXPECT_TRUE(f.spring().enabled()) << "a touch takes hold again";
    EXPECT_EQ(f.body().bodyType, engine::RigidbodyType2D::Dynamic);
    f.level.Frames(24);
    EXPECT_TRUE(f.spring().enabled());
    f.level.Frames(2);
    EXPECT_FALSE(f.spring().enabled()) << "the second touch's fall, at 3.5 s";
}

// Fall is called directly, so neither a touch nor fallDelay plays a part. This platform is given
// no parent, spring or animator, and must still go after 0.1 s, five steps, without logging an
// error.
TEST(FallingPlatform, WithoutAContainerThePlatformItselfGoes) {
    PlayerTestLevel level;
    engine::Ref<engine::GameObject> platform = level.world.CreateGameObject("Platform");
    platform->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* falling = platform->AddComponent<game::FallingPlatform>();
    falling->destroyDelay = 0.1f;
    falling->Fall();
    level.Frames(6);
    EXPECT_FALSE(platform);
    EXPECT_TRUE(level.Errors().empty());
}

// A follower on a fresh object at `start`, stepped by physics steps.
struct FollowerLevel {
    // The points are objects of their own, because the follower refers to transforms and not to
    // coordinates. They are added before a step has run, so its first move sees the whole list.
    explicit FollowerLevel(glm::vec3 start, const std::vector<glm::vec2>& points) {
        object = level.world.CreateGameObject("Follower");
        object->transform()->SetPosition(start);
        follower = object->AddComponent<game::WaypointFollower>();
        for (std::size_t i = 0; i < points.size(); ++i) {
            engine::GameObject* point = level.world.CreateGameObject("Point " + std::to_string(i));
            point->transform()->SetPosition({points[i], 0.0f});
            follower->waypoints.emplace_back(point->transform());
        }
    }
    glm::vec3 Position() const { return object->transform()->position(); }

    PlayerTestLevel level;
    engine::GameObject* object = nullptr;
    game::WaypointFollower* follower = nullptr;
};

// At speed 2 a step covers 2 * 0.02 = 0.04, so x = 1 is reached after about 25 steps, and the 60
// leave time for an overshoot to show. Dropping from z = 4 to 0 uses up none of the speed: x still
// gains the full 0.04.
TEST(WaypointFollower, OneWaypointIsReachedAndKeptAndZGoesToZeroOnTheFirstStep) {
    FollowerLevel f({0, 0, 4}, {{1, 0}});
    f.level.Frames(1);
    EXPECT_EQ(f.Position(), glm::vec3(2 * STEP, 0, 0)) << "speed 2 for one step, at z = 0";
    f.level.Frames(60);
    EXPECT_EQ(f.Position(), glm::vec3(1, 0, 0)) << "no overshoot";
    f.level.Frames(10);
    EXPECT_EQ(f.Position(), glm::vec3(1, 0, 0));
    EXPECT_EQ(f.follower->currWaypointIndex, 0) << "the index wraps onto the only waypoint";
}

TEST(WaypointFollower, TheLoopIsClosedAndVisitedInOrder) {
    // A triangle: after the last point it heads straight for the first, never back the way it came.
    // Starting on the first point counts as reaching it.
    FollowerLevel f({0, 0, 0}, {{0, 0}, {2, 0}, {2, 2}});
    // This gives 5 * 0.02 = 0.1 a step. A lap is 2 + 2 + 2.83 = 6.83 long, roughly 69 steps, so
    // the two laps needed for six visits fit into 200.
    f.follower->speed = 5;
    // With a larger distance the follower could turn before reaching a corner and miss the
    // diagonal checked below.
    f.follower->closingDistance = 0.001f;
    std::vector<int> visits;
    for (int i = 0; i < 200; ++i) {
        f.level.Frames(1);
        // Notes an index when it changes, not once a step, so the list is the order of targets. It
        // opens with 1 because the follower starts on point 0 and moves on in its first step.
        if (visits.empty() || visits.back() != f.follower->currWaypointIndex)
            visits.push_back(f.follower->currWaypointIndex);
        const glm::vec3 p = f.Position();
        // On the closing edge from (2, 2) to (0, 0) the follower stays on the diagonal.
        if (f.follower->currWaypointIndex == 0 && p != glm::vec3(0, 0, 0)) {
            EXPECT_NEAR(p.x, p.y, 1e-4f);
        }
    }
    ASSERT_GE(visits.size(), 6u);
    EXPECT_EQ(std::vector<int>(visits.begin(), visits.begin() + 6), (std::vector<int>{1, 2, 0, 1, 2, 0}));
}

// Even z stays at 5, though a follower with a waypoint drops to 0 on its first step. An empty list
// is no error.
TEST(WaypointFollower, WithoutWaypointsItStaysPut) {
    FollowerLevel f({3, 2, 5}, {});
    f.level.Frames(20);
    EXPECT_EQ(f.Position(), glm::vec3(3, 2, 5));
    EXPECT_TRUE(f.level.Errors().empty());
}

TEST(WaypointFollower, AStartingIndexOutsideTheLoopIsALoadErrorAndStartsAtTheFirst) {
    PlayerTestLevel level;
    // The index comes from prefab data because the error is raised on loading and names the
    // prefab. Two waypoints make 0 and 1 the valid values, so 5 is out of range.
    const engine::PrefabHandle prefab = engine::Prefab::Parse(R"({ "name": "Path", "children": [
        { "name": "A", "position": [1, 0, 0] }, { "name": "B", "position": [1, 1, 0] },
        { "name": "Saw", "components": [
            { "type": "WaypointFollower", "waypoints": ["@A", "@B"], "currWaypointIndex": 5 } ] } ] })",
                                                              "Prefabs/Test/Path");
    engine::GameObject* root = engine::Instantiate(level.world, prefab);
    const std::vector<std::string> errors = level.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/Test/Path"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("currWaypointIndex 5 is outside the 2 waypoints"), std::string::npos)
        << errors[0];

    auto* follower = root->transform()->Find("Saw")->GetComponent<game::WaypointFollower>();
    level.Frames(1);
    EXPECT_EQ(follower->currWaypointIndex, 0);
    // Heading for A at (1, 0), one step gives x = 0.04 and leaves y at 0; heading for B at (1, 1)
    // would have raised y.
    EXPECT_EQ(glm::vec2(follower->transform()->position()), glm::vec2(2 * STEP, 0));
}

// The moving platform template heading right at 2 u/s, its top at y = 1.5, the player dropped on it.
struct StickyLevel {
    // The player starts 0.1 above the platform's top. The waypoint at x = 8 is 4 s away at 2 u/s,
    // so the platform keeps heading right for about 200 steps.
    StickyLevel() {
        level.AddFloor();
        platform =
            engine::Instantiate(level.world, level.world.resources().Load("Prefabs/Objects/MovingPlatform"),
                                nullptr, {0, 1.25f, 0});
        engine::GameObject* end = level.world.CreateGameObject("End");
        end->transform()->SetPosition({8, 1.25f, 0});
        platform->GetComponent<game::WaypointFollower>()->waypoints.emplace_back(end->transform());
        level.SpawnPlayer({0, 1.6f});
    }

    PlayerTestLevel level;
    engine::GameObject* platform = nullptr;
};

TEST(StickyPlatform, ARiderMovesWithThePlatformAndLeavesItForTheSceneRoot) {
    StickyLevel s;
    s.level.Frames(3);
    ASSERT_NE(s.level.playerObject->transform()->parent(), nullptr) << "entered the area";
    EXPECT_TRUE(s.level.playerObject->transform()->IsChildOf(s.platform->transform()));
    s.level.Land();
    // Taken after the landing, when the offset should no longer change. In the next 50 steps the
    // platform covers about 2 units, so a player left behind would be far outside the tolerance of
    // 0.02.
    const float offset = s.level.Position().x - s.platform->transform()->position().x;
    s.level.Frames(50);
    EXPECT_GT(s.platform->transform()->position().x, 1.5f);
    EXPECT_NEAR(s.level.Position().x - s.platform->transform()->position().x, offset, 0.02f)
        << "carried along, not left behind";

    // Parented elsewhere meanwhile (as the finish does): leaving still goes to the root.
    engine::GameObject* holder = s.level.world.CreateGameObject("Holder");
    holder->transform()->SetPosition({-3, 0, 0});
    s.level.playerObject->transform()->SetParent(holder->transform(), true);
    const glm::vec2 before = s.level.Position();
    s.level.Key("a", true);
    s.level.Tap("space");
    s.level.Frames(20);
    s.level.Key("a", false);
    EXPECT_EQ(s.level.playerObject->transform()->parent(), nullptr);
    // Under the holder at x = -3 the player's local x is 3 more than its world x. If leaving kept
    // the local value, the player would jump right and fail here; the lower bound catches a jump
    // to the left.
    EXPECT_LT(s.level.Position().x, before.x) << "its world position was kept, no jump";
    EXPECT_GT(s.level.Position().x, before.x - 4.0f);
}

// The crate drops from just above the platform, as the player does, but its tag differs, so it
// must stay without a parent.
TEST(StickyPlatform, OnlyThePlayerIsCarried) {
    StickyLevel s;
    engine::GameObject* crate = s.level.world.CreateGameObject("Crate");
    crate->tag = "Enemy";
    crate->transform()->SetPosition({0.5f, 2, 0});
    crate->AddComponent<engine::Rigidbody2D>()->gravityScale = 4;
    crate->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.4f});
    s.level.Frames(20);
    EXPECT_EQ(crate->transform()->parent(), nullptr);
}

// A platform that goes while it carries the player, destroyed after its fall or switched off,
// leaves the rider at the scene root where it was, alive and active.
TEST(StickyPlatform, ARiderOutlivesThePlatformThatCarriesIt) {
    // Either way a child would share the platform's fate, destroyed with it or inactive under it,
    // so the rider has to be released first.
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed after a fall" : "switched off");
        StickyLevel s;
        engine::Ref<engine::GameObject> platform = s.platform;
        // Lets the moving platform be destroyed by a fall as well. It has no container, so it goes
        // itself after 0.1 s, five steps, and six are run.
        auto* falling = s.platform->AddComponent<game::FallingPlatform>();
        falling->destroyDelay = 0.1f;
        s.level.Frames(3);
        ASSERT_TRUE(s.level.playerObject->transform()->IsChildOf(s.platform->transform()));
        const glm::vec2 before = s.level.Position();
        engine::Ref<engine::GameObject> player = s.level.playerObject;

        if (destroyed) {
            falling->Fall();
            s.level.Frames(6);
            ASSERT_FALSE(platform);
        } else {
            s.platform->SetActive(false);
            s.level.Frames(1);
        }
        ASSERT_TRUE(player) << "the rider went with its platform";
        EXPECT_EQ(player->transform()->parent(), nullptr);
        EXPECT_TRUE(player->activeInHierarchy());
        // In six steps at 2 u/s the platform moves 0.24, so a shift below 0.5 is the ride and not
        // a jump.
        EXPECT_NEAR(s.level.Position().x, before.x, 0.5f);
    }
}

// The z angle of an object's up vector, in degrees counter-clockwise.
float Turn(const engine::Transform& t) {
    // A turn by angle a takes up from (0, 1) to (-sin a, cos a), so atan2(-x, y) gives a back: for
    // a quarter turn counter-clockwise up is (-1, 0), and atan2(1, 0) is 90 degrees. Results stay
    // within -180 to 180.
    const glm::vec3 up = t.up();
    return glm::degrees(std::atan2(-up.x, up.y));
}

TEST(Rotate, SpinsByItsDirectionAndSpeed) {
    struct Case {
        game::RotationDirection direction;
        float expected;  // degrees after 1.25 s at the default speed
    };
    // 0.2 turns a second for 1.25 s is a quarter turn, negative when clockwise. The value 7 is not
    // one of the named directions and must turn clockwise, like the default.
    const std::vector<Case> cases = {
        {game::RotationDirection::clockwise, -90},
        {game::RotationDirection::anticlockwise, 90},
        {game::RotationDirection::none, 0},
        {static_cast<game::RotationDirection>(7), -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        engine::World world;
        engine::GameObject* object = world.CreateGameObject("Blade");
        auto* rotate = object->AddComponent<game::Rotate>();
        EXPECT_FLOAT_EQ(rotate->speed, 0.2f) << "one turn in 5 s";
        rotate->rotationDirection = c.direction;
        for (int i = 0; i < 75; ++i) world.Frame(1.0 / 60.0);
        EXPECT_NEAR(Turn(*object->transform()), c.expected, 0.5f);
        if (c.direction == game::RotationDirection::none) {
            EXPECT_EQ(object->transform()->localRotation(), glm::quat(1, 0, 0, 0)) << "untouched";
        }
    }
    EXPECT_EQ(game::Rotate().rotationDirection, game::RotationDirection::clockwise);
}

TEST(Rotate_Auto, TurnsAboutItsOwnAxesOrTheWorlds) {
    // Mirrored by a half turn about y, the object's own z axis points into the screen: a turn
    // about it goes the other way round on screen.
    struct Case {
        engine::Space space;
        float expected;
    };
    // 90 degrees a second for 60 frames is a quarter turn. The half turn about y points the
    // object's z axis to (0, 0, -1), so a turn about it reads as -90, and one about the world's z
    // as 90. Up is still (0, 1, 0) at the start, so Turn begins at 0.
    for (const Case& c : {Case{engine::Space::Self, -90}, Case{engine::Space::World, 90}}) {
        SCOPED_TRACE(static_cast<int>(c.space));
        engine::World world;
        engine::GameObject* object = world.CreateGameObject("Fan");
        object->transform()->SetLocalEulerAngles({0, 180, 0});
        auto* rotate = object->AddComponent<game::Rotate_Auto>();
        EXPECT_EQ(rotate->space, engine::Space::Self);
        rotate->rotation = {0, 0, 90};
        rotate->space = c.space;
        for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
        EXPECT_NEAR(Turn(*object->transform()), c.expected, 0.5f);
    }
}

// A cue plays its sound through the audio manager on a call and every interval, and only while the
// player is within range.
TEST(SoundCue, PlaysOnACallAndEveryIntervalOnlyNearThePlayer) {
    PlayerTestLevel level;
    level.AddAudio();
    level.AddFloor();
    level.SpawnPlayer({0, 0});
    engine::GameObject* saw = level.world.CreateGameObject("Saw");
    saw->transform()->SetPosition({3, 1, 0});
    // Switched off during setup, so the sound, range and interval are in place before the cue
    // becomes active.
    saw->SetActive(false);
    auto* cue = saw->AddComponent<game::SoundCue>();
    cue->sound = game::AudioType::sawSpin;
    cue->range = 5;
    cue->interval = 0.5f;
    saw->SetActive(true);
    // 60 steps are 1.2 s, past the repeats at 0.5 s and 1 s but short of 1.5 s. The saw at (3, 1)
    // is about 3.2 from the player, within the range of 5.
    level.Frames(60);
    EXPECT_EQ(level.SoundRequests("sawSpin"), 2) << "after 0.5 s and 1 s";
    cue->Play();
    EXPECT_EQ(level.SoundRequests("sawSpin"), 3);

    // Now the distance is about 9.1. The 50 steps run to 2.2 s, so the repeats at 1.5 s and 2 s
    // come due and must stay silent.
    saw->transform()->SetPosition({9, 1, 0});
    level.Frames(50);
    cue->Play();
    EXPECT_EQ(level.SoundRequests("sawSpin"), 3) << "out of range: neither the repeats nor a call";
}

}  // namespace
