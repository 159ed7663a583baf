/*
 * Checks which contacts a sword swing turns into a kill, what starts a swing and what ends or
 * prevents it. SwordLevel prepares a standing player and a camera whose shake shows a hit; a tap
 * of "k" then starts the attack animation, and a killed enemy is recognised by its disabled
 * collider. The sword kills only while its attacking state is on, so tests either let a real swing
 * run frame by frame or set that state and call the contact handler directly.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "game/Camera/CameraShaker.h"
#include "game/Enemy/EnemyDamage.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerSwordAttack.h"
#include "tests/support/PlayerTestLevel.h"

using game::PlayerSwordAttack;
using testing_support::PlayerTestLevel;

namespace {

// The player standing on a floor, with a camera to shake.
struct SwordLevel {
    SwordLevel() {
        level.AddFloor();
        level.AddAudio();
        engine::GameObject* camera = level.world.CreateGameObject("Camera");
        camera->AddComponent<engine::Camera>();
        shaker = camera->AddComponent<game::CameraShaker>();
        level.SpawnPlayer({0, 0});
        level.HandContext();
        level.Land();
        // These pointers are borrowed from objects of the level's world and are valid only as long
        // as `level` lives. They are fetched once, after the player exists.
        sword = level.playerObject->GetComponent<PlayerSwordAttack>();
        animator = level.playerObject->GetComponent<engine::Animator>();
    }

    bool Dying() const { return level.playerObject->GetComponent<game::PlayerLife>()->IsDying(); }

    PlayerTestLevel level;
    game::CameraShaker* shaker = nullptr;
    PlayerSwordAttack* sword = nullptr;
    engine::Animator* animator = nullptr;
};

}  // namespace

// Only the live part of the swing kills, only enemies die, and the sword reaches to the side
// the character faces.
TEST(PlayerSword, ASwingKillsAnEnemyWithinReachOnTheFacingSideOnly) {
    struct Case {
        const char* turnKey;  // tapped first to face that way; null keeps facing right
        float enemyX;
        const char* tag;
        bool dies;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, 1.0f, "Enemy", true, "in front, within reach"},
        {"a", -1.0f, "Enemy", true, "turned left, in front again"},
        {nullptr, -1.0f, "Enemy", false, "behind the character"},
        {nullptr, 2.2f, "Enemy", false, "out of reach"},
        {nullptr, 1.0f, "Untagged", false, "not tagged Enemy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SwordLevel s;
        if (c.turnKey) s.level.Tap(c.turnKey);
        // Turning left takes a real key press that also moves the character, so it gets time to
        // come to rest.
        s.level.Frames(30);
        // Placed relative to where the character now stands, so that the distance is exact
        // whatever the turn moved.
        game::EnemyDamage* enemy = s.level.AddEnemy(s.level.Position().x + c.enemyX, c.tag);
        s.level.Frames(2);
        ASSERT_TRUE(enemy->enemyCollider->enabled());
        s.level.Tap("k");
        int frames = 0;
        // Stops in the frame of the kill, so the shake is read while it is fresh. A case without a
        // kill runs all 20 frames, 0.4 s, and must show no shake at all.
        while (enemy->enemyCollider->enabled() && frames < 20) {
            s.level.Frames(1);
            ++frames;
        }
        EXPECT_EQ(!enemy->enemyCollider->enabled(), c.dies);
        EXPECT_EQ(s.shaker->vCam->noise.amplitudeGain, c.dies ? 3.0f : 0.0f);
        s.level.Frames(20);
        EXPECT_FALSE(s.Dying());
        EXPECT_FALSE(s.sword->attacking) << "the swing is over";
    }
}

TEST(PlayerSword, AContactWhileNotAttackingDoesNothingHere) {
    SwordLevel s;
    // Five units away is beyond the sword's reach (2.2 already is), so only the direct calls below
    // can kill this enemy.
    game::EnemyDamage* enemy = s.level.AddEnemy(5);
    auto& collider = *enemy->gameObject()->GetComponent<engine::BoxCollider2D>();
    s.sword->OnTriggerEnter2D(collider);
    EXPECT_TRUE(enemy->enemyCollider->enabled());
    s.sword->SetAttacking(1);
    s.sword->OnTriggerEnter2D(collider);
    EXPECT_FALSE(enemy->enemyCollider->enabled());
}

TEST(PlayerSword, OnlyTheKKeyAttacksAndEachPressFiresTheTrigger) {
    struct Case {
        const char* key;
        bool swings;
    };
    for (const Case c : {Case{"k", true}, Case{"f", false}, Case{"c", false}}) {
        SCOPED_TRACE(c.key);
        SwordLevel s;
        s.level.Tap(c.key);
        EXPECT_EQ(s.animator->IsInState("Attack"), c.swings);
    }
    // The player's controller starts the swing over at every press.
    SwordLevel s;
    // Presses follow each other four frames, 0.08 s, apart. A swing that simply ran on would carry
    // that time into the next reading and exceed the limit.
    for (int press = 0; press < 3; ++press) {
        s.level.Tap("k");
        ASSERT_TRUE(s.animator->IsInState("Attack"));
        EXPECT_LE(s.animator->normalizedTime() * 0.3f, 0.045f) << "press " << press;
        s.level.Frames(4);
    }
}

TEST(PlayerSword, AJumpCuttingTheSwingShortPutsTheSwordAway) {
    SwordLevel s;
    engine::GameObject* blade = s.level.playerObject->FindChild("Sword");
    ASSERT_NE(blade, nullptr);
    s.level.Tap("k");
    s.level.Frames(2);
    // Confirms that the swing is live before the jump; without this the three checks at the end
    // could pass with no swing at all.
    ASSERT_TRUE(s.sword->attacking);
    ASSERT_TRUE(blade->activeSelf());
    s.level.Tap("space");
    s.level.Frames(1);
    EXPECT_FALSE(s.animator->IsInState("Attack"));
    EXPECT_FALSE(s.sword->attacking);
    EXPECT_FALSE(blade->activeSelf());
}

TEST(PlayerSword, ADeadCharacterDoesNotSwing) {
    SwordLevel s;
    // The state is set by a direct call, so no enemy or fall is needed, and the key comes right
    // after it.
    s.level.playerObject->GetComponent<game::PlayerLife>()->Die();
    s.level.Tap("k");
    EXPECT_FALSE(s.animator->IsInState("Attack"));
}
