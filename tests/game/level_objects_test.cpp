/*
 * Runs short scripted scenes through checkpoints, death zones, finishes and cherries on a live
 * physics level. A scene is built in a fresh PlayerTestLevel, frames are stepped while keys are
 * held or boxes fall, and the result is read from component fields, the stored preferences, the
 * log or the sound requests. The preference keys for the latest checkpoint and the fruit are the
 * state that objects share, so a test that needs a starting value stores it before creating the
 * component that reads it. Frame counts are tied to the distances between objects, so moving one
 * means retiming the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/store/Prefab.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "game/Enemy/EnemyProjectile.h"
#include "game/Objects/Checkpoint.h"
#include "game/Objects/CheckpointManager.h"
#include "game/Objects/DeathZone.h"
#include "game/Objects/Finish.h"
#include "game/Objects/ItemCollector.h"
#include "game/Player/PlayerLife.h"
#include "tests/support/PlayerTestLevel.h"

using game::CheckpointManager;
using testing_support::PlayerTestLevel;

namespace {

// A trigger box with the given behaviour, centred at `center`.
template <typename T>
T* AddTrigger(PlayerTestLevel& level, const std::string& name, glm::vec2 center,
              engine::Transform* parent = nullptr, glm::vec2 size = {0.6f, 2.0f}) {
    // The box goes on before the behaviour, so a T that looks for a collider on its own object
    // finds one already there.
    engine::GameObject* object = level.world.CreateGameObject(name, parent);
    object->transform()->SetPosition({center, 0.0f});
    auto* box = object->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return object->AddComponent<T>();
}

// A dynamic box that is not the player, dropped at `center`.
engine::GameObject* AddCrate(PlayerTestLevel& level, const std::string& name, const std::string& tag,
                             glm::vec2 center) {
    // Name and tag are set apart, so a caller can give a crate either half of the player's
    // identity. It gets no life or controller here; tests add what they need.
    engine::GameObject* crate = level.world.CreateGameObject(name);
    crate->tag = tag;
    crate->transform()->SetPosition({center, 0.0f});
    crate->AddComponent<engine::Rigidbody2D>()->gravityScale = 4;
    crate->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
    return crate;
}

TEST(Checkpoints, EachFlagFiresOnceAndTheManagerStoresItsPlaceInHierarchyOrder) {
    PlayerTestLevel level;
    level.AddAudio();
    level.AddFloor();
    engine::GameObject* flags = level.world.CreateGameObject("Checkpoints");
    game::Checkpoint* first = AddTrigger<game::Checkpoint>(level, "A", {2, 1}, flags->transform());
    AddTrigger<game::Checkpoint>(level, "B", {5, 1}, flags->transform());
    // Added only once both flags hang below it: with the list unset it takes its own transform and
    // then its descendants, so Checkpoints is 0, A is 1 and B is 2. Those are the indices expected
    // below.
    CheckpointManager* manager = flags->AddComponent<CheckpointManager>();
    ASSERT_EQ(manager->CheckPoints.size(), 3u) << "left unset: the manager and its flags";
    EXPECT_EQ(manager->CheckPoints[0].Get(), flags->transform());
    EXPECT_FALSE(manager->hasPassedAnyCheckPoints());

    level.SpawnPlayer({0, 0});
    level.Land();
    level.Key("d", true);
    // Long enough to run from x 0 into the flag at 2, too short for the one at 5, so the index
    // must be exactly 1 at this point.
    level.Frames(25);
    EXPECT_EQ(level.world.prefs().GetInt("LatestCheckpointIndex"), 1);
    // A passed flag switches its own collider off, which is what stops the way back from lowering
    // the index to 1.
    EXPECT_FALSE(first->checkpointCollider->enabled());
    level.Frames(30);
    level.Key("d", false);
    EXPECT_EQ(level.world.prefs().GetInt("LatestCheckpointIndex"), 2);
    EXPECT_TRUE(manager->hasPassedAnyCheckPoints());

    // Back through the first flag: its trigger is off.
    level.Key("a", true);
    level.Frames(60);
    level.Key("a", false);
    level.Frames(1);
    // Flag A's box spans x 1.7 to 2.3, so standing left of 1 proves the player went through it
    // again. Without this the checks below could pass on a run that never got there.
    ASSERT_LT(level.Position().x, 1.0f);
    EXPECT_EQ(manager->latestCheckpointIndex, 2);
    EXPECT_EQ(level.world.prefs().GetInt("LatestCheckpointIndex"), 2);
    EXPECT_EQ(level.SoundRequests("checkpointPass"), 2);
    EXPECT_EQ(manager->GetLatestCheckPoint()->gameObject()->name, "B");
}

TEST(Checkpoints, AFlagOutsideTheListStoresMinusOneAndAnotherLevelsIndexFindsNoPoint) {
    PlayerTestLevel level;
    // Stored before the manager exists, because the manager takes its index from this key when it
    // is created.
    level.world.prefs().SetInt("LatestCheckpointIndex", 7);
    engine::GameObject* flags = level.world.CreateGameObject("Checkpoints");
    engine::GameObject* listed = level.world.CreateGameObject("Listed", flags->transform());
    engine::GameObject* stray = level.world.CreateGameObject("Stray", flags->transform());
    // The manager sits on an object of its own, not above the flags, so its automatic list holds
    // nothing but itself.
    auto* manager = level.world.CreateGameObject("Manager")->AddComponent<CheckpointManager>();
    EXPECT_EQ(manager->CheckPoints.size(), 1u) << "no descendants: only itself";
    // Leaves the stray flag out, so looking it up fails and gives -1. The list now has one entry,
    // which also puts the stored 7 past its end.
    manager->CheckPoints = {listed->transform()};
    EXPECT_EQ(manager->latestCheckpointIndex, 7) << "the index is read from the shared key";
    EXPECT_EQ(manager->GetLatestCheckPoint(), nullptr) << "7 was written by a longer level";

    manager->SetLatestCheckpoint(stray->transform());
    EXPECT_EQ(manager->latestCheckpointIndex, -1);
    EXPECT_EQ(level.world.prefs().GetInt("LatestCheckpointIndex"), -1);
    EXPECT_EQ(manager->GetLatestCheckPoint(), nullptr);
    manager->SetLatestCheckpoint(listed->transform());
    EXPECT_EQ(manager->GetLatestCheckPoint(), listed->transform());
    // In an automatic list slot 0 is the manager itself and the first flag is 1. A list filled by
    // hand has a real flag at 0, and passing that one still reads as none passed.
    EXPECT_FALSE(manager->hasPassedAnyCheckPoints()) << "index 0 counts as none passed";
    manager->ClearCheckpoints();
    // The fallback of -5 tells a stored 0 from a missing key: clearing has to write 0, not delete
    // the entry.
    EXPECT_EQ(level.world.prefs().GetInt("LatestCheckpointIndex", -5), 0);
}

// Checkpoints and the finish know the player by name, the death zone by tag.
TEST(PlayerRecognition, CheckpointsGoByNameAndTheDeathZoneByTag) {
    struct Case {
        const char* name;
        const char* tag;
        bool passesCheckpoint;
        bool dies;
    };
    // The first two rows each carry one half of the player's identity, so a check that looked at
    // the wrong half would fail. The last row carries neither and must set off nothing.
    const std::vector<Case> cases = {
        {"Player", "Crate", true, false},
        {"Hero", "Player", false, true},
        {"Crate", "Untagged", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " tagged " + c.tag);
        PlayerTestLevel level;
        level.AddFloor();
        engine::GameObject* flags = level.world.CreateGameObject("Checkpoints");
        AddTrigger<game::Checkpoint>(level, "Flag", {0, 1}, flags->transform());
        flags->AddComponent<CheckpointManager>();
        AddTrigger<game::DeathZone>(level, "Pit", {4, 1});
        // Two identical bodies fall side by side, one over the flag at x 0 and one over the pit at
        // x 4, so a death in the pit cannot disturb the checkpoint result.
        engine::GameObject* a = AddCrate(level, c.name, c.tag, {0, 3});
        engine::GameObject* b = AddCrate(level, c.name, c.tag, {4, 3});
        auto* life = b->AddComponent<game::PlayerLife>();
        a->AddComponent<game::PlayerLife>();
        level.Frames(50);
        // The flag's index is 1 because the manager takes slot 0; when nothing passes, the key
        // reads 0.
        EXPECT_EQ(level.world.prefs().GetInt("LatestCheckpointIndex"), c.passesCheckpoint ? 1 : 0);
        EXPECT_EQ(life->IsDying(), c.dies);
    }
}

TEST(Finish, AnObjectNamedPlayerWithoutAControllerLeavesTheFinishWaiting) {
    PlayerTestLevel level;
    level.AddAudio();
    level.AddFloor();
    game::Finish* finish = AddTrigger<game::Finish>(level, "Finish", {4, 1});
    // The log is shared by the whole process, so only the difference from this count belongs to
    // this test.
    const std::size_t before = engine::Log::Count("cant get player controller");
    AddCrate(level, "Player", "Untagged", {4, 3});
    level.Frames(50);
    EXPECT_EQ(engine::Log::Count("cant get player controller") - before, 1u);
    EXPECT_FALSE(finish->levelCompleted);
    EXPECT_EQ(level.SoundRequests("levelFinish"), 0);

    // The same finish is used again: turning the crate away must not have used it up. Completion
    // then hangs the player's object under the finish.
    level.SpawnPlayer({4, 2});
    level.Frames(30);
    EXPECT_TRUE(finish->levelCompleted);
    EXPECT_EQ(level.SoundRequests("levelFinish"), 1);
    EXPECT_EQ(level.playerObject->transform()->parent(), finish->transform());
}

TEST(Finish, TheShippedFinishPlaysItsCompletionAndSwitchesItsConfettiOff) {
    PlayerTestLevel level;
    level.AddAudio();
    level.AddFloor();
    // Loads the prefab instead of building a trigger by hand, so its own animator and confetti
    // child are tested with the behaviour.
    engine::GameObject* object =
        engine::Instantiate(level.world, level.world.resources().Load("Prefabs/Objects/Finish"));
    ASSERT_NE(object, nullptr);
    object->transform()->SetPosition({4, 0, 0});
    auto* animator = object->GetComponent<engine::Animator>();
    engine::GameObject* confetti = object->FindChild("Confetti");
    // Confirms the waiting state before the player arrives; otherwise a prefab that began
    // completed would pass the checks below.
    level.Frames(5);
    EXPECT_TRUE(animator->IsInState("Waiting"));
    EXPECT_TRUE(confetti->activeSelf());

    level.SpawnPlayer({4, 2});
    level.Frames(30);
    EXPECT_TRUE(object->GetComponent<game::Finish>()->levelCompleted);
    EXPECT_TRUE(animator->IsInState("Completed")) << "the \"OnComplete\" trigger";
    EXPECT_FALSE(confetti->activeSelf());
}

// Frozen at the finish the character is out of play: what still reaches its body there (a shot
// in flight, a dynamic "Trap" dropped on it) neither kills it nor restarts the completed level.
TEST(Finish, AFinishedCharacterNoLongerDies) {
    for (const bool shot : {true, false}) {
        SCOPED_TRACE(shot ? "an enemy shot" : "a falling trap");
        PlayerTestLevel level;
        level.AddAudio();
        level.AddFloor();
        engine::GameObject* object =
            engine::Instantiate(level.world, level.world.resources().Load("Prefabs/Objects/Finish"));
        object->transform()->SetPosition({4, 0, 0});
        level.SpawnPlayer({4, 0});
        // The replay count in this context is read at the end, where 0 means that no restart was
        // asked for.
        testing_support::FakePlayerContext& context = level.HandContext();
        level.Frames(30);
        ASSERT_TRUE(object->GetComponent<game::Finish>()->levelCompleted);

        if (shot) {
            auto* projectile =
                level.Place("Prefabs/Objects/EnemyBullet", {1, 0.9f})->GetComponent<game::EnemyProjectile>();
            projectile->ActivateProjectile();
            // Steps until the shot lands, for at most 60 frames. The hit is asserted because
            // surviving a shot that missed would prove nothing.
            for (int i = 0; i < 60 && !projectile->hit; ++i) level.Frames(1);
            ASSERT_TRUE(projectile->hit) << "the shot reached the frozen character";
        } else {
            AddCrate(level, "Crusher", "Trap", {4, 3});
            level.Frames(30);
        }
        // One more second, so that a delayed death or restart has time to show.
        level.Frames(60);
        EXPECT_FALSE(level.playerObject->GetComponent<game::PlayerLife>()->IsDying());
        EXPECT_EQ(context.replays, 0);
    }
}

TEST(Cherries, EachPickupWritesTheCountAtOnceOnTopOfTheStoredOne) {
    PlayerTestLevel level;
    // Stored before the player is spawned, so the collector starts from 5 and not from zero.
    level.world.prefs().SetInt("Foods", 5);
    level.AddAudio();
    level.AddFloor();
    level.SpawnPlayer({0, 0});
    level.Land();
    // A second collider of the player touching the same cherry does not count it twice.
    auto* feet = level.playerObject->AddComponent<engine::BoxCollider2D>();
    feet->SetSize({0.5f, 0.2f});
    feet->SetOffset({0.0f, -0.3f});
    auto* collector = level.playerObject->GetComponent<game::ItemCollector>();
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(collector->cherries, 5);

    // Refs, not plain pointers: a Ref turns false once its object is destroyed, so a collected
    // cherry can be tested without touching it.
    std::vector<engine::Ref<engine::GameObject>> cherries;
    // Boxes 0.4 wide at 2.0 and 2.3 overlap, so the player meets both almost together. The third,
    // at 5.0, stays out of reach until the stored count has been changed.
    for (float x : {2.0f, 2.3f, 5.0f}) {
        engine::GameObject* cherry = level.world.CreateGameObject("Cherry");
        cherry->tag = "Cherry";
        cherry->transform()->SetPosition({x, 0.2f, 0.0f});
        auto* box = cherry->AddComponent<engine::BoxCollider2D>();
        box->SetSize({0.4f, 0.4f});
        box->SetIsTrigger(true);
        cherries.emplace_back(cherry);
    }
    // An untagged trigger in the player's path between the cherries; touching it must neither
    // remove it nor raise the count.
    engine::Ref<engine::GameObject> leaf = level.world.CreateGameObject("Leaf");
    leaf->transform()->SetPosition({3.5f, 0.5f, 0.0f});
    auto* leafBox = leaf->AddComponent<engine::BoxCollider2D>();
    leafBox->SetSize({0.4f, 0.4f});
    leafBox->SetIsTrigger(true);

    level.Key("d", true);
    // Stops on the frame the count reaches 5 + 2 = 7, which leaves the player short of the last
    // cherry.
    for (int i = 0; i < 60 && level.world.prefs().GetInt("Foods") < 7; ++i) level.Frames(1);
    EXPECT_EQ(level.world.prefs().GetInt("Foods"), 7) << "two cherries side by side, two pickups";
    EXPECT_FALSE(cherries[0]) << "picked up";
    EXPECT_FALSE(cherries[1]);
    EXPECT_TRUE(cherries[2]);
    // Six fruit traded for two lives meanwhile: the next cherry counts on from what is left.
    level.world.prefs().SetInt("Foods", 1);
    level.Frames(40);
    level.Key("d", false);
    level.Frames(1);
    EXPECT_TRUE(leaf) << "only cherries are collected";
    // The stored value is read afresh at each pickup: 1 + 1 gives 2, where a collector adding to
    // its own remembered 7 would write 8.
    EXPECT_EQ(collector->cherries, 2);
    EXPECT_EQ(level.world.prefs().GetInt("Foods"), 2);
    EXPECT_EQ(level.SoundRequests("itemCollect"), 3);
}

}  // namespace
