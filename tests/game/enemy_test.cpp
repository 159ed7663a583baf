#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/Camera/CameraShaker.h"
#include "game/Enemy/EnemyDamage.h"
#include "game/Player/PlayerLife.h"
#include "tests/support/PlayerTestLevel.h"

using game::EnemyDamage;
using testing_support::PlayerTestLevel;

namespace {

// A one-unit enemy standing on the floor at x, moved only by code (a kinematic body).
EnemyDamage* AddEnemy(PlayerTestLevel& level, float x, float diePulse = 0) {
    engine::GameObject* enemy = level.world.CreateGameObject("Enemy");
    enemy->tag = "Enemy";
    enemy->layer = level.world.services().Get<engine::Layers>().NameToLayer("Enemy");
    enemy->transform()->SetPosition({x, 0.5f, 0.0f});
    enemy->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
    enemy->AddComponent<engine::BoxCollider2D>()->size = {0.9f, 0.9f};
    auto* damage = enemy->AddComponent<EnemyDamage>();
    damage->diePulse = diePulse;
    return damage;
}

game::CameraShaker* AddShaker(PlayerTestLevel& level) {
    engine::GameObject* camera = level.world.CreateGameObject("Camera");
    camera->AddComponent<engine::Camera>();
    return camera->AddComponent<game::CameraShaker>();
}

bool Dying(const PlayerTestLevel& level) {
    return level.playerObject->GetComponent<game::PlayerLife>()->IsDying();
}

}  // namespace

// The player's pivot sits at the origin and the enemy's at `offset`: a stomp needs the enemy
// below the player by more than the cone's limit, whatever the bodies' sizes.
TEST(EnemyStomp, TheConeIsStrictlyWiderThanADotOfAQuarterAndPivotsAreCompared) {
    struct Case {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PlayerTestLevel level;
        level.SpawnPlayer({0, 0});
        level.HandContext();
        level.playerObject->transform()->SetPosition({0.0f, 0.0f, 0.0f});
        EnemyDamage* enemy = AddEnemy(level, 0, 9);
        enemy->transform()->SetPosition({c.offset, 0.0f});
        EXPECT_EQ(EnemyDamage::DotTest(*level.playerObject->transform(), *enemy->transform(), {0, -1}),
                  c.stomp);

        engine::Collision2D contact;
        contact.gameObject = level.playerObject;
        contact.transform = level.playerObject->transform();
        enemy->OnCollisionEnter2D(contact);
        EXPECT_EQ(Dying(level), !c.stomp);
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
    engine::GameObject* crate = level.world.CreateGameObject("Crate");
    crate->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    crate->AddComponent<engine::Rigidbody2D>()->gravityScale = 4;
    crate->AddComponent<engine::BoxCollider2D>()->size = {0.6f, 0.6f};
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
        EnemyDamage* enemy = AddEnemy(level, 0.2f, c.diePulse);
        engine::Ref<engine::GameObject> body = enemy->gameObject();
        level.SpawnPlayer({0, 3});
        level.HandContext();
        float vy = -1;
        for (int i = 0; i < 60 && enemy->enemyCollider->enabled(); ++i) {
            level.Frames(1);
            vy = level.Velocity().y;
        }
        ASSERT_FALSE(enemy->enemyCollider->enabled()) << "the corpse neither blocks nor kills";
        EXPECT_FALSE(Dying(level));
        EXPECT_NEAR(vy, c.diePulse, 0.8f) << "one step of gravity after the bounce";
        EXPECT_EQ(shaker->vCam->noise.amplitudeGain, 5.0f);
        EXPECT_EQ(level.SoundRequests("enemyHit"), 1);

        level.Frames(60);
        EXPECT_TRUE(body) << "still there a little after its death";
        level.Frames(5);
        EXPECT_FALSE(body) << "gone 1.25 s after its death";
    }
}
