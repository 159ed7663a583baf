/*
 * Checks how the camera's view reacts to the game: which target it follows and at what size, and
 * how strongly its noise shakes it. The follower and the shaker are added beside a camera on one
 * object, and the tests read the outcome from that camera's fields. Time advances only through
 * explicit frames, so the shake lengths can be counted in steps.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/Camera/CameraFollower.h"
#include "game/Camera/CameraShaker.h"
#include "tests/support/PlayerTestLevel.h"

using testing_support::PlayerTestLevel;

namespace {

// The player is spawned before the follower is added, because the follower is expected to hold it
// right after AddComponent, before a frame has run.
TEST(CameraFollower, SwitchesBetweenTheWideViewAndFollowingThePlayerItFindsInTheScene) {
    PlayerTestLevel level;
    level.SpawnPlayer({3, 2});
    engine::GameObject* object = level.world.CreateGameObject("Main Camera");
    auto* camera = object->AddComponent<engine::Camera>();
    auto* follower = object->AddComponent<game::CameraFollower>();
    ASSERT_EQ(follower->player.Get(), level.playerObject->transform());
    EXPECT_EQ(follower->vCam.Get(), camera);
    EXPECT_EQ(camera->follow.Get(), nullptr) << "isFollowPlayer is off";

    follower->FollowPlayerWhenComplete(true);
    EXPECT_EQ(camera->follow.Get(), level.playerObject->transform());
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7.0f);
    // Gives the camera frames in which to follow the player, so the position check after switching
    // back shows that the wide view is restored and not merely left untouched.
    level.Frames(10);

    follower->FollowPlayerWhenComplete(false);
    EXPECT_EQ(camera->follow.Get(), nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 14.0f);
    // Compared before another frame runs: the switch itself must place the camera.
    EXPECT_EQ(object->transform()->position(), glm::vec3(10.5f, 4.0f, -10.0f));
    level.Frames(10);
    EXPECT_EQ(object->transform()->position(), glm::vec3(10.5f, 4.0f, -10.0f))
        << "the wide view stands still";

    // Scene data asking to follow from the start (the object comes to life after its fields are set).
    engine::GameObject* second = level.world.CreateGameObject("Close Camera");
    second->SetActive(false);
    second->AddComponent<engine::Camera>();
    second->AddComponent<game::CameraFollower>()->isFollowPlayer = true;
    second->SetActive(true);
    EXPECT_EQ(second->GetComponent<engine::Camera>()->follow.Get(), level.playerObject->transform());
}

// A world with one camera and its shaker. The pointers are set in the constructor body, after the
// members' own initialisers have run, and they are valid only as long as the world that owns the
// objects.
struct ShakeWorld {
    ShakeWorld() {
        engine::GameObject* object = world.CreateGameObject("Main Camera");
        camera = object->AddComponent<engine::Camera>();
        shaker = object->AddComponent<game::CameraShaker>();
    }
    void Frames(int count) {
        // Each step is 0.02 seconds, so 50 frames make one second.
        for (int i = 0; i < count; ++i) world.Frame(0.02);
    }
    float gain() const { return camera->noise.amplitudeGain; }

    engine::World world;
    engine::Camera* camera = nullptr;
    game::CameraShaker* shaker = nullptr;
};

// The second shake starts 5 frames (0.1 s) into the first, whose 0.25 s would run out during the
// next 24 frames. Those 24 frames last 0.48 s, just under the new 0.5 s, so the gain must still be
// 10. Two more reach 0.52 s and it must be zero.
TEST(CameraShaker, ADeathShakeDuringAStompShakeEndsHalfASecondAfterTheDeath) {
    ShakeWorld w;
    ASSERT_EQ(game::CameraShaker::Instance(w.world), w.shaker);
    w.Frames(1);
    w.shaker->ShakeCamera(5, 0.25f);
    w.Frames(5);
    EXPECT_FLOAT_EQ(w.gain(), 5.0f);
    w.shaker->ShakeCamera(10, 0.5f);
    w.Frames(24);
    EXPECT_FLOAT_EQ(w.gain(), 10.0f) << "the stomp's end does not cut the death shake short";
    w.Frames(2);
    EXPECT_FLOAT_EQ(w.gain(), 0.0f);
}

// Five frames use 0.1 s of the 0.35 s. The 100 frames at time scale 0 must use none of it, and 13
// more bring the total to 0.36 s, just past the end.
TEST(CameraShaker, AShakeRunsOnGameTimeSoAPauseHoldsIt) {
    ShakeWorld w;
    w.Frames(1);
    w.shaker->ShakeCamera(3, 0.35f);
    w.Frames(5);
    w.world.time().SetTimeScale(0);
    w.Frames(100);
    EXPECT_FLOAT_EQ(w.gain(), 3.0f);
    w.world.time().SetTimeScale(1);
    w.Frames(13);
    EXPECT_FLOAT_EQ(w.gain(), 0.0f);
}

}  // namespace
