/*
 * Drives the enemy's contact and patrol components inside a PlayerTestLevel and checks what
 * becomes of the player and the enemy. Contact tests either pass a hand-made contact to
 * OnCollisionEnter2D or let physics bring the bodies together; where the enemy's pivot lies from
 * the player's then decides who dies. Patrol tests put an enemy between two markers, step frames
 * and judge the recorded positions, scales and animator flags. A test that needs the player spawns
 * it and calls HandContext before the first contact. Frame counts rest on steps of 0.02 s, so 50
 * frames make a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Camera/CameraShaker.h"
#include "game/Enemy/EnemyDamage.h"
#include "game/Enemy/EnemyMovement.h"
#include "game/Player/PlayerLife.h"
#include "tests/support/PlayerTestLevel.h"

using game::EnemyDamage;
using testing_support::PlayerTestLevel;

namespace {

// diePulse is the upward speed a stomping player leaves with; the default of 0 just stops the
// fall. It is set here, before a contact can use it.
EnemyDamage* AddEnemy(PlayerTestLevel& level, float x, float diePulse = 0) {
    EnemyDamage* damage = level.AddEnemy(x);
    damage->diePulse = diePulse;
    return damage;
}

// The camera component goes on first, on the same object as the shaker.
game::CameraShaker* AddShaker(PlayerTestLevel& level) {
    engine::GameObject* camera = level.world.CreateGameObject("Camera");
    camera->AddComponent<engine::Camera>();
    return camera->AddComponent<game::CameraShaker>();
}

// The patrolling enemy's template between two edge markers, on the floor.
game::EnemyMovement* AddPatrol(PlayerTestLevel& level, float x, float left, float right,
                               game::MovementDirection initMoveDir = game::MovementDirection::left) {
    // The markers hang at y = 7 while the enemy walks at 0.44, so a patrol that measured anything
    // but the distance in x would never arrive.
    auto marker = [&](const char* name, float at) {
        engine::GameObject* edge = level.world.CreateGameObject(name);
        edge->transform()->SetPosition({at, 7.0f, 0.0f});
        return edge->transform();
    };
    engine::Transform* leftEdge = marker("Left", left);
    engine::Transform* rightEdge = marker("Right", right);
    const engine::PrefabHandle prefab = level.world.resources().Load("Prefabs/Objects/Enemy");
    engine::GameObject* enemy = engine::Instantiate(level.world, *prefab, nullptr, glm::vec3(x, 0.44f, 0.0f));
    auto* patrol = enemy->GetComponent<game::EnemyMovement>();
    // Edges and direction are filled in before any frame runs, so the first step already walks by
    // them.
    patrol->leftEdge = leftEdge;
    patrol->rightEdge = rightEdge;
    patrol->initMoveDir = initMoveDir;
    return patrol;
}

// Call only after SpawnPlayer, since the player object and its life component are used unchecked.
bool Dying(const PlayerTestLevel& level) {
    return level.playerObject->GetComponent<game::PlayerLife>()->IsDying();
}

}  // namespace

// The player's pivot sits at the origin and the enemy's at `offset`: a stomp needs the enemy
// below the player by more than the cone's limit, whatever the bodies' sizes.
TEST(EnemyStomp, TheConeIsStrictlyWiderThanADotOfAQuarterAndPivotsAreCompared) {
    struct Case {
        // Enemy pivot minus player pivot, so a negative y puts the enemy below.
        glm::vec2 offset;
        bool stomp;
        const char* why;
    };
    // sqrt(15) across for one down makes the dot product exactly 0.25 in float arithmetic.
    const Case cases[] = {
        {{3.87298346f, -1.0f}, false, "exactly at the limit"},
        {{3.87f, -1.0f}, true, "a hair inside the limit"},
        {{-3.87298346f, -1.0f}, false, "the limit on the other side"},
        {{0.0f, -0.2f}, true, "straight below"},
        {{0.6f, 0.0f}, false, "level with the player"},
        {{0.0f, 0.5f}, false, "above the player"},
        {{0.0f, 0.0f}, false, "the pivots coincide"},
    };
    PlayerTestLevel level;
    level.SpawnPlayer({0, 0});
    level.HandContext();
    auto* life = level.playerObject->GetComponent<game::PlayerLife>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One player serves every case, so its death flag and position are put back first;
        // otherwise the kill in the first case would carry over into the next.
        life->SetIsDying(false);
        level.playerObject->transform()->SetPosition({0.0f, 0.0f, 0.0f});
        // Each case gets a new enemy, because a stomp switches the collider off for good. It is
        // made at x = 0 and then moved to the exact offset.
        EnemyDamage* enemy = AddEnemy(level, 0, 9);
        enemy->transform()->SetPosition({c.offset, 0.0f});
        // The direction to the enemy is measured against straight down. For (3.87, -1) the length
        // is about 3.9971, giving 1 / 3.9971 = 0.2502, just over the limit. Level with the player
        // gives 0, above gives -1, and coinciding pivots have no direction at all.
        EXPECT_EQ(EnemyDamage::DotTest(*level.playerObject->transform(), *enemy->transform(), {0, -1}),
                  c.stomp);

        // The contact is passed in by hand and no frame runs, so neither gravity nor the solver
        // can shift the pivots off their exact offsets.
        engine::Collision2D contact;
        contact.gameObject = level.playerObject;
        contact.transform = level.playerObject->transform();
        enemy->OnCollisionEnter2D(contact);
        // Exactly one side loses: either the player is dying and the enemy still collides, or the
        // enemy's collider is off and the player lives.
        EXPECT_EQ(life->IsDying(), !c.stomp);
        EXPECT_EQ(enemy->enemyCollider->enabled(), !c.stomp);
        if (c.stomp) {
            EXPECT_FLOAT_EQ(level.Velocity().y, 9.0f) << "bounced at diePulse";
        }
    }
}

TEST(EnemyContact, WalkingIntoAnEnemyKillsThePlayerAndLeavesTheEnemy) {
    PlayerTestLevel level;
    level.AddFloor();
    level.SpawnPlayer({0, 0});
    level.HandContext();
    level.Land();
    EnemyDamage* enemy = AddEnemy(level, 2);
    // With both on the floor the player meets the enemy from the side, outside the stomp cone. The
    // key is held for 40 frames, 0.8 s, to cross the gap of two units.
    level.Key("d", true);
    level.Frames(40);
    EXPECT_TRUE(Dying(level));
    EXPECT_TRUE(enemy->enemyCollider->enabled());
    EXPECT_FALSE(enemy->gameObject()->IsDestroyed());
}

TEST(EnemyContact, OnlyThePlayerCounts) {
    PlayerTestLevel level;
    level.AddFloor();
    EnemyDamage* enemy = AddEnemy(level, 0);
    // The crate drops from straight above, the position that would count as a stomp if it were the
    // player.
    engine::GameObject* crate = level.world.CreateGameObject("Crate");
    crate->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    // The stronger gravity brings the crate down from y = 3 within the 40 frames.
    crate->AddComponent<engine::Rigidbody2D>()->gravityScale = 4;
    crate->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
    level.Frames(40);
    EXPECT_TRUE(enemy->enemyCollider->enabled());
    EXPECT_LT(crate->transform()->position().y, 1.5f) << "the crate came to rest on the enemy";
}

TEST(EnemyStomp, FallingOnAnEnemyKillsItAndBouncesThePlayer) {
    struct Case {
        float diePulse;
        const char* why;
    };
    for (const Case c : {Case{12, "bounces up at diePulse"}, Case{0, "vertical motion stops"}}) {
        SCOPED_TRACE(c.why);
        PlayerTestLevel level;
        level.AddFloor();
        level.AddAudio();
        game::CameraShaker* shaker = AddShaker(level);
        // The enemy stands 0.2 to the side of the fall, which is still a stomp: at that offset any
        // height difference over about 0.052 lies inside the cone.
        EnemyDamage* enemy = AddEnemy(level, 0.2f, c.diePulse);
        // The Ref turns false once the object is destroyed, so it can be tested after the raw
        // enemy pointer must no longer be used.
        engine::Ref<engine::GameObject> body = enemy->gameObject();
        level.SpawnPlayer({0, 3});
        level.HandContext();
        // Starting at -1 keeps an unsampled speed from passing, since it is more than 0.8 away
        // from either expected value.
        float vy = -1;
        // The loop ends on the frame in which the collider goes off, so vy holds the speed right
        // after the bounce.
        for (int i = 0; i < 60 && enemy->enemyCollider->enabled(); ++i) {
            level.Frames(1);
            vy = level.Velocity().y;
        }
        ASSERT_FALSE(enemy->enemyCollider->enabled()) << "the corpse neither blocks nor kills";
        EXPECT_FALSE(Dying(level));
        EXPECT_NEAR(vy, c.diePulse, 0.8f) << "one step of gravity after the bounce";
        EXPECT_EQ(shaker->vCam->noise.amplitudeGain, 5.0f);
        EXPECT_EQ(level.SoundRequests("enemyHit"), 1);

        // 60 frames make 1.2 s, just short of the 1.25 s delay; five more make 1.3 s, just past
        // it.
        level.Frames(60);
        EXPECT_TRUE(body) << "still there a little after its death";
        level.Frames(5);
        EXPECT_FALSE(body) << "gone 1.25 s after its death";
    }
}

// Where the patrol is each frame: its x, which way its art faces and whether it walks.
struct PatrolTrace {
    // The three lists grow together, one entry for each Record, so an index is a frame number in
    // all of them.
    std::vector<float> x;
    std::vector<float> scaleX;
    std::vector<bool> moving;

    void Record(const game::EnemyMovement& patrol) {
        x.push_back(patrol.transform()->position().x);
        scaleX.push_back(patrol.transform()->localScale().x);
        moving.push_back(patrol.animator->GetBool("Moving"));
    }
    // Frames in a row, from `from`, in which the patrol stood still.
    int StillFrom(std::size_t from) const {
        // Counts steps without movement, not samples: for x of 0, -2, -2, -2, -1.96 and from = 1
        // the result is 2. The comparison is exact, so the slightest drift ends the count, as does
        // the end of the trace.
        int count = 0;
        for (std::size_t i = from + 1; i < x.size() && x[i] == x[i - 1]; ++i) ++count;
        return count;
    }
};

TEST(EnemyPatrol, WalksToEachMarkerWaitsThereAndTurnsFacingTheWayItWalks) {
    PlayerTestLevel level;
    level.AddFloor();
    game::EnemyMovement* patrol = AddPatrol(level, 0, -2, 2);
    PatrolTrace trace;
    for (int frame = 0; frame < 300; ++frame) {  // six seconds
        level.Frames(1);
        trace.Record(*patrol);
    }

    // min_element and max_element return the first of equal values, so these are the frames of
    // arrival and not later frames of the wait.
    const auto leftmost = std::min_element(trace.x.begin(), trace.x.end());
    const auto rightmost = std::max_element(trace.x.begin(), trace.x.end());
    EXPECT_NEAR(*leftmost, -2.0f, 0.05f) << "one step past the left marker at most";
    EXPECT_NEAR(*rightmost, 2.0f, 0.05f);
    const std::size_t turnLeft = static_cast<std::size_t>(leftmost - trace.x.begin());
    EXPECT_NEAR(turnLeft, 50, 2) << "two units at 2 u/s";
    // idleDuration of one second: 50 frames of 0.02 s, and one more since it must be exceeded.
    EXPECT_NEAR(trace.StillFrom(turnLeft), 51, 1);
    // Ten frames after arrival lie inside the wait of about 51, ten before are still the walk
    // left, and 70 after are about 19 frames into the walk right.
    EXPECT_FALSE(trace.moving[turnLeft + 10]);
    EXPECT_TRUE(trace.moving[turnLeft - 10]);
    EXPECT_TRUE(trace.moving[turnLeft + 70]);
    // The art faces left (defaultSpriteFacing -1), so walking left keeps the scale and walking
    // right mirrors it.
    EXPECT_EQ(trace.scaleX[turnLeft - 10], 1.0f);
    EXPECT_EQ(trace.scaleX[turnLeft + 10], 1.0f) << "still facing the marker while it waits";
    EXPECT_EQ(trace.scaleX[turnLeft + 70], -1.0f);
    const std::size_t turnRight = static_cast<std::size_t>(rightmost - trace.x.begin());
    // Four units at 2 u/s take 100 frames. Arrival on the right therefore falls near frame 201 and
    // its wait ends near 252, inside the 300 recorded.
    EXPECT_NEAR(turnRight - turnLeft, 51 + 100, 3) << "the wait, then four units";
    EXPECT_NEAR(trace.StillFrom(turnRight), 51, 1);
}

TEST(EnemyPatrol, StartsLeftwardUnlessToldRightAndFirstWaitsWhenBeyondItsEdge) {
    using game::MovementDirection;
    struct Case {
        MovementDirection initMoveDir;
        float x;
        float firstStep;  // sign of the first move; 0 while it waits
        const char* why;
    };
    const Case cases[] = {
        {MovementDirection::left, 0, -1, "left"},
        {MovementDirection::right, 0, 1, "right"},
        {MovementDirection::up, 0, -1, "up starts leftward"},
        {MovementDirection::down, 0, -1, "down starts leftward"},
        {MovementDirection::none, 0, -1, "none starts leftward"},
        {static_cast<MovementDirection>(9), 0, -1, "a value outside the enumeration"},
        {MovementDirection::left, -3, 0, "beyond the left edge: waits, then turns right"},
    };
    // The patrols never touch each other: one level holds them all.
    PlayerTestLevel level;
    std::vector<game::EnemyMovement*> patrols;
    for (const Case& c : cases) patrols.push_back(AddPatrol(level, c.x, -2, 2, c.initMoveDir));
    std::vector<PatrolTrace> traces(patrols.size());
    for (int frame = 0; frame < 60; ++frame) {
        level.Frames(1);
        // All traces are recorded after the same frame, so an index means the same moment for
        // every patrol.
        for (std::size_t i = 0; i < patrols.size(); ++i) traces[i].Record(*patrols[i]);
    }
    for (std::size_t i = 0; i < patrols.size(); ++i) {
        const Case& c = cases[i];
        const PatrolTrace& trace = traces[i];
        SCOPED_TRACE(c.why);
        // The first sample is taken after a frame has run, so this is the movement of the second
        // frame.
        const float firstStep = trace.x[1] - trace.x[0];
        // The difference of the two comparisons is the sign: 1 for right, -1 for left, 0 for
        // standing still.
        EXPECT_EQ((firstStep > 0) - (firstStep < 0), c.firstStep);
        if (c.firstStep == 0) {
            // One less than the wait counted from an arrival, because the first recorded frame is
            // already part of this wait. The 60 frames outlast it, so the last x must lie right of
            // the start.
            EXPECT_NEAR(trace.StillFrom(0), 50, 1);
            EXPECT_GT(trace.x.back(), c.x);
        }
    }
}

TEST(EnemyPatrol, ARangedEnemysHolderIsMirroredOppositeAndDisablingStopsTheWalk) {
    PlayerTestLevel level;
    game::EnemyMovement* patrol = AddPatrol(level, 0, -2, 2, game::MovementDirection::right);
    // The holder is a child of the patrol, as its own bullets would need, but its local scale is
    // set separately.
    engine::GameObject* holder = level.world.CreateGameObject("Bullets", patrol->transform());
    patrol->isRangedEnemy = true;
    patrol->bulletsHolder = holder->transform();
    level.Frames(3);
    EXPECT_EQ(patrol->transform()->localScale(), glm::vec3(-1, 1, 1));
    // All three components are the negative of the patrol's scale, not just x: (-1, 1, 1) gives
    // (1, -1, -1).
    EXPECT_EQ(holder->transform()->localScale(), glm::vec3(1, -1, -1));
    // Without this the check after disabling could pass on a flag that had never been set.
    ASSERT_TRUE(patrol->animator->GetBool("Moving"));
    patrol->SetEnabled(false);
    // No frame runs in between, so disabling itself has to clear the flag.
    EXPECT_FALSE(patrol->animator->GetBool("Moving"));
    const float x = patrol->transform()->position().x;
    level.Frames(10);
    EXPECT_EQ(patrol->transform()->position().x, x);
}
