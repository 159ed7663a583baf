/*
 * Plays ranged enemies and their projectiles from the shipped templates, and from one inline
 * template with pieces missing, against a target box or a spawned player. Shooter holds the common
 * setup: its target waits at x = -30, out of sight, until MoveTarget brings it in, and ShotFrames
 * runs the level and notes the frames with a shot. The projectile tests place a projectile without
 * an enemy and start it with ActivateProjectile. A frame is 0.02 s, which turns the cooldowns and
 * life times below into frame counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Enemy/EnemyDamage.h"
#include "game/Enemy/EnemyMovement.h"
#include "game/Enemy/EnemyProjectile.h"
#include "game/Enemy/RangedEnemy.h"
#include "game/Player/PlayerLife.h"
#include "tests/support/PlayerTestLevel.h"

using game::EnemyProjectile;
using game::MovementDirection;
using game::RangedEnemy;
using testing_support::PlayerTestLevel;

namespace {

// A shipped ranged enemy template at `at` (the ground one stands on the floor at the origin's
// height and faces left) with a target the enemy sees as the player: a box on the Player layer
// that projectiles burst on and nothing kills.
struct Shooter {
    explicit Shooter(const char* templatePath = "Prefabs/Objects/RangedEnemy", glm::vec2 at = {0, 0.44f}) {
        level.AddFloor();
        level.AddAudio();
        root = level.Place(templatePath, at);
        // The component sits on the child named Enemy, not on the template's root, so a test can
        // turn the root and mirror the child separately.
        enemy = root->transform()->Find("Enemy")->gameObject()->GetComponent<RangedEnemy>();
        target = level.AddBlock("Target", {-30, 0.5f}, {0.6f, 1.0f}, "Player");
    }

    void MoveTarget(glm::vec2 center) { target->transform()->SetPosition({center, 0.0f}); }
    EnemyProjectile* Bullet(int index) const {
        return enemy->bullets[static_cast<std::size_t>(index)]->GetComponent<EnemyProjectile>();
    }
    // The frames (counted from 1) in which the enemy shot; a shot leaves its timer at 0.
    std::vector<int> ShotFrames(int frames) {
        std::vector<int> shots;
        for (int i = 1; i <= frames; ++i) {
            level.Frames(1);
            // An exact compare works because the timer grows again in the frames after the shot,
            // so the 0 marks one frame only.
            if (enemy->cooldownTimer == 0.0f) shots.push_back(i);
        }
        return shots;
    }

    // Holds the world that the pointers below refer into, so they are good no longer than it is.
    PlayerTestLevel level;
    engine::GameObject* root = nullptr;
    RangedEnemy* enemy = nullptr;
    engine::GameObject* target = nullptr;
};

}  // namespace

TEST(RangedEnemy, ShootsAtOnceWhenItFirstSeesThePlayerThenOncePerCooldownWhileItDoes) {
    Shooter s;
    s.enemy->attackCooldown = 0.5f;
    EXPECT_TRUE(s.ShotFrames(40).empty()) << "nobody in sight";

    // The timer ran on while nobody was there, so the first sighting shoots at once.
    s.MoveTarget({-4, 0.5f});
    // There is room for shots near frames 1, 26, 51 and 76; the tolerance of one frame below
    // allows for rounding in the summed time.
    const std::vector<int> shots = s.ShotFrames(80);
    ASSERT_GE(shots.size(), 3u);
    EXPECT_EQ(shots[0], 1) << "the frame the target came into sight";
    EXPECT_NEAR(shots[1] - shots[0], 25, 1) << "0.5 s apart, never while the cooldown runs";
    EXPECT_NEAR(shots[2] - shots[1], 25, 1);
    EXPECT_EQ(s.level.SoundRequests("enemyShoot"), static_cast<int>(shots.size()));

    s.MoveTarget({-30, 0.5f});
    // One frame goes unchecked after the move, then 60 frames, more than two cooldowns, must pass
    // without a shot.
    s.level.Frames(1);
    EXPECT_TRUE(s.ShotFrames(60).empty()) << "out of sight again";
}

TEST(RangedEnemy, AFreshEnemyShootsOnItsFirstFrameAndARestartedCooldownWaitsItsFullLength) {
    Shooter s;
    s.enemy->attackCooldown = 3.0f;
    s.MoveTarget({-2, 0.5f});
    // A cooldown of 3 s is 150 frames, so 200 frames hold the shot of frame 1 and one near frame
    // 151; a third would need about 300.
    const std::vector<int> shots = s.ShotFrames(200);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0], 1) << "the timer starts at infinity";
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NEAR(shots[1] - shots[0], 150, 1);
}

// What the enemy sees: a box `range` collider widths long in front of it (below it when aerial),
// centred colliderDistance x range ahead, whichever way it is turned or mirrored.
TEST(RangedEnemy, SeesOnlyInsideItsSightBoxWhicheverWayItFaces) {
    struct Case {
        const char* templatePath;
        glm::vec3 rootRotation;
        float enemyScaleX;
        glm::vec2 target;
        bool seen;
        const char* why;
    };
    const char* ground = "Prefabs/Objects/RangedEnemy";
    const char* aerial = "Prefabs/Objects/AerialRangedEnemy";
    // The ground enemy: 0.72 wide, range 11, so its box runs 7.92 ahead of its centre.
    const Case cases[] = {
        {ground, {0, 0, 0}, 1, {-1.0f, 0.5f}, true, "just ahead"},
        {ground, {0, 0, 0}, 1, {-7.8f, 0.5f}, true, "at the far end"},
        {ground, {0, 0, 0}, 1, {-8.6f, 0.5f}, false, "beyond the far end"},
        {ground, {0, 0, 0}, 1, {1.5f, 0.5f}, false, "behind it"},
        {ground, {0, 0, 0}, 1, {-3.0f, 2.0f}, false, "above its line of sight"},
        {ground, {0, 180, 0}, 1, {3.0f, 0.5f}, true, "turned round: ahead is now to the right"},
        {ground, {0, 180, 0}, 1, {-3.0f, 0.5f}, false, "turned round: the left is behind"},
        {ground, {0, 0, 0}, -1, {3.0f, 0.5f}, true, "mirrored by its scale, as a patrol does"},
        {aerial, {0, 0, 0}, 1, {0.2f, 0.5f}, true, "straight below"},
        {aerial, {0, 0, 0}, 1, {1.5f, 0.5f}, false, "beside the column below"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Compares the pointers, not the text, which works because the cases are built from the
        // variable aerial itself.
        const bool isAerial = c.templatePath == aerial;
        Shooter s(c.templatePath, isAerial ? glm::vec2(0, 6) : glm::vec2(0, 0.44f));
        s.root->transform()->SetLocalEulerAngles(c.rootRotation);
        s.enemy->transform()->SetLocalScale({c.enemyScaleX, 1, 1});
        // A running patrol would move the enemy or turn it through its scale, and so spoil the
        // pose set above.
        if (auto* patrol = s.enemy->GetComponent<game::EnemyMovement>()) patrol->SetEnabled(false);
        s.MoveTarget(c.target);
        s.level.Frames(1);
        EXPECT_EQ(s.enemy->PlayerInSight(), c.seen);
    }
}

TEST(RangedEnemy, ThePoolHandsOutTheFirstProjectileNotInFlightAndTakesTheFirstBackWhenAllFly) {
    struct Case {
        std::vector<bool> flying;
        int expected;
    };
    // FindBullet returns an index into bullets. With {true, false, true} that is 1, the first free
    // one; with all three in flight it falls back to 0, and an empty pool gives -1, which callers
    // must not use as an index.
    const Case cases[] = {
        {{false, false, false}, 0}, {{true, false, false}, 1}, {{true, true, false}, 2},
        {{true, false, true}, 1},   {{true, true, true}, 0},   {{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.flying));
        Shooter s;
        // Meant to cut the template's pool down: the cases need it to bring three projectiles, as
        // entries added by resize would be empty.
        s.enemy->bullets.resize(c.flying.size());
        for (std::size_t i = 0; i < c.flying.size(); ++i) s.enemy->bullets[i]->SetActive(c.flying[i]);
        EXPECT_EQ(s.enemy->FindBullet(), c.expected);
    }

    Shooter s;
    s.enemy->attackCooldown = 100;
    // The timer starts at infinity, so without this the enemy would also shoot by itself on seeing
    // the target and take another projectile.
    s.enemy->cooldownTimer = 0;
    s.MoveTarget({-4, 0.5f});
    for (int i = 0; i < 3; ++i) s.enemy->RangedAttack();
    // Long enough to reach the target and short enough that the burst still plays. The projectile
    // is then hit but still active, and the pool must be able to take it back in that state.
    s.level.Frames(30);
    EnemyProjectile* first = s.Bullet(0);
    ASSERT_TRUE(first->gameObject()->activeSelf());
    ASSERT_TRUE(first->hit) << "it burst on the target";
    // No frame runs between this and the compare below, so the position must match exactly.
    const glm::vec3 second = s.Bullet(1)->transform()->position();
    s.enemy->RangedAttack();
    EXPECT_EQ(first->transform()->position(), s.enemy->bulletPoint->position()) << "back at the bullet point";
    EXPECT_FALSE(first->hit);
    EXPECT_EQ(first->lifetime, 0.0f);
    EXPECT_TRUE(first->coll->enabled());
    EXPECT_TRUE(first->animator->IsInState("Fly")) << "its explosion starts over in flight";
    EXPECT_EQ(s.Bullet(1)->transform()->position(), second) << "the others fly on";
}

// One projectile template at the origin, flying right along its own x axis, and what it meets.
TEST(EnemyProjectile, KillsThePlayerItTouchesBurstsOnAnythingAndStaysWhereItHitUntilItsBurstEnds) {
    struct Case {
        bool player;
        const char* why;
    };
    for (const Case c :
         {Case{true, "the player dies and the projectile bursts"}, Case{false, "a wall only stops it"}}) {
        SCOPED_TRACE(c.why);
        PlayerTestLevel level;
        level.AddFloor();
        level.AddAudio();
        if (c.player) {
            level.SpawnPlayer({2.5f, 0});
            level.HandContext();
        } else {
            level.AddBlock("Wall", {3, 1}, {1, 2});
        }
        engine::GameObject* object = level.Place("Prefabs/Objects/EnemyBullet", {0, 0.5f});
        auto* projectile = object->GetComponent<EnemyProjectile>();
        // Far longer than the 60 frames of the loop, so what ends the flight is a hit and not the
        // life time.
        projectile->resetTime = 5;
        projectile->ActivateProjectile();
        for (int i = 0; i < 60 && !projectile->hit; ++i) level.Frames(1);
        ASSERT_TRUE(projectile->hit);
        // Without a spawned player playerObject is null and the left side is false, which is what
        // the wall case expects.
        EXPECT_EQ(level.playerObject && level.playerObject->GetComponent<game::PlayerLife>()->IsDying(),
                  c.player);
        EXPECT_FALSE(projectile->coll->enabled());
        EXPECT_LT(object->transform()->position().x, 2.5f) << "stopped at the edge it touched";

        const glm::vec3 where = object->transform()->position();
        const float lifetime = projectile->lifetime;
        level.Frames(5);
        EXPECT_EQ(object->transform()->position(), where);
        EXPECT_EQ(projectile->lifetime, lifetime) << "its life time no longer runs";
        EXPECT_EQ(level.SoundRequests("projectileExplode"), 1);
        // With the 5 frames above this is 0.4 s after the hit, so it cannot be the life time of 5
        // s that switches the object off.
        level.Frames(15);
        EXPECT_FALSE(object->activeSelf()) << "the end of its burst returns it to the pool";
    }
}

// projectileDir picks just the axis: up and down take local y, the other named values local x,
// both without a sign. The sign comes from the rotation, so half a turn about z sends down to -y
// and half a turn about y sends left to -x.
TEST(EnemyProjectile, FliesTowardItsPositiveLocalAxisByItsRotationAloneForItsLifeTime) {
    struct Case {
        MovementDirection dir;
        glm::vec3 rotation;
        glm::vec3 holderScale;
        glm::vec2 heading;
        const char* why;
    };
    const glm::vec3 plain(1.0f);
    const Case cases[] = {
        {MovementDirection::left, {0, 0, 0}, plain, {1, 0}, "left flies along +x"},
        {MovementDirection::right, {0, 0, 0}, plain, {1, 0}, "right flies along +x too"},
        {MovementDirection::none, {0, 0, 0}, plain, {1, 0}, "none flies along +x"},
        {MovementDirection::up, {0, 0, 0}, plain, {0, 1}, "up flies along +y"},
        {MovementDirection::down, {0, 0, 0}, plain, {0, 1}, "down flies along +y too"},
        {MovementDirection::down, {0, 0, 180}, plain, {0, -1}, "turned upside down it flies down"},
        {MovementDirection::left, {0, 180, 0}, plain, {-1, 0}, "a mirror turn sends it left"},
        {MovementDirection::left, {0, 0, 0}, {-1, -1, -1}, {1, 0}, "a mirrored holder does not turn it"},
        {static_cast<MovementDirection>(7), {0, 0, 0}, plain, {0, 0}, "outside the enumeration it stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PlayerTestLevel level;
        engine::GameObject* holder = level.world.CreateGameObject("Holder");
        holder->transform()->SetPosition({0, 5, 0});
        holder->transform()->SetLocalScale(c.holderScale);
        const engine::PrefabHandle prefab = level.world.resources().Load("Prefabs/Objects/EnemyBullet");
        engine::GameObject* object = engine::Instantiate(level.world, *prefab, holder->transform());
        object->transform()->SetLocalEulerAngles(c.rotation);
        auto* projectile = object->GetComponent<EnemyProjectile>();
        projectile->projectileDir = c.dir;
        // At 5 units a second, 10 frames of 0.02 s cover 1 unit, so the distance moved can be
        // compared with the unit heading itself.
        projectile->speed = 5;
        projectile->resetTime = 0.5f;
        projectile->ActivateProjectile();
        const glm::vec2 start(object->transform()->position());
        level.Frames(10);
        const glm::vec2 moved = glm::vec2(object->transform()->position()) - start;
        EXPECT_NEAR(moved.x, c.heading.x, 1e-4f);
        EXPECT_NEAR(moved.y, c.heading.y, 1e-4f);
        // A life of 0.5 s is 25 frames: after 24 it still flies, after 26 it is gone. Frame 25 is
        // left out, since the rounded sum may fall on either side of the limit there.
        level.Frames(14);
        EXPECT_TRUE(object->activeSelf());
        level.Frames(2);
        EXPECT_FALSE(object->activeSelf()) << "back in the pool once its life time is exceeded";
    }
}

TEST(RangedEnemy, AnAerialEnemysPatrolStandsStillWhileItSeesThePlayerAndShootsDown) {
    Shooter s("Prefabs/Objects/AerialRangedEnemy", {0, 6});
    auto* patrol = s.enemy->GetComponent<game::EnemyMovement>();
    ASSERT_EQ(s.enemy->enemyMovement.Get(), patrol);
    auto edge = [&](float x) {
        engine::GameObject* marker = s.level.world.CreateGameObject("Edge");
        marker->transform()->SetPosition({x, 6, 0});
        return marker->transform();
    };
    patrol->leftEdge = edge(-4);
    patrol->rightEdge = edge(4);
    s.level.Frames(10);
    const float walking = s.enemy->transform()->position().x;
    EXPECT_LT(walking, 0.0f) << "patrolling leftward";

    // Placed relative to where the enemy has walked, so that the target lies in the narrow column
    // below it.
    s.MoveTarget({walking - 0.2f, 0.5f});
    s.level.Frames(2);
    EXPECT_FALSE(patrol->enabled());
    const float watching = s.enemy->transform()->position().x;
    s.level.Frames(30);
    EXPECT_EQ(s.enemy->transform()->position().x, watching) << "it hovers over the player";
    EnemyProjectile* shot = s.Bullet(0);
    EXPECT_TRUE(shot->hit);
    // Holds because the enemy stood still, so its bullet point is where it was when the shot left.
    EXPECT_NEAR(shot->transform()->position().x, s.enemy->bulletPoint->position().x, 1e-4f)
        << "straight down";
    // The target's top is at y = 1; the rest leaves room for the projectile's own size.
    EXPECT_LT(shot->transform()->position().y, 1.6f) << "it fell onto the target";

    s.MoveTarget({-30, 0.5f});
    s.level.Frames(10);
    EXPECT_TRUE(patrol->enabled());
    EXPECT_NE(s.enemy->transform()->position().x, watching) << "back on its patrol";
}

// A stomped or slashed enemy plays its death for a while before it goes; its corpse neither
// blocks nor kills, so it does not shoot either.
TEST(RangedEnemy, AKilledEnemyShootsNoMoreWhileItsDeathPlays) {
    for (const char* templatePath : {"Prefabs/Objects/RangedEnemy", "Prefabs/Objects/AerialRangedEnemy"}) {
        SCOPED_TRACE(templatePath);
        const bool aerial = std::string(templatePath).find("Aerial") != std::string::npos;
        Shooter s(templatePath, aerial ? glm::vec2(0, 6) : glm::vec2(0, 0.44f));
        // That is 10 frames a shot, so a living enemy would shoot about five times in the 50
        // frames checked below. The target stays in place, so the silence comes from the death
        // alone.
        s.enemy->attackCooldown = 0.2f;
        s.MoveTarget(aerial ? glm::vec2(0.2f, 0.5f) : glm::vec2(-3, 0.5f));
        ASSERT_FALSE(s.ShotFrames(5).empty()) << "alive, it shoots";
        s.enemy->GetComponent<game::EnemyDamage>()->Die();
        // The sound count backs up ShotFrames, which reads the timer and so depends on the enemy
        // to keep it running.
        const int shots = s.level.SoundRequests("enemyShoot");
        EXPECT_TRUE(s.ShotFrames(50).empty()) << "a second of its death";
        EXPECT_EQ(s.level.SoundRequests("enemyShoot"), shots);
        EXPECT_FALSE(s.enemy->PlayerInSight());
    }
}

// What the player reads: the marker covers the sight box, and the enemy winds up before each
// later shot and is loaded once its cooldown is over.
TEST(RangedEnemy, ItsTellShowsWhereItLooksAndWindsUpBeforeEachLaterShot) {
    Shooter s;
    s.enemy->attackCooldown = 1.0f;
    s.level.Frames(2);
    auto* sight =
        s.enemy->transform()->Find("Body/Sight")->gameObject()->GetComponent<engine::SpriteRenderer>();
    glm::vec2 lo, hi;
    ASSERT_TRUE(sight->WorldBounds(lo, hi));
    const engine::Bounds2D box = s.enemy->SightBox();
    EXPECT_NEAR(lo.x, box.min().x, 0.01f);
    EXPECT_NEAR(hi.x, box.max().x, 0.01f);
    EXPECT_NEAR(lo.y, box.min().y, 0.01f);
    EXPECT_NEAR(hi.y, box.max().y, 0.01f);

    engine::Animator* anim = s.enemy->animator.Get();
    s.level.Frames(30);
    EXPECT_TRUE(anim->IsInState("Ready")) << "loaded: the next sighting shoots at once";
    // The shot in the first of the next two frames starts a cooldown of 50 frames. The later
    // checks fall about 21, 31 and 56 frames after it: 0.42 s is still Reload, 0.62 s is past 1 -
    // 0.45 = 0.55 s and so Charge, and 1.12 s is past the whole cooldown.
    s.MoveTarget({-4, 0.5f});
    s.level.Frames(2);
    EXPECT_TRUE(anim->IsInState("Attack"));
    s.MoveTarget({-30, 0.5f});
    s.level.Frames(20);
    EXPECT_TRUE(anim->IsInState("Reload"));
    s.level.Frames(10);
    EXPECT_TRUE(anim->IsInState("Charge")) << "the last 0.45 s of the cooldown";
    s.level.Frames(25);
    EXPECT_TRUE(anim->IsInState("Ready"));
}

TEST(RangedEnemy, MissingPiecesAreLoadErrorsAndTheEnemyStillPlaysWithoutThem) {
    PlayerTestLevel level;
    level.AddFloor();
    // Two faults are reported: Eye has no box collider, and Shot has a direction outside the
    // enumeration. Crate sits in the pool without an EnemyProjectile, which is no load error but
    // leaves the enemy nothing to shoot.
    const engine::PrefabHandle prefab = engine::Prefab::Parse(R"({ "name": "Broken", "children": [
        { "name": "Crate" },
        { "name": "Eye", "components": [
            { "type": "RangedEnemy", "attackCooldown": 0.1, "range": 5, "playerLayer": ["Player"],
              "bullets": ["@Crate"] } ] },
        { "name": "Shot", "components": [ { "type": "EnemyProjectile", "projectileDir": 9, "speed": 5 } ] } ] })",
                                                              "Prefabs/Test/Broken");
    engine::GameObject* root = engine::Instantiate(level.world, prefab);
    const std::vector<std::string> errors = level.Errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors)
        EXPECT_NE(error.find("Prefabs/Test/Broken"), std::string::npos) << error;
    EXPECT_NE(errors[0].find("boxCollider"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("projectileDir 9"), std::string::npos) << errors[1];

    auto* enemy = root->transform()->Find("Eye")->gameObject()->GetComponent<RangedEnemy>();
    level.AddBlock("Target", {0, 0.5f}, {1, 1}, "Player");
    level.Frames(10);
    EXPECT_FALSE(enemy->PlayerInSight()) << "without its collider it sees nothing";
    // Called directly, since without sight the enemy would not shoot by itself.
    enemy->RangedAttack();
    EXPECT_EQ(root->transform()->Find("Crate")->position(), glm::vec3(0.0f)) << "no projectile, no shot";
    EXPECT_EQ(level.Errors().size(), 2u);
}

TEST(EnemyProjectile, TracesWhereItFliesEachFrameOnlyWhileTheDebugLogIsOn) {
    PlayerTestLevel level;
    engine::GameObject* object = level.Place("Prefabs/Objects/EnemyBullet", {1.5f, 2});
    auto* projectile = object->GetComponent<EnemyProjectile>();
    // Standing still keeps the logged text the same from frame to frame, so one string can be
    // counted.
    projectile->speed = 0;
    projectile->resetTime = 10;
    projectile->ActivateProjectile();
    // The switch is shared by the whole program, so its former state is put back at the end for
    // the tests that follow.
    const bool wasOn = engine::Log::Enabled();
    engine::Log::SetEnabled(true);
    const std::size_t before = engine::Log::Count("bullet localtion: 1.5 : 2");
    level.Frames(3);
    EXPECT_EQ(engine::Log::Count("bullet localtion: 1.5 : 2") - before, 3u);
    EXPECT_TRUE(engine::Log::Contains("bullet local localtion: 1.5 : 2"));
    engine::Log::SetEnabled(false);
    // This shorter text is common to both messages, so it covers the two of them; its spelling has
    // to match what the projectile logs.
    const std::size_t quiet = engine::Log::Count("localtion: ");
    level.Frames(3);
    EXPECT_EQ(engine::Log::Count("localtion: "), quiet) << "a running game has its log off";
    engine::Log::SetEnabled(wasOn);
}
