/*
 * Drives a player character through a small physics level with injected input and checks the
 * speeds, positions, facing, animation states, sounds and tutorial reports that come out. The
 * usual order is blocks first, then SpawnPlayer, tuning of its fields, Land, and only then keys
 * and frames. One frame here is one physics step of 0.02 s, so frame counts stand for times: five
 * frames are 0.1 s. The jump helpers tell what a press did from the vertical speed alone, which
 * ties their thresholds to the jump speeds and to the gravity constants. Table-driven tests build
 * a new level for each case, so no cooldown, jump count or held key carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerMovement.h"
#include "game/Player/PlayerTutorial.h"
#include "game/Player/Shadows.h"
#include "tests/support/PlayerTestLevel.h"

using game::CharacterActionState;
using game::PlayerMovement;
using testing_support::PlayerTestLevel;

namespace {

constexpr float RUN_SPEED = 7.0f;
constexpr float GRAVITY = 9.81f * 4.0f;
// The speed one step adds downward, 39.24 * 0.02 = 0.7848. A jump that sets 14 is therefore read
// as 13.2152 after its first step.
constexpr float GRAVITY_PER_STEP = GRAVITY * 0.02f;

// The facing is the sprite's horizontal flip: false is right, true is left.
bool FacingLeft(PlayerTestLevel& level) {
    return level.playerObject->GetComponent<engine::SpriteRenderer>()->flipX;
}

const std::string& AnimatorState(PlayerTestLevel& level) {
    return level.playerObject->GetComponent<engine::Animator>()->currentStateName();
}

// The player with the specified movement alone: no coyote time and no jump buffer.
PlayerMovement& SpawnWithoutComforts(PlayerTestLevel& level, glm::vec2 feet) {
    PlayerMovement& player = level.SpawnPlayer(feet);
    // Both windows blur the count of air jumps: with coyote time a press just after a ledge can be
    // a ground jump, and a buffered press can fire later, on landing.
    player.coyoteTime = 0;
    player.jumpBufferTime = 0;
    return player;
}

// Presses jump for one frame; the vertical speed right after it.
float PressJump(PlayerTestLevel& level) {
    level.Key("space", true);
    level.Frames(1);
    level.Key("space", false);
    // Read before the second frame, so only one step of gravity has acted on the jump speed. The
    // second frame runs with the key up, so that the next call is a new press; each call thus
    // costs two steps.
    const float after = level.Velocity().y;
    level.Frames(1);
    return after;
}

// Presses jump for one frame; true when it gave the character an upward kick.
bool JumpTakes(PlayerTestLevel& level) {
    // The margin of 1 is more than gravity can give in a step: even turned upward it adds only
    // 0.7848, so free flight in either direction does not count as a jump.
    const float before = level.Velocity().y;
    return PressJump(level) > before + 1.0f;
}

// Going up as only a jump sends it (a landing stops the fall, it does not throw the character up).
bool Rising(PlayerTestLevel& level) {
    // After one step a ground jump reads about 13.2 and an air jump about 9.2, both well above 5,
    // while a character at rest on the ground reads about 0.
    return level.Velocity().y > 5.0f;
}

// What a press gave, told by the speed one step later: 'G' a ground jump, 'A' an air jump, '-' none.
char JumpKind(float speedAfter) {
    // A jump replaces the vertical speed instead of adding to it, so the result is the same
    // whether the character was rising or falling: 13.2152 for 'G', 9.2152 for 'A'. A wall jump,
    // 14.2152, matches neither and gives '-'.
    if (std::abs(speedAfter - (14.0f - GRAVITY_PER_STEP)) < 1e-3f) return 'G';
    if (std::abs(speedAfter - (10.0f - GRAVITY_PER_STEP)) < 1e-3f) return 'A';
    return '-';
}

TEST(PlayerRun, ReachesFullSpeedInAboutATenthOfASecondAndStopsCrisply) {
    PlayerTestLevel level;
    level.AddFloor();
    level.SpawnPlayer({0, 0});
    level.Land();
    level.Key("d", true);
    level.Frames(5);
    // Five steps are 0.1 s, by which the speed must have passed 6.65. Below, three steps without
    // the key, 0.06 s, must bring it almost to rest.
    EXPECT_GT(level.Velocity().x, 0.95f * RUN_SPEED);
    level.Frames(20);
    EXPECT_NEAR(level.Velocity().x, RUN_SPEED, 0.01f);
    level.Key("d", false);
    level.Frames(3);
    EXPECT_LT(std::abs(level.Velocity().x), 0.2f);
}

TEST(PlayerRun, KeysArrowsAndStickGiveTheDirection) {
    struct Case {
        const char* what;
        std::vector<const char*> keys;
        float stick;  // left stick x
        float speed;
    };
    // Input is taken as a direction, not as an amount: a stick at 0.2 must give the full 7 and not
    // 1.4, and opposite keys add up to no direction at all.
    const std::vector<Case> cases = {
        {"D", {"d"}, 0, RUN_SPEED},
        {"right arrow", {"rightArrow"}, 0, RUN_SPEED},
        {"A", {"a"}, 0, -RUN_SPEED},
        {"left arrow", {"leftArrow"}, 0, -RUN_SPEED},
        {"A and D together cancel", {"a", "d"}, 0, 0},
        {"the smallest stick deflection is a full step", {}, 0.2f, RUN_SPEED},
        {"stick left", {}, -0.3f, -RUN_SPEED},
    };
    for (const Case& c : cases) {
        PlayerTestLevel level;
        level.AddFloor();
        level.SpawnPlayer({0, 0});
        level.Land();
        for (const char* key : c.keys) level.Key(key, true);
        // Injected only for the stick cases, so the keyboard cases run with the pad untouched.
        if (c.stick != 0) level.input.InjectPad("leftStick/x", c.stick);
        level.Frames(25);
        EXPECT_NEAR(level.Velocity().x, c.speed, 0.05f) << c.what;
        // With no resulting direction there is no side to expect, so the facing is checked only
        // for moving cases.
        if (c.speed != 0) {
            EXPECT_EQ(FacingLeft(level), c.speed < 0) << c.what;
        }
        EXPECT_TRUE(level.Errors().empty()) << c.what;
    }
}

TEST(PlayerRun, OnScreenArrowsTakeOverAndHandBackToTheKeyboard) {
    PlayerTestLevel level;
    level.AddFloor();
    PlayerMovement& player = level.SpawnPlayer({0, 0});
    level.Land();
    // The first argument is the left arrow and the second the right one. The state lasts until the
    // next call, so this one call keeps the character running for all 20 frames.
    player.ReadHorizontalMovementScreen(true, true);
    level.Frames(20);
    EXPECT_NEAR(level.Velocity().x, -RUN_SPEED, 0.05f) << "both arrows held: left wins";

    level.Key("d", true);
    // The arrows have not been released here, so this shows that the latest change of input
    // decides, not a fixed priority of screen over keyboard.
    level.Frames(1);
    EXPECT_EQ(player.dirX, 1.0f) << "a key pressed later steers";
    player.ReadHorizontalMovementScreen(true, false);
    // No frame runs between the call and the check: the call itself must update dirX.
    EXPECT_EQ(player.dirX, -1.0f);
    // The "d" key is still down from above. Letting go of the arrows must return to that held key,
    // not to standing still.
    player.ReadHorizontalMovementScreen(false, false);
    EXPECT_EQ(player.dirX, 1.0f) << "releasing the arrow gives the held key back at once";
    level.Frames(20);
    EXPECT_NEAR(level.Velocity().x, RUN_SPEED, 0.05f);
}

TEST(PlayerJump, OneAirJumpAfterAGroundJumpOrALedgeAndNoneBeforeTheFirstLanding) {
    struct Case {
        const char* what;
        // Returns void because the ASSERT macros need it. A failed ASSERT inside one of these
        // lambdas leaves only the lambda; the loop below still goes on with that case.
        std::function<void(PlayerTestLevel&)> setUp;
        int airJumps;
    };
    const std::vector<Case> cases = {
        {"after a ground jump",
         [](PlayerTestLevel& level) {
             level.AddFloor();
             SpawnWithoutComforts(level, {0, 0});
             level.Land();
             ASSERT_TRUE(JumpTakes(level));
             // With the two steps of the press this makes 14 steps, leaving a speed of about 14 -
             // 14 * 0.7848 = 3: still rising and well clear of the floor when the presses begin.
             level.Frames(12);
         },
         1},
        {"after walking off a ledge",
         [](PlayerTestLevel& level) {
             // Blocks are given by centre and size: -14 + 32 / 2 = 2 for the edge, and -0.5 + 1 /
             // 2 = 0 for the top, where feet spawned at height 0 stand.
             level.AddBlock("Ledge", {-14, -0.5f}, {32, 1});  // its right edge at x = 2
             SpawnWithoutComforts(level, {1, 0});
             level.Land();
             level.Key("d", true);
             // The limit of 100 frames ends the walk even if the ground is never left; the speed
             // check below then fails instead of the test hanging.
             for (int i = 0; i < 100 && level.player->IsGrounded(); ++i) level.Frames(1);
             level.Key("d", false);
             level.Frames(4);
             ASSERT_LT(level.Velocity().y, 0.0f);
         },
         1},
        {"spawned in the air, before the first landing",
         [](PlayerTestLevel& level) {
             level.AddFloor();
             // The three frames here and the five of each press make 18 steps, in which the
             // character falls less than 3 of its 6 units. No landing can hand it an air jump
             // meanwhile.
             SpawnWithoutComforts(level, {0, 6});
             level.Frames(3);
         },
         0},
    };
    for (const Case& c : cases) {
        PlayerTestLevel level;
        c.setUp(level);
        int jumps = 0;
        for (int press = 0; press < 3; ++press) {
            // A press on the ground would count a ground jump as an air jump, so being airborne is
            // checked before each press.
            ASSERT_FALSE(level.player->IsGrounded()) << c.what;
            if (JumpTakes(level)) ++jumps;
            level.Frames(3);
        }
        EXPECT_EQ(jumps, c.airJumps) << c.what;
    }
}

TEST(PlayerJump, GroundJumpRisesAboutTwoAndAHalfUnitsAlsoBesideAWall) {
    struct Case {
        const char* what;
        bool wall;
    };
    for (const Case& c : {Case{"open floor", false}, Case{"standing against a wall", true}}) {
        PlayerTestLevel level;
        level.AddFloor();
        // Its left face at x = 0.36, touching the player's right side.
        if (c.wall) level.AddBlock("Wall", {0.86f, 5}, {1, 10});
        level.SpawnPlayer({0, 0});
        level.Land();
        const float start = level.FeetY();
        // The expected height follows from the jump speed: 14² / (2 * 39.24) is about 2.5 units.
        // The tolerance of 0.2 leaves room for movement in whole steps.
        level.Tap("space");
        float top = start;
        // The rise takes 14 / 39.24 = 0.36 s, about 18 steps, so 40 steps are sure to include the
        // top.
        for (int i = 0; i < 40; ++i) {
            level.Frames(1);
            top = std::max(top, level.FeetY());
        }
        EXPECT_NEAR(top - start, 2.5f, 0.2f) << c.what;
    }
}

TEST(PlayerJump, CoyoteTimeTakesOneGroundJumpJustAfterTheGroundIsLeft) {
    struct Case {
        const char* what;
        float coyoteTime;
        bool walkOff;         // off a ledge; else a jump from the ground
        int airborneSteps;    // before the first press
        const char* presses;  // what three presses give
    };
    // The window of 0.1 s is five steps, so four further airborne steps before the press still
    // give a ground jump and five do not. In "GA-" the second press comes only two steps after the
    // first, inside the window counted from the ledge, yet gives an air jump: the first press has
    // used the window up.
    const std::vector<Case> cases = {
        {"no coyote time: the first press off a ledge is the air jump", 0, true, 0, "A--"},
        {"the first step off the ledge", 0.1f, true, 0, "GA-"},
        {"just inside the window", 0.1f, true, 4, "GA-"},
        {"just outside it", 0.1f, true, 5, "A--"},
        {"a jump from the ground uses the window up", 0.1f, false, 0, "GA-"},
    };
    for (const Case& c : cases) {
        PlayerTestLevel level;
        level.AddBlock("Ledge", {-14, -0.5f}, {32, 1});  // its right edge at x = 2
        level.SpawnPlayer({1, 0}).coyoteTime = c.coyoteTime;
        level.Land();
        if (c.walkOff) {
            level.Key("d", true);
            // Stops after the first step that ends off the ground, which is the zero point for
            // airborneSteps.
            for (int i = 0; i < 100 && level.player->IsGrounded(); ++i) level.Frames(1);
            level.Key("d", false);
            level.Frames(c.airborneSteps);
        }
        std::string presses;
        for (int i = 0; i < 3; ++i) presses += JumpKind(PressJump(level));
        EXPECT_EQ(presses, c.presses) << c.what;
    }
}

TEST(PlayerJump, TheJumpBufferJumpsOnLandingAfterAPressJustBefore) {
    // Falling from the spawn, before any landing: no air jump to spend the press on.
    auto fall = [](float jumpBufferTime) {
        auto level = std::make_unique<PlayerTestLevel>();
        level->AddFloor();
        level->SpawnPlayer({0, 2}).jumpBufferTime = jumpBufferTime;
        return level;
    };
    int landing = 0;  // the first step that finds the ground
    {
        // A trial run without presses measures the landing step, so the cases need no fixed number
        // that would go stale when the spawn height or gravity changes.
        auto level = fall(0);
        while (!level->player->IsGrounded() && landing < 100) {
            level->Frames(1);
            ++landing;
        }
        // The loop stops after the step that ends on the ground; a jump can start only in the step
        // after it. If step 16 ends grounded, landing is 17, and a press one step before it falls
        // on step 16.
        ++landing;
    }
    struct Case {
        const char* what;
        float jumpBufferTime;
        int stepsBefore;  // airborne steps from the press to the landing
        bool jumps;
    };
    const std::vector<Case> cases = {
        {"no buffer: the press is dropped", 0, 1, false},
        {"the step before landing", 0.1f, 1, true},
        {"just inside the window", 0.1f, 4, true},
        {"just outside it", 0.1f, 5, false},
    };
    for (const Case& c : cases) {
        auto level = fall(c.jumpBufferTime);
        const int press = landing - c.stepsBefore;
        // A kick is the change from not rising to rising. A jump stays above the threshold for
        // several steps, so each is recorded once, with the step that started it.
        std::vector<int> kicks;  // the steps that started a jump
        for (int step = 1; step < 120; ++step) {
            const bool rising = Rising(*level);
            // The comparison holds the key down for the single step `press` and lets it go on the
            // next.
            level->Key("space", step == press);
            level->Frames(1);
            if (!rising && Rising(*level)) kicks.push_back(step);
        }
        // Comparing the whole list also catches a jump that is early, late or repeated, not just a
        // missing one.
        EXPECT_EQ(kicks, c.jumps ? std::vector<int>{landing} : std::vector<int>{})
            << c.what << ": one jump, on landing, or none";
    }

    // With the air jump still there the press spends it at once, and landing adds nothing.
    PlayerTestLevel level;
    level.AddFloor();
    level.SpawnPlayer({0, 0}).jumpBufferTime = 0.1f;
    level.Land();
    ASSERT_EQ(JumpKind(PressJump(level)), 'G');
    while (level.Velocity().y > -3.0f) level.Frames(1);
    // The wait above ends at a fall of 3 units/s, only about 0.11 units below the top of the jump,
    // so the character is still high in the air and this press cannot be a ground jump.
    EXPECT_EQ(JumpKind(PressJump(level)), 'A');
    int kicks = 0;
    for (int step = 0; step < 100; ++step) {
        const bool rising = Rising(level);
        level.Frames(1);
        kicks += !rising && Rising(level);
    }
    EXPECT_EQ(kicks, 0);
}

// A floor, a wall whose left face is at x = 3, and the player jumping at it from a run-up,
// reaching it on the way up and pressing against it.
struct WallLevel {
    // Leaves the player airborne with "d" still held down, and the tests rely on both. The
    // constructor does not check that the wall was reached; tests that need contact assert it
    // themselves. Audio is added here because one of them counts sound requests.
    explicit WallLevel(bool canWallGrab) {
        level.AddAudio();
        level.AddFloor();
        level.AddBlock("Wall", {3.5f, 5}, {1, 10});
        level.SpawnPlayer({0.5f, 0}).canWallGrab = canWallGrab;
        level.Land();
        level.Key("d", true);
        level.Tap("space");
        // At the top of the jump, where the slide takes over.
        for (int i = 0; i < 40 && level.Velocity().y > 0; ++i) level.Frames(1);
        level.Frames(1);
    }
    PlayerTestLevel level;
};

TEST(PlayerWall, ClingingSlidesDownAtTheWallSpeedWithNoRunForce) {
    WallLevel wall(true);
    PlayerTestLevel& level = wall.level;
    ASSERT_TRUE(level.player->IsOnWall());
    ASSERT_FALSE(level.player->IsGrounded());
    EXPECT_EQ(level.player->CurrentCharacterAction(), CharacterActionState::pull);
    // Five steps show that the speed does not build up. Each must read -(2.5 + 0.7848) = -3.2848,
    // while a free fall would gain another 0.7848 every time.
    for (int i = 0; i < 5; ++i) {
        level.Frames(1);
        // The slide speed is set before each step; that step's gravity comes on top, and never more.
        EXPECT_NEAR(level.Velocity().y, -(2.5f + GRAVITY_PER_STEP), 1e-3f) << i;
        EXPECT_NEAR(level.Velocity().x, 0.0f, 1e-3f) << "the held key pushes nothing";
    }
}

TEST(PlayerWall, TheSlideHoldsAFallingCharacterAndLeavesARisingOneAlone) {
    struct Case {
        const char* what;
        float speed;  // vertical, as the character reaches the wall
        float after;  // after one step
    };
    // The slide replaces any speed that is not upward, zero included, by -2.5. So it speeds up a
    // slow fall as well as braking a fast one.
    const std::vector<Case> cases = {
        {"rising fast", 9, 9},         {"rising slowly", 0.5f, 0.5f}, {"at the top", 0, -2.5f},
        {"falling slowly", -1, -2.5f}, {"falling fast", -12, -2.5f},
    };
    for (const Case& c : cases) {
        PlayerTestLevel level;
        level.AddBlock("Wall", {3.5f, 5}, {1, 20});  // its left face at x = 3
        // The player's right side is 0.36 from its centre, so 2.64 puts it exactly against the
        // face at x = 3, without a key or a run-up.
        level.SpawnPlayer({2.64f, 4});
        auto* body = level.playerObject->GetComponent<engine::Rigidbody2D>();
        // Without gravity the step leaves exactly the speed the slide set.
        body->SetGravityScale(0);
        body->SetVelocity({0, c.speed});
        level.Frames(1);
        ASSERT_TRUE(level.player->IsOnWall()) << c.what;
        EXPECT_FLOAT_EQ(level.Velocity().y, c.after) << c.what;
    }
}

TEST(PlayerWall, WallJumpLeavesAwayFromTheFacingAndLocksOutForAFewSteps) {
    WallLevel wall(true);
    PlayerTestLevel& level = wall.level;
    PlayerMovement& player = *level.player;
    const int jumpSounds = level.SoundRequests("characterJump");
    ASSERT_FALSE(FacingLeft(level));
    const int airJumps = player.airJumpCnt;

    level.Key("space", true);
    level.Frames(1);
    level.Key("space", false);
    // The "d" key is still held toward the wall. The full 15 away from it shows that the jump's
    // push is not weakened by that input.
    EXPECT_NEAR(level.Velocity().x, -15.0f, 1e-3f);
    EXPECT_NEAR(level.Velocity().y, 15.0f - GRAVITY_PER_STEP, 1e-3f);
    EXPECT_TRUE(FacingLeft(level)) << "the facing turns";
    EXPECT_EQ(player.airJumpCnt, airJumps) << "a wall jump uses no air jump";
    EXPECT_EQ(level.SoundRequests("characterJump"), jumpSounds + 1);
    EXPECT_FALSE(player.CanMove());

    // Inside the 0.15 s lockout: jumps are dropped and the animation state holds.
    level.Frames(2);
    // The two steps above and the two this press takes put it within 0.08 s of the wall jump.
    EXPECT_FALSE(JumpTakes(level));
    EXPECT_EQ(player.CurrentCharacterAction(), CharacterActionState::pull);
    EXPECT_FALSE(player.CanMove());

    level.Frames(4);  // 0.16 s since the wall jump
    EXPECT_TRUE(player.CanMove());
    // One more step lets the player choose its animation state again, which it could not do during
    // the lockout.
    level.Frames(1);
    EXPECT_NE(player.CurrentCharacterAction(), CharacterActionState::pull);
    EXPECT_TRUE(JumpTakes(level)) << "the air jump is still there";
}

TEST(PlayerWall, WithoutWallGrabAWallIsNeverDetected) {
    WallLevel wall(false);
    PlayerTestLevel& level = wall.level;
    EXPECT_FALSE(level.player->IsOnWall());
    // A slide would read about -3.28 here, so -1 tells it clearly from the slow start of a free
    // fall.
    EXPECT_GT(level.Velocity().y, -1.0f) << "near the top of its jump, not sliding down";
    level.Key("space", true);
    level.Frames(1);
    EXPECT_NEAR(level.Velocity().y, 10.0f - GRAVITY_PER_STEP, 1e-3f) << "the press is an air jump";
    EXPECT_GT(level.Velocity().x, -1.0f) << "no wall jump";
}

TEST(PlayerDash, CoversItsDistanceEndsAtRestAndWaitsOutTheCooldown) {
    PlayerTestLevel level;
    level.AddAudio();
    level.AddFloor();
    PlayerMovement& player = level.SpawnPlayer({0, 0});
    level.Land();
    level.Frames(50);  // the cooldown counts from the start

    const float start = level.Position().x;
    level.Key("leftShift", true);
    int dashSteps = 0;
    for (int i = 0; i < 20; ++i) {
        level.Frames(1);
        if (i == 0) level.Key("leftShift", false);
        // Checked before the speed, since the step that ends the dash has already stopped the
        // character. The limit of 20 keeps a dash that never ends from hanging the test.
        if (!player.isDashing) break;
        ++dashSteps;
        EXPECT_NEAR(level.Velocity().x, 21.0f, 1e-3f) << "no input: the dash follows the facing";
    }
    EXPECT_EQ(dashSteps, 10);
    // Ten steps at 21 units/s: 10 * 0.02 * 21 = 4.2 units.
    EXPECT_NEAR(level.Position().x - start, 4.2f, 1e-3f);
    EXPECT_EQ(level.Velocity().x, 0.0f) << "the dash ends at rest";
    EXPECT_NEAR(level.Velocity().y, 0.0f, 1e-3f);
    EXPECT_EQ(level.SoundRequests("characterDash"), 10) << "a dash sound every step";

    // During the cooldown the press is ignored.
    level.Frames(10);
    level.Tap("leftCtrl");
    EXPECT_FALSE(player.isDashing);
    EXPECT_NEAR(level.Velocity().x, 0.0f, 1e-3f);

    // Once it is over, facing left, the dash goes left.
    level.Key("a", true);
    level.Frames(1);
    level.Key("a", false);
    // A long wait lets the cooldown run out and the short run stop. The facing must outlast the
    // key, because the dash below gets no direction from input.
    level.Frames(45);
    ASSERT_TRUE(FacingLeft(level));
    level.Tap("leftShift");
    EXPECT_TRUE(player.isDashing);
    EXPECT_NEAR(level.Velocity().x, -21.0f, 1e-3f);
}

// A dash reaches the trail of its own world's player, not the newest player's of any world.
TEST(PlayerDash, EachWorldKeepsItsOwnTrail) {
    PlayerTestLevel a;
    a.SpawnPlayer({0, 0});
    PlayerTestLevel b;
    b.SpawnPlayer({0, 0});
    // Looked up only after both players exist. A single trail shared by all worlds would by now
    // belong to b, and the check on a would fail.
    const game::Shadows* trailA = game::Shadows::Instance(a.world);
    const game::Shadows* trailB = game::Shadows::Instance(b.world);
    ASSERT_NE(trailA, nullptr);
    ASSERT_NE(trailB, nullptr);
    EXPECT_EQ(trailA->gameObject(), a.playerObject);
    EXPECT_EQ(trailB->gameObject(), b.playerObject);
}

TEST(PlayerDash, LeavesAfterImagesThatAreReused) {
    PlayerTestLevel level;
    level.AddFloor();
    level.SpawnPlayer({0, 0});
    level.Land();
    level.Frames(50);
    game::Shadows* trail = game::Shadows::Instance(level.world);
    ASSERT_NE(trail, nullptr);
    ASSERT_EQ(trail->gameObject(), level.playerObject);

    level.Tap("leftShift");
    level.Frames(10);
    const std::size_t made = trail->pool.size();
    // The count is pinned at five objects for one dash; the later comparison needs it as its
    // baseline.
    EXPECT_EQ(made, 5u) << "30 after-images a second for 0.2 s";
    for (const auto& shadow : trail->pool) {
        ASSERT_TRUE(shadow);
        EXPECT_TRUE(shadow->GetComponent<engine::SpriteRenderer>()->flatColor);
    }

    // These 40 steps, 0.8 s, serve twice: the images fade out, and the dash cooldown passes so
    // that the second dash can start.
    level.Frames(40);  // each fades out and finishes itself
    for (const auto& shadow : trail->pool) EXPECT_FALSE(shadow->activeSelf());
    level.Tap("leftShift");
    level.Frames(10);
    // An unchanged size proves the reuse, as a second dash that made new objects would have
    // enlarged the pool.
    EXPECT_EQ(trail->pool.size(), made) << "finished after-images come back from the pool";
    EXPECT_TRUE(level.Errors().empty());
}

TEST(PlayerSlippery, KeepsTheDirectionAndReversesOnTheOtherKey) {
    PlayerTestLevel level;
    level.AddFloor("SlipperyGround");
    level.SpawnPlayer({0, 0});
    level.Land();
    level.Tap("d");
    level.Frames(30);
    // The key was up for these 30 frames, so the speed comes from the kept direction. The same
    // holds after "a" below, which is released 20 frames before the check.
    EXPECT_NEAR(level.Velocity().x, RUN_SPEED, 0.01f) << "let go: it keeps running";
    level.Key("a", true);
    level.Frames(15);
    level.Key("a", false);
    level.Frames(20);
    EXPECT_NEAR(level.Velocity().x, -RUN_SPEED, 0.01f);
}

TEST(PlayerSlippery, AJumpOffItFreezesTheDirectionUntilOrdinaryGround) {
    PlayerTestLevel level;
    level.AddBlock("Ground", {-14.25f, -0.5f}, {31.5f, 1});                // x up to 1.5
    level.AddBlock("Ice", {15.75f, -0.5f}, {28.5f, 1}, "SlipperyGround");  // x from 1.5
    // The start at x = 6 is chosen for the landing: a jump lasts about 2 * 14 / 39.24 = 0.71 s and
    // covers about 5 units at speed 7. With the short run before it, the character comes down left
    // of the seam at 1.5.
    level.SpawnPlayer({6, 0});
    level.Land();
    level.Tap("a");
    level.Frames(5);
    level.Tap("space");
    // Held from here to the end: the same key must be ignored in the air and obeyed once ordinary
    // ground is reached.
    level.Key("d", true);
    level.Frames(5);
    ASSERT_FALSE(level.player->IsGrounded());
    EXPECT_NEAR(level.Velocity().x, -RUN_SPEED, 0.01f) << "in the air the other key does nothing";
    for (int i = 0; i < 60 && !level.player->IsGrounded(); ++i) level.Frames(1);
    ASSERT_LT(level.Position().x, 1.0f) << "landed on the ordinary ground";
    level.Frames(15);
    EXPECT_NEAR(level.Velocity().x, RUN_SPEED, 0.05f) << "ordinary ground follows the key again";
}

TEST(PlayerFlip, JumpsTurnGravityAroundAndBack) {
    PlayerTestLevel level;
    level.AddAudio();
    level.AddFloor();
    level.AddBlock("Ceiling", {0, 5.5f}, {60, 1});  // its underside at y = 5
    PlayerMovement& player = level.SpawnPlayer({0, 0});
    auto* body = level.playerObject->GetComponent<engine::Rigidbody2D>();
    level.Land();
    auto* flipLevel = level.world.CreateGameObject("Level")->AddComponent<game::LevelManagerNew>();
    flipLevel->isFliping = true;
    level.HandContext().levelDescriptor = flipLevel;
    // Set above one on purpose, so that the check after the flip can see it cut down to 1.
    player.maxAirJumpCnt = 3;

    // The flip only reverses gravity. One step of it adds 0.7848 upward, below the margin of 1
    // that JumpTakes asks for.
    ASSERT_TRUE(JumpTakes(level) == false) << "a flip does not push";
    EXPECT_FLOAT_EQ(body->gravityScale, -4.0f);
    EXPECT_TRUE(player.isFlip);
    EXPECT_EQ(player.maxAirJumpCnt, 1);
    level.Frames(4);
    // Up must turn to down while right stays right. A half turn in the picture plane would reverse
    // both and mirror the facing.
    const glm::quat turned = level.playerObject->transform()->rotation();
    EXPECT_NEAR((turned * glm::vec3(0, 1, 0)).y, -1.0f, 1e-4f) << "drawn upside down, and it stays so";
    EXPECT_NEAR((turned * glm::vec3(1, 0, 0)).x, 1.0f, 1e-4f) << "not mirrored";

    // Rising toward the ceiling at 0.5 units/s or more: nothing flips, nothing is spent.
    ASSERT_GT(level.Velocity().y, 0.5f);
    const int airJumps = player.airJumpCnt;
    const int jumpSounds = level.SoundRequests("characterJump");
    // The result is not used; what matters is that gravity, the jump count and the sound come out
    // as checked below.
    JumpTakes(level);
    EXPECT_FLOAT_EQ(body->gravityScale, -4.0f);
    EXPECT_EQ(player.airJumpCnt, airJumps);
    EXPECT_EQ(level.SoundRequests("characterJump"), jumpSounds + 1) << "the sound plays anyway";

    level.Frames(40);
    EXPECT_GT(level.Position().y, 4.0f) << "on the ceiling";
    EXPECT_FALSE(player.IsGrounded()) << "the ground probe only looks down";
    // Since the ceiling does not count as ground, this press is an air jump, and the one air jump
    // must still be left for it.
    JumpTakes(level);
    EXPECT_FLOAT_EQ(body->gravityScale, 4.0f) << "the air jump flips back";
    EXPECT_FALSE(player.isFlip);
    level.Frames(40);
    EXPECT_TRUE(player.IsGrounded());
    const glm::vec3 upright = level.playerObject->transform()->rotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(upright.y, 1.0f, 1e-4f);
}

TEST(PlayerAnimation, StatesFireTheirTriggersAndDieAndSitHold) {
    PlayerTestLevel level;
    level.AddFloor();
    PlayerMovement& player = level.SpawnPlayer({0, 0});
    auto* sprite = level.playerObject->GetComponent<engine::SpriteRenderer>();
    level.Land();
    EXPECT_EQ(AnimatorState(level), "Idle");
    level.Key("d", true);
    level.Frames(2);
    EXPECT_EQ(player.CurrentCharacterAction(), CharacterActionState::run);
    EXPECT_EQ(AnimatorState(level), "Run");
    EXPECT_TRUE(
        level.playerObject->FindChild("DustEffect")->GetComponent<engine::ParticleSystem>()->isPlaying());
    // "d" is still held, so the jump has to win over running in the choice of the state.
    level.Tap("space");
    EXPECT_EQ(AnimatorState(level), "Jump");
    level.Key("d", false);
    level.Land();

    player.SetCurrentCharacterAction(CharacterActionState::sit);
    level.Frames(2);
    EXPECT_TRUE(sprite->flipX) << "sitting faces left";
    EXPECT_EQ(AnimatorState(level), "Sit");
    // The key stays down to the end of the test. Sitting must resist it, and the last check
    // depends on it.
    level.Key("d", true);
    level.Frames(5);
    EXPECT_EQ(player.CurrentCharacterAction(), CharacterActionState::sit) << "sit holds while running";

    player.SetCurrentCharacterAction(CharacterActionState::die);
    level.Frames(5);
    EXPECT_EQ(sprite->color.a, 0.0f);
    EXPECT_EQ(AnimatorState(level), "Sit") << "die fires no trigger";
    EXPECT_EQ(player.CurrentCharacterAction(), CharacterActionState::die);

    // Dying has made the sprite fully transparent, so the test restores the colour before it
    // releases the hold.
    sprite->color = engine::Color::White();
    // Idle acts as the release from die and sit. With "d" still held, the next frames pick run by
    // themselves, which is why "Run" and not "Idle" is expected.
    player.SetCurrentCharacterAction(CharacterActionState::idle);
    level.Frames(2);
    EXPECT_EQ(AnimatorState(level), "Run") << "after idle the frame's own choice takes over";
}

TEST(PlayerGroundDistance, TheDeathPlaneSitsOnTheGroundBelow) {
    struct Case {
        const char* what;
        bool floor;
        float height;  // of the feet
        float planeY;
    };
    // The plane's height is relative to the player: from feet height 6 the ray travels 6 + 0.01 +
    // 0.01 = 6.02 down to the floor. When nothing is hit, the full ten units are used.
    const std::vector<Case> cases = {
        // The ray starts 0.01 above the feet, which the template puts 0.01 above `height`.
        {"standing", true, 0, -0.02f},
        {"high above the floor", true, 6, -6.02f},
        {"no ground within ten units", false, 6, -10.0f},
    };
    for (const Case& c : cases) {
        PlayerTestLevel level;
        if (c.floor) level.AddFloor();
        level.SpawnPlayer({0, c.height});
        // Held in place, its gravity still pointing down.
        level.playerObject->GetComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Static);
        level.Frames(2);
        const float y = level.playerObject->FindChild("DieEffectPlane")->transform()->localPosition().y;
        EXPECT_NEAR(y, c.planeY, 1e-3f) << c.what;
    }
}

TEST(PlayerMovementApi, CheatRoundTripsAndCharacterValuesAreCopied) {
    // A bare component without a level is enough here, as only its own fields are read and
    // written.
    PlayerMovement movement;
    const int jumps = movement.maxAirJumpCnt;
    const float cooldown = movement.dashCooldownDuration;
    const float speed = movement.dashSpeed;
    movement.JumpCheat(true);
    EXPECT_EQ(movement.maxAirJumpCnt, jumps + 99999);
    EXPECT_GT(movement.dashSpeed, speed);
    movement.JumpCheat(false);
    EXPECT_EQ(movement.maxAirJumpCnt, jumps);
    // Compared with a tolerance, because adding and then removing an amount in floating point need
    // not restore the exact value.
    EXPECT_NEAR(movement.dashCooldownDuration, cooldown, 1e-4f);
    EXPECT_NEAR(movement.dashSpeed, speed, 1e-4f);

    // SetData accepts this local type, so it must be generic and find the values by field name.
    // Renaming a field it reads on either side breaks the match.
    struct Character {
        engine::Sprite charSprite;
        engine::AnimatorControllerRef animatorController;
        float moveSpeed = 9, jumpForce = 15, extraJumpForce = 11;
        int maxAirJumpCnt = 2;
        float dashSpeed = 25, dashDuration = 0.25f, dashCooldownDuration = 0.5f;
        bool canWallGrab = true;
        float grabCheckRadius = 0.3f;
        glm::vec2 grabRightOffset{0.6f, 0}, grabLeftOffset{-0.6f, 0};
        float wallSlideSpeed = 1.5f;
        glm::vec2 wallJumpForce{12, 16};
    } character;
    // Character has no such field, so the copy must leave this value alone.
    movement.runAcceleration = 3.5f;
    movement.SetData(character);
    EXPECT_EQ(movement.moveSpeed, 9);
    EXPECT_EQ(movement.maxAirJumpCnt, 2);
    EXPECT_EQ(movement.dashCooldownDuration, 0.5f);
    EXPECT_TRUE(movement.canWallGrab);
    EXPECT_EQ(movement.grabLeftOffset, glm::vec2(-0.6f, 0));
    EXPECT_EQ(movement.wallJumpForce, glm::vec2(12, 16));
    EXPECT_EQ(movement.runAcceleration, 3.5f) << "the template's run tuning is kept";
}

TEST(PlayerMovementApi, WithoutControlJumpsAreDroppedButTheDashAndInputStillWork) {
    PlayerTestLevel level;
    level.AddFloor();
    PlayerMovement& player = level.SpawnPlayer({0, 0});
    level.Land();
    // The dash cooldown counts from the start, so without this second the dash below would be
    // refused for the wrong reason.
    level.Frames(50);
    player.SetCanMove(false);
    EXPECT_FALSE(JumpTakes(level));
    level.Key("a", true);
    level.Frames(1);
    EXPECT_EQ(player.dirX, -1.0f);
    level.Key("a", false);
    level.Tap("leftShift");
    EXPECT_TRUE(player.isDashing);

    player.SetCanMove(true);
    // Twenty steps are twice the length of a dash, so it has ended before the vertical speed is
    // set.
    level.Frames(20);
    player.AddJumpForce(8);
    // Read without a frame in between, so no gravity has been taken off: the call sets the speed
    // at once.
    EXPECT_FLOAT_EQ(level.Velocity().y, 8.0f);
    EXPECT_TRUE(
        level.playerObject->FindChild("JumpEffect")->GetComponent<engine::ParticleSystem>()->isPlaying());
}

}  // namespace

namespace {

// Records what the player reports; its step moves on by a half for each learned move.
class FakeTutorial : public game::PlayerTutorial {
public:
    float step = 1;
    bool showing = true;
    std::vector<int> acquired;
    std::vector<float> slowStarts;  // the game clock at each slowed double-jump step
    int resets = 0;
    std::vector<float> firstSteps;        // the game clock at each start of the first step
    // Must be set before the tutorial is handed to the level, since two of the reports read the
    // time through it.
    const engine::Time* clock = nullptr;  // the clock of the level it is handed to

    float CurrentStep() const override { return step; }
    bool isShowing() const override { return showing; }
    void TutorialAdquired(int index) override {
        acquired.push_back(index);
        // The half step leaves the step the player was on: after the first jump it is 1.5, and the
        // test sets the next whole step itself.
        step += 0.5f;
    }
    void SlowStartDoubleJump() override { slowStarts.push_back(static_cast<float>(clock->time())); }
    void ResetTutorial() override { ++resets; }
    void StartFirstStep() override { firstSteps.push_back(static_cast<float>(clock->time())); }
};

TEST(PlayerTutorial, MovesAreReportedAtTheirSteps) {
    PlayerTestLevel level;
    level.AddFloor();
    level.SpawnPlayer({0, 0});
    level.Land();
    level.Frames(50);
    FakeTutorial tutorial;
    tutorial.clock = &level.world.time();
    level.HandContext().tutorialInstance = &tutorial;

    const float jumpedAt = static_cast<float>(level.world.time().time());
    ASSERT_TRUE(JumpTakes(level));
    EXPECT_EQ(tutorial.acquired, std::vector<int>{1});
    level.Frames(10);
    // The start is delayed by about 0.15 s, seven or eight steps, so the 12 steps run since the
    // press are enough to see it.
    ASSERT_EQ(tutorial.slowStarts.size(), 1u) << "the double-jump step starts soon after";
    EXPECT_NEAR(tutorial.slowStarts[0] - jumpedAt, 0.15f, 0.03f);

    tutorial.step = 2;
    // Still in the air from the first jump, so this is the air jump that step 2 waits for.
    ASSERT_TRUE(JumpTakes(level));
    EXPECT_EQ(tutorial.acquired, (std::vector<int>{1, 2}));
    level.Land();

    tutorial.step = 3;
    tutorial.showing = false;  // the dash report does not look
    level.Tap("leftShift");
    EXPECT_EQ(tutorial.acquired, (std::vector<int>{1, 2, 3}));

    tutorial.step = 1;
    level.Frames(10);
    // The step is back at 1, where a jump was reported before; only the hidden state can now keep
    // the list at three.
    ASSERT_TRUE(JumpTakes(level));
    EXPECT_EQ(tutorial.acquired.size(), 3u) << "a hidden tutorial hears no jumps";
    level.Frames(10);
    EXPECT_EQ(tutorial.slowStarts.size(), 1u);
}

TEST(PlayerTutorial, ARespawnStartsTheShowingTutorialOverASecondLater) {
    for (const bool showing : {true, false}) {
        PlayerTestLevel level;
        level.AddFloor();
        level.SpawnPlayer({0, 0});
        level.Frames(1);
        FakeTutorial tutorial;
        tutorial.clock = &level.world.time();
        tutorial.showing = showing;
        level.HandContext().tutorialInstance = &tutorial;

        const float respawnedAt = static_cast<float>(level.world.time().time());
        level.playerObject->GetComponent<game::PlayerLife>()->Respawn();
        // Sixty steps are 1.2 s, enough for the start due after one second, and for a hidden
        // tutorial enough to show that nothing comes.
        level.Frames(60);
        if (!showing) {
            EXPECT_EQ(tutorial.resets, 0) << "a hidden tutorial is left alone";
            EXPECT_TRUE(tutorial.firstSteps.empty());
            continue;
        }
        EXPECT_EQ(tutorial.resets, 1);
        ASSERT_EQ(tutorial.firstSteps.size(), 1u);
        EXPECT_NEAR(tutorial.firstSteps[0] - respawnedAt, 1.0f, 0.03f);
    }
}

}  // namespace
