/*
 * Plays the traps against a real player in a small physics level and checks movement, arming,
 * sounds, log lines and death. A test places a template, gives it its steps or target, then moves
 * the player into a trigger area; the area springs its trap, which moves, and a stepped trap then
 * arms the area of its next step. Step lists are filled after the template is placed, so the tests
 * call the trap's setup by hand afterwards. Frame counts take 50 frames as one second. The last
 * test checks trap data as it is loaded, without a player.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Tilemap.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Player/PlayerLife.h"
#include "game/Trap/HiddenWall.h"
#include "game/Trap/MoveTrap.h"
#include "game/Trap/Spike.h"
#include "game/Trap/TrapBase.h"
#include "game/Trap/TriggerTrap.h"
#include "game/Trap/WallTrap.h"
#include "tests/support/LogLines.h"
#include "tests/support/PlayerTestLevel.h"

using testing_support::PlayerTestLevel;

namespace {

constexpr float STEP = static_cast<float>(PlayerTestLevel::STEP);

engine::GameObject* Place(PlayerTestLevel& level, const char* templatePath, glm::vec2 position) {
    const engine::PrefabHandle prefab = level.world.resources().Load(templatePath);
    // Throwing ends the test with the path in the message, instead of letting the null handle be
    // dereferenced on the next line.
    if (!prefab) throw std::runtime_error(std::string("no template ") + templatePath);
    return engine::Instantiate(level.world, *prefab, nullptr, glm::vec3(position, 0.0f));
}

// The trigger area template, its bottom centre at `feet`, springing `trap` when one is given.
game::TriggerTrap* AddArea(PlayerTestLevel& level, glm::vec2 feet, game::TrapBase* trap = nullptr) {
    auto* area = Place(level, "Prefabs/Objects/TriggerArea", feet)->GetComponent<game::TriggerTrap>();
    if (trap) area->SetTrapBase(trap);
    return area;
}

// The scale matters only where a trap copies it: MoveTrap takes on its marker's scale as well as
// its position.
engine::GameObject* AddMarker(PlayerTestLevel& level, glm::vec2 position, glm::vec3 scale = glm::vec3(1.0f)) {
    engine::GameObject* marker = level.world.CreateGameObject("Marker");
    marker->transform()->SetPosition({position, 0.0f});
    marker->transform()->SetLocalScale(scale);
    return marker;
}

// Holds one entry of a trap's step list: the area that starts it, the marker to move to, the move
// time, the wait after the trigger, and whether touching the trap kills while this step is armed.
game::TriggerTrapWork Step(game::TriggerTrap* area, engine::GameObject* marker, float duration, float delay,
                           bool deadly) {
    game::TriggerTrapWork step;
    step.triggerTrap = area;
    step.targetMoveTo = marker;
    step.duration = duration;
    step.delayAfterTrigger = delay;
    step.isDeadTouch = deadly;
    return step;
}

// Puts the player's feet at `feet`; the next frame's physics step sees it there.
void MovePlayer(PlayerTestLevel& level, glm::vec2 feet) {
    // The object's position lies 0.41 above its feet, so feet at y 0 put it at y 0.41. This is a
    // jump in place, not a walk: nothing between the two points is touched, and the velocity is
    // left as it was.
    level.playerObject->transform()->SetPosition({feet.x, feet.y + 0.41f, 0.0f});
}

glm::vec2 At(engine::GameObject* object) {
    return glm::vec2(object->transform()->position());
}

bool Dying(PlayerTestLevel& level) {
    return level.playerObject->GetComponent<game::PlayerLife>()->IsDying();
}

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A level with a floor (top at y 0), an audio manager that counts the sounds asked of it and the
// player standing at x 0.5, under whatever a test hangs above it.
struct TrapLevel {
    PlayerTestLevel level;
    // The floor and the player have to exist before Land can settle one on the other, so it comes
    // last. Tests can then count on a player on the ground whose next jump is a ground jump.
    TrapLevel() {
        level.AddAudio();
        level.AddFloor();
        level.SpawnPlayer({0.5f, 0.0f});
        level.HandContext();
        level.Land();
    }
};

// A hidden wall one tile wide whose tile spans x 0..1, y 2..3: a ground jump from below at x 0.5
// strikes it with the head, so the wall hears the normal (0, 1).
TEST(HiddenWall, OnlyAStrikeAlongTheMarkerOneUnitAwayRevealsTheWallAndOnlyOnce) {
    struct Case {
        const char* name;
        glm::vec3 marker;  // from the wall's origin
        bool byCrate;      // struck by a box that is not the player
        bool reveals;
    };
    // The marker has to equal the strike's normal (0, 1) in both direction and length. (0, 0.5)
    // points the right way but is half as long, and (1, 0) has the right length but lies across
    // it. Who strikes makes no difference, as the crate case shows.
    const std::vector<Case> cases = {
        {"marker 1 above, struck by the player", {0, 1, 0}, false, true},
        {"marker 0.5 above", {0, 0.5f, 0}, false, false},
        {"marker 1 to the side", {1, 0, 0}, false, false},
        {"marker 1 above, struck by a crate", {0, 1, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrapLevel t;
        engine::GameObject* object = Place(t.level, "Prefabs/Objects/HiddenWall", {0.0f, 2.0f});
        object->transform()->Find("Direction")->SetLocalPosition(c.marker);
        auto* wall = object->GetComponent<game::HiddenWall>();
        auto* tiles = object->GetComponent<engine::Tilemap>();

        // Two strikes from below, each a ground jump under the wall (or a crate thrown at it).
        for (int strike = 0; strike < 2; ++strike) {
            if (c.byCrate) {
                // The player is moved aside so that the crate is what strikes the wall. The crate
                // is 0.6 high and centred at y 0.5, so its top starts at 0.8 and has to rise 1.2
                // to reach the tile's underside at y 2.
                MovePlayer(t.level, {-4.0f, 0.0f});
                engine::GameObject* crate = t.level.world.CreateGameObject("Crate");
                crate->transform()->SetPosition({0.5f, 0.5f, 0.0f});
                auto* body = crate->AddComponent<engine::Rigidbody2D>();
                body->gravityScale = 4;
                crate->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
                body->SetVelocity({0.0f, 13.0f});
            } else {
                t.level.Tap("space");
            }
            t.level.Frames(60);
            // The player must be back on the ground, or the second tap would be spent in the air
            // and not be a full jump at the wall.
            t.level.Land();
            if (strike == 0) {
                // Checked after the first strike too, so that a wall which needs two strikes
                // cannot pass. The single sound request counted below then shows that the second
                // strike did not reveal it again.
                EXPECT_EQ(wall->isTriggered, c.reveals);
            }
        }
        EXPECT_EQ(wall->isTriggered, c.reveals);
        EXPECT_FLOAT_EQ(tiles->color.a, c.reveals ? 1.0f : 0.0f);
        EXPECT_EQ(object->GetComponent<engine::PlatformEffector2D>()->useOneWay, !c.reveals);
        EXPECT_EQ(t.level.SoundRequests("hiddenWallReveal"), c.reveals ? 1 : 0);
        // The strike makes the wall bounce, and it has to come to rest exactly where it was
        // placed.
        ExpectNear(At(object), {0.0f, 2.0f});
        EXPECT_FALSE(Dying(t.level));
    }
}

TEST(HiddenWall, IsOneWayUntilStruckThenSolidFromAbove) {
    TrapLevel t;
    engine::GameObject* object = Place(t.level, "Prefabs/Objects/HiddenWall", {0.0f, 2.0f});
    // Dropped from above, the character falls through the hidden tile to the floor.
    MovePlayer(t.level, {0.5f, 4.0f});
    t.level.Frames(60);
    EXPECT_LT(t.level.FeetY(), 0.1f);
    EXPECT_FALSE(object->GetComponent<game::HiddenWall>()->isTriggered);

    // Jumping from the floor under the tile reveals it. The same drop from y 4 then has to end at
    // the tile's top, y 3, instead of on the floor.
    t.level.Tap("space");
    t.level.Frames(60);
    ASSERT_TRUE(object->GetComponent<game::HiddenWall>()->isTriggered);
    MovePlayer(t.level, {0.5f, 4.0f});
    t.level.Frames(60);
    EXPECT_NEAR(t.level.FeetY(), 3.0f, 0.05f) << "the revealed tile holds the character up";
}

// Found in play: a character falling through a hidden wall took it for ground and jumped off it
// in mid-air, or slid on it as on a wall.
TEST(HiddenWall, WhileHiddenItIsNeitherGroundNorAWallToTheCharacter) {
    TrapLevel t;
    engine::GameObject* object = Place(t.level, "Prefabs/Objects/HiddenWall", {0.0f, 2.0f});
    // Three tiles wide, so the player at x 1.5 falls through the middle column with hidden tiles
    // on both sides.
    object->GetComponent<engine::Tilemap>()->rows = {"###", "###"};
    object->GetComponent<engine::Tilemap>()->Rebuild();
    MovePlayer(t.level, {1.5f, 6.0f});
    // A few frames of falling make sure that the coming tap is the air jump. It has to be used up
    // here: otherwise the tap inside the wall could be a rightful air jump and would prove
    // nothing.
    t.level.Frames(5);
    t.level.Tap("space");  // the air jump, spent above the wall
    t.level.Frames(1);
    while (t.level.FeetY() > 2.5f) t.level.Frames(1);
    // The loop stops at the first frame with the feet at or below 2.5. This makes sure that the
    // fall did not carry them out of the wall in that same frame.
    ASSERT_GT(t.level.FeetY(), 2.0f) << "inside the hidden wall";
    t.level.Tap("space");
    t.level.Frames(2);
    // Still falling two frames after the tap means that the wall counted neither as ground nor as
    // a wall to jump from.
    EXPECT_LT(t.level.Velocity().y, 0.0f) << "no jump off a hidden wall";

    // Revealed, it is ground like any other.
    t.level.Land();
    t.level.Tap("space");
    t.level.Frames(60);
    ASSERT_TRUE(object->GetComponent<game::HiddenWall>()->isTriggered);
    MovePlayer(t.level, {1.5f, 5.0f});
    t.level.Frames(60);
    t.level.Tap("space");
    t.level.Frames(5);
    EXPECT_GT(t.level.FeetY(), 3.3f) << "a ground jump off the revealed wall";
}

TEST(HiddenWall, SpikesComeOutAfterTheBounceAndKillOnlyOnceOut) {
    TrapLevel t;
    engine::GameObject* object = Place(t.level, "Prefabs/Objects/HiddenSpikeWall", {0.0f, 2.0f});
    engine::GameObject* spikes = object->transform()->Find("Spikes")->gameObject();
    auto* wall = object->GetComponent<game::HiddenWall>();
    t.level.Frames(1);
    EXPECT_FALSE(spikes->activeSelf()) << "hidden spikes have no collider to touch";

    t.level.Tap("space");
    // Both hold -1 until seen, then the number of the first frame in which the wall was struck or
    // the spikes were out. The loop ends when the spikes are out, or after 60 frames if they stay
    // in, which the asserts below report.
    int struckAt = -1;
    int outAt = -1;
    for (int frame = 0; frame < 60 && outAt < 0; ++frame) {
        t.level.Frames(1);
        if (struckAt < 0 && wall->isTriggered) struckAt = frame;
        if (spikes->activeSelf()) outAt = frame;
        EXPECT_FALSE(Dying(t.level)) << "frame " << frame;
    }
    ASSERT_GE(struckAt, 0);
    ASSERT_GE(outAt, 0);
    // The bounce (0.2 s) and the rest (0.05 s) come first.
    EXPECT_GE((outAt - struckAt) * STEP, wall->duration + game::HiddenWall::REST_BEFORE_SPIKES - 1e-4f);
    EXPECT_EQ(spikes->tag, "Trap");
    t.level.Frames(10);
    EXPECT_FLOAT_EQ(spikes->transform()->localPosition().y, 1.0f);
    EXPECT_EQ(t.level.SoundRequests("spikesEmerge"), 1);
    // The player struck from below and the spikes stand on top, so coming out does not kill; only
    // the drop from above does.
    EXPECT_FALSE(Dying(t.level));

    // Now landing on the wall means landing on its spikes.
    t.level.Land();
    MovePlayer(t.level, {0.5f, 5.0f});
    t.level.Frames(60);
    EXPECT_TRUE(Dying(t.level));
}

// Step 0: delay 1 s, 0.5 s to a marker of twice the scale, harmless. Step 1: delay 0.4 s, back
// to scale 1, deadly while armed.
TEST(MoveTrap, EachDelayCountsBeforeTheMoveAndBeforeTheNextStepIsArmedAndTheScaleFollowsTheMarker) {
    TrapLevel t;
    engine::GameObject* piece = Place(t.level, "Prefabs/Objects/MoveTrap", {6.0f, 1.0f});
    auto* trap = piece->GetComponent<game::MoveTrap>();
    // The areas lie on either side of the player's start at x 0.5, so neither is entered until the
    // test moves the player there.
    game::TriggerTrap* first = AddArea(t.level, {2.0f, 0.0f}, trap);
    game::TriggerTrap* second = AddArea(t.level, {-3.0f, 0.0f}, trap);
    trap->listTriggerTrapWork = {Step(first, AddMarker(t.level, {6.0f, 4.0f}, {2, 2, 1}), 0.5f, 1.0f, false),
                                 Step(second, AddMarker(t.level, {6.0f, 1.0f}), 0.5f, 0.4f, true)};
    // Called again by hand because the steps were added after the template was placed. It leaves
    // only the first step's area active and takes the deadly flag from that step.
    trap->SetupTrap();
    t.level.Frames(1);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_FALSE(second->gameObject()->activeSelf());
    EXPECT_FALSE(trap->enableDeadTouch);

    MovePlayer(t.level, {2.0f, 0.0f});
    t.level.Frames(1);
    // One frame for the entry and 45 more make about 0.9 s, just short of the 1 s delay, so the
    // piece must not have moved yet.
    t.level.Frames(45);
    ExpectNear(At(piece), {6.0f, 1.0f});
    EXPECT_TRUE(first->gameObject()->activeSelf()) << "the area stays on through the delay";
    // Five frames complete the 50 of the delay, and 12 are 0.24 s of the 0.5 s move. About half
    // way, the scale between 1 and 2 is near 1.5 and y has left 1 on its way to 4.
    t.level.Frames(5 + 12);  // the delay is over, and a quarter second of the move
    EXPECT_GT(At(piece).y, 1.5f);
    EXPECT_NEAR(piece->transform()->localScale().x, 1.5f, 0.1f);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    // With the 12 before, 26 frames or 0.52 s of moving, enough to finish the 0.5 s move exactly
    // on the marker.
    t.level.Frames(14);
    ExpectNear(At(piece), {6.0f, 4.0f});
    EXPECT_EQ(piece->transform()->localScale(), glm::vec3(2, 2, 1));
    EXPECT_EQ(t.level.SoundRequests("trapMove"), 1);

    // Arrived: the next area waits for its own delay before it arms.
    t.level.Frames(15);
    // The second step waits 0.4 s, or 20 frames, before its area comes on. After 15 frames it is
    // still off; after 25 it is on, and the trap turns deadly with it.
    EXPECT_FALSE(second->gameObject()->activeSelf());
    t.level.Frames(10);
    EXPECT_TRUE(second->gameObject()->activeSelf());
    EXPECT_TRUE(trap->enableDeadTouch);

    MovePlayer(t.level, {-3.0f, 0.0f});
    // The same 0.4 s counts once more after the entry: 15 frames are too few, and by 25 the piece
    // is on its way back down.
    t.level.Frames(15);
    ExpectNear(At(piece), {6.0f, 4.0f});
    t.level.Frames(10);
    EXPECT_LT(At(piece).y, 4.0f) << "0.4 s after the entry the last step moves";
    t.level.Frames(30);
    ExpectNear(At(piece), {6.0f, 1.0f});
    EXPECT_EQ(piece->transform()->localScale(), glm::vec3(1.0f));
    EXPECT_FALSE(trap->enableDeadTouch) << "a finished trap never kills";
    // The index moves past the last of the two steps, which marks the trap as finished.
    EXPECT_EQ(trap->triggerWorkIndex, 2);
    EXPECT_TRUE(t.level.Errors().empty());
}

TEST(MoveTrap, ASecondEntryDuringTheDelayOfTheLastStepFindsNoStepAndDoesNothing) {
    TrapLevel t;
    engine::GameObject* piece = Place(t.level, "Prefabs/Objects/MoveTrap", {6.0f, 1.0f});
    auto* trap = piece->GetComponent<game::MoveTrap>();
    game::TriggerTrap* area = AddArea(t.level, {2.0f, 0.0f}, trap);
    trap->listTriggerTrapWork = {Step(area, AddMarker(t.level, {8.0f, 1.0f}), 0.2f, 0.5f, true)};
    trap->SetupTrap();
    t.level.Frames(1);
    // An entry and exit take 4 frames, so both entries fall within the first 0.16 s of the 0.5 s
    // delay. The first one has already advanced the index to 1, the size of the list, so the
    // second finds no step and must not start another move or sound.
    for (int entry = 0; entry < 2; ++entry) {
        MovePlayer(t.level, {2.0f, 0.0f});
        t.level.Frames(2);
        MovePlayer(t.level, {-2.0f, 0.0f});
        t.level.Frames(2);
    }
    t.level.Frames(60);
    ExpectNear(At(piece), {8.0f, 1.0f});
    EXPECT_EQ(trap->triggerWorkIndex, 1);
    EXPECT_EQ(t.level.SoundRequests("trapMove"), 1);
    EXPECT_TRUE(t.level.Errors().empty());
}

TEST(WallTrap, ArmsTheNextStepExactlyItsDurationAfterTheTrigger) {
    TrapLevel t;
    engine::GameObject* wall = Place(t.level, "Prefabs/Objects/WallTrap", {8.0f, 0.0f});
    auto* trap = wall->GetComponent<game::WallTrap>();
    // The template comes without steps, and setting up a wall trap with an empty list is an error
    // in the level data, reported by an exception.
    EXPECT_THROW(trap->SetupTrap(), std::logic_error);
    game::TriggerTrap* first = AddArea(t.level, {3.0f, 0.0f}, trap);
    game::TriggerTrap* second = AddArea(t.level, {-3.0f, 0.0f}, trap);
    trap->listTriggerObstacles = {Step(first, AddMarker(t.level, {8.0f, 4.0f}), 0.5f, 0.0f, true),
                                  Step(second, AddMarker(t.level, {8.0f, 0.0f}), 0.3f, 0.0f, false)};
    // Enabling again sets the trap up with the steps just added: step 0 is deadly, so the trap is
    // deadly at once.
    trap->OnEnable();
    t.level.Frames(1);
    EXPECT_TRUE(trap->enableDeadTouch);

    MovePlayer(t.level, {3.0f, 0.0f});
    t.level.Frames(1);
    ASSERT_FALSE(first->gameObject()->activeSelf()) << "the entry starts step 0 at once";
    EXPECT_EQ(t.level.SoundRequests("wallTrapMove"), 1);
    const double touched = t.level.world.time().time();
    double before = touched;
    // The one-second limit keeps the loop from running for ever if the area is not armed. `before`
    // keeps the clock as it stood ahead of the latest frame, so the two checks below enclose the
    // duration: the last frame reaches it and the one before had not.
    while (!second->gameObject()->activeSelf() && t.level.world.time().time() - touched < 1.0) {
        before = t.level.world.time().time();
        t.level.Frames(1);
    }
    const float duration = trap->listTriggerObstacles[0].duration;
    ASSERT_TRUE(second->gameObject()->activeSelf());
    // Armed in the first frame whose game clock has gone `duration` past the entry.
    EXPECT_GE(t.level.world.time().time() - touched, duration);
    EXPECT_LT(before - touched, duration);
    ExpectNear(At(wall), {8.0f, 4.0f});
    EXPECT_FALSE(trap->enableDeadTouch) << "step 1 is harmless";

    MovePlayer(t.level, {-3.0f, 0.0f});
    // 20 frames are 0.4 s, more than the 0.3 s of the last step.
    t.level.Frames(20);
    ExpectNear(At(wall), {8.0f, 0.0f});
    EXPECT_EQ(trap->triggerIndex, 2);
    EXPECT_FALSE(trap->enableDeadTouch);
}

TEST(WallTrap, ItsSpikedFacesKillOnlyWhileTheTrapIsDeadly) {
    for (bool deadly : {false, true}) {
        SCOPED_TRACE(deadly ? "deadly step" : "harmless step");
        TrapLevel t;
        engine::GameObject* wall = Place(t.level, "Prefabs/Objects/WallTrap", {3.0f, 0.0f});
        auto* trap = wall->GetComponent<game::WallTrap>();
        // The area is far off at x -6 and the player runs the other way, so step 0 is not
        // triggered. The trap stays at x 3 in the state that step gives it, and only `deadly`
        // differs between the two runs.
        trap->listTriggerObstacles = {
            Step(AddArea(t.level, {-6.0f, 0.0f}, trap), AddMarker(t.level, {3.0f, 0.0f}), 0.5f, 0, deadly)};
        trap->OnEnable();
        // The text must match the logged message as it is spelt. Counting from here leaves out
        // lines logged earlier, including those of the first run.
        const std::size_t before = engine::Log::Count("collion enter");
        t.level.Key("d", true);
        t.level.Frames(60);
        EXPECT_EQ(Dying(t.level), deadly);
        EXPECT_EQ(engine::Log::Count("collion enter") - before, deadly ? 1u : 0u);
    }
}

TEST(Spike, SlidesAtItsSpeedFromTheTriggerFrameAndSnapsWithinATenthOfTheTarget) {
    // 0.05 lies within the arrival distance, so the spike snaps to its target in the trigger's own
    // frame; 1.0 makes it slide. Both ask for the sound once.
    for (float distance : {0.05f, 1.0f}) {
        SCOPED_TRACE(distance);
        TrapLevel t;
        engine::GameObject* object = Place(t.level, "Prefabs/Objects/SlidingSpike", {-3.0f, 5.0f});
        auto* spike = object->GetComponent<game::Spike>();
        spike->targetPosition = AddMarker(t.level, {-3.0f + distance, 5.0f})->transform();
        AddArea(t.level, {2.0f, 0.0f}, spike);
        t.level.Frames(1);

        MovePlayer(t.level, {2.0f, 0.0f});
        t.level.Frames(1);
        if (distance <= game::Spike::ARRIVAL_DISTANCE) {
            EXPECT_FALSE(spike->isMoving);
            ExpectNear(At(object), {-3.0f + distance, 5.0f});
        } else {
            // Under way in the trigger's frame, then at its speed.
            EXPECT_TRUE(spike->isMoving);
            // The speed is measured from the end of the trigger's frame, so the way covered in
            // that frame does not enter the sum: 10 frames must cover speed times 10 steps.
            const float x = At(object).x;
            EXPECT_GT(x, -3.0f);
            t.level.Frames(10);
            EXPECT_NEAR(At(object).x - x, spike->speed * 10 * STEP, 1e-4f);
        }
        t.level.Frames(40);
        EXPECT_FALSE(spike->isMoving);
        ExpectNear(At(object), {-3.0f + distance, 5.0f});
        EXPECT_EQ(t.level.SoundRequests("spikeSlide"), 1);
    }
}

TEST(Spike, KillsWhenItSlidesIntoTheCharacter) {
    TrapLevel t;
    // Starts with its origin below the floor line and slides up one unit to y 0.4 at x 2, the same
    // place where the player enters the area that springs it.
    engine::GameObject* object = Place(t.level, "Prefabs/Objects/SlidingSpike", {2.0f, -0.6f});
    auto* spike = object->GetComponent<game::Spike>();
    spike->targetPosition = AddMarker(t.level, {2.0f, 0.4f})->transform();
    AddArea(t.level, {2.0f, 0.0f}, spike);
    MovePlayer(t.level, {2.0f, 0.0f});
    t.level.Frames(40);
    EXPECT_TRUE(Dying(t.level));
}

// Test traps: one that counts its springs, one whose reaction fails.
struct CountingTrap : game::TrapBase {
    int springs = 0;
    void TouchToPlayer() override {}
    void SetupTrap() override {}
    void OnPlayerTouchTrigger() override { ++springs; }
};
struct FailingTrap : CountingTrap {
    void OnPlayerTouchTrigger() override {
        // Counted before the throw, so the test can tell a trap that was sprung and failed from
        // one that was not reached.
        ++springs;
        throw std::runtime_error("the trap broke");
    }
};

TEST(TriggerTrap, SpringsTheChosenTrapOncePerEntryAndABrokenOrMissingTrapIsOneWarningPerEntry) {
    enum class Target { Own, Parent, Custom, None, Failing };
    struct Case {
        const char* name;
        Target target;
        bool triggerToParent;
        const char* warning;  // once per entry, or null for none
    };
    // The order of choice is the custom trap, then the parent's if asked for, then the one on the
    // area's own object. With none found, or one that throws, the entry ends in a warning.
    const std::vector<Case> cases = {
        {"own object", Target::Own, false, nullptr},
        {"the parent", Target::Parent, true, nullptr},
        {"the custom trap over the parent", Target::Custom, true, nullptr},
        {"no trap", Target::None, false, "no trap to spring"},
        {"a trap that fails", Target::Failing, false, "the trap broke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrapLevel t;
        // The parent and custom traps are there in all cases, so a wrong choice shows up as a
        // count on a trap that should have stayed at 0.
        engine::GameObject* parent = t.level.world.CreateGameObject("Parent");
        auto* parentTrap = parent->AddComponent<CountingTrap>();
        auto* custom = t.level.world.CreateGameObject("Custom")->AddComponent<CountingTrap>();
        engine::GameObject* areaObject = t.level.world.CreateGameObject("Area", parent->transform());
        areaObject->transform()->SetPosition({2.0f, 1.0f, 0.0f});
        auto* box = areaObject->AddComponent<engine::BoxCollider2D>();
        box->SetIsTrigger(true);
        CountingTrap* own = nullptr;
        if (c.target == Target::Own) own = areaObject->AddComponent<CountingTrap>();
        if (c.target == Target::Failing) own = areaObject->AddComponent<FailingTrap>();
        // Set before Awake, as the level data sets it.
        auto area = std::make_unique<game::TriggerTrap>();
        area->triggerToParent = c.triggerToParent;
        if (c.target == Target::Custom) area->customTrapBase = custom;
        areaObject->AddComponent(std::move(area));
        const std::size_t before = c.warning ? engine::Log::Count(c.warning) : 0;

        // The player has to leave for a few frames between entries; staying inside would not count
        // as a second entry.
        for (int entry = 0; entry < 2; ++entry) {
            MovePlayer(t.level, {2.0f, 0.0f});
            t.level.Frames(3);
            MovePlayer(t.level, {-2.0f, 0.0f});
            t.level.Frames(3);
        }
        const int expected = 2;
        EXPECT_EQ(own ? own->springs : 0,
                  (c.target == Target::Own || c.target == Target::Failing) ? expected : 0);
        EXPECT_EQ(parentTrap->springs, c.target == Target::Parent ? expected : 0);
        EXPECT_EQ(custom->springs, c.target == Target::Custom ? expected : 0);
        if (c.warning) {
            EXPECT_EQ(engine::Log::Count(c.warning) - before, 2u);
        }
        // A missing or failing trap may log a warning but not an error, and the exception must not
        // escape into the frame loop.
        EXPECT_TRUE(t.level.Errors().empty());
        // Play goes on: the character still runs.
        const float x = t.level.Position().x;
        t.level.Key("d", true);
        t.level.Frames(10);
        EXPECT_GT(t.level.Position().x, x + 0.5f);
    }
}

// Level data that would leave a trap dead: a step whose area springs another trap (or none), a
// layer that does not exist.
TEST(TrapData, AStepAreaThatSpringsAnotherTrapOrAnUnknownLayerIsALoadError) {
    struct Case {
        const char* name;
        const char* json;
        const char* error;  // the start of the one error line, or null for none
    };
    // Error texts are compared only at their start, which names the template, the component's path
    // within it and the step. In the case without an error, the second area sits on the trap's own
    // object and names no trap, so it springs that one by default.
    const std::vector<Case> cases = {
        {"an area with no trap",
         R"({ "children": [
              { "name": "Piece", "components": [{ "type": "MoveTrap", "listTriggerTrapWork": [
                { "targetMoveTo": "@Mark", "triggerTrap": "@Area" }] }] },
              { "name": "Mark" },
              { "name": "Area", "components": [{ "type": "BoxCollider2D", "isTrigger": true }, { "type": "TriggerTrap" }] } ] })",
         "Prefabs/Case.json: children[0].components[0]: step 0: the trigger area /Case/Area does not spring"},
        {"an area that springs another trap",
         R"({ "children": [
              { "name": "Wall", "components": [{ "type": "WallTrap", "listTriggerObstacles": [
                { "targetMoveTo": "@Mark", "triggerTrap": "@Area" }] }] },
              { "name": "Other", "components": [{ "type": "Spike" }] },
              { "name": "Mark" },
              { "name": "Area", "components": [{ "type": "TriggerTrap", "customTrapBase": "@Other" }] } ] })",
         "Prefabs/Case.json: children[0].components[0]: step 0: the trigger area /Case/Area does not spring"},
        {"areas naming their trap, and one on the trap's own object",
         R"({ "children": [
              { "name": "Piece", "components": [{ "type": "MoveTrap", "listTriggerTrapWork": [
                { "targetMoveTo": "@Mark", "triggerTrap": "@Area" }, { "targetMoveTo": "@Mark", "triggerTrap": "@Piece" }] },
                { "type": "TriggerTrap" }] },
              { "name": "Mark" },
              { "name": "Area", "components": [{ "type": "TriggerTrap", "customTrapBase": "@Piece" }] } ] })",
         nullptr},
        {"an unknown layer to reveal on",
         R"({ "components": [{ "type": "HiddenWall", "revealedLayer": "Lava" }] })",
         "Prefabs/Case.json: components[0]: revealedLayer: no layer \"Lava\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        // Remembers how many log lines there are, so that only errors logged from here on are
        // counted for this case.
        const std::size_t mark = engine::Log::Lines().size();
        auto prefab = engine::Prefab::Parse(c.json, "Prefabs/Case");
        // Bad data does not stop the load: the prefab is parsed and the object made in all cases,
        // and the fault appears only as an error line.
        ASSERT_NE(prefab, nullptr);
        ASSERT_NE(engine::Instantiate(world, *prefab), nullptr);
        const std::vector<std::string> errors = testing_support::ErrorsSince(mark);
        if (!c.error) {
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 can match only at the very start, so 0 means that the line begins
        // with the expected text.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

}  // namespace
