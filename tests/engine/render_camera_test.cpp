/*
 * Moves a camera through a World frame by frame and checks how it follows a target, shakes, is
 * chosen as the main one and converts between screen and world. CameraRig supplies a tagged camera
 * at z -10 and a target for the follow and noise tests; the last two tests build their own bare
 * world. No window is opened, so screen sizes come from the default viewport.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

// The order of the members matters: `render` is initialised through `world`, so the world has to
// be declared before it.
struct CameraRig {
    World world;
    RenderSystem* render = static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>()));
    Camera* camera = nullptr;
    Transform* target = nullptr;

    CameraRig() {
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 0, -10});
        target = world.CreateGameObject("Player")->transform();
    }
};

TEST(RenderCamera, FollowDampingClosesTheGapExponentially) {
    CameraRig rig;
    rig.camera->damping = 0.5f;
    rig.camera->follow = rig.target;
    rig.target->SetPosition({10, -4, 0});
    // After one damping time the gap is 1/e of what it was; the camera keeps its own z.
    for (int i = 0; i < 30; ++i) rig.world.Frame(1.0 / 60);
    const glm::vec3 p = rig.camera->transform()->position();
    EXPECT_NEAR(10 - p.x, 10 * std::exp(-1.0f), 0.02f);
    EXPECT_NEAR(-4 - p.y, -4 * std::exp(-1.0f), 0.02f);
    EXPECT_EQ(p.z, -10);
    // Ten more seconds are 20 damping times, which leaves far less of the gap than the tolerance
    // of 0.001.
    for (int i = 0; i < 600; ++i) rig.world.Frame(1.0 / 60);
    EXPECT_NEAR(rig.camera->transform()->position().x, 10, 1e-3f);
}

TEST(RenderCamera, FollowHonoursOffsetSnapAndZeroDamping) {
    CameraRig rig;
    rig.camera->follow = rig.target;
    rig.camera->followOffset = {0, 2};
    rig.target->SetPosition({3, 1, 0});
    rig.camera->SnapToTarget();
    // Target (3, 1) plus offset (0, 2) gives (3, 3), reached without stepping a frame; z stays the
    // camera's own.
    EXPECT_EQ(rig.camera->transform()->position(), glm::vec3(3, 3, -10));
    // Zero damping means arriving within a single frame, at (-7, 0) plus (0, 2).
    rig.camera->damping = 0;
    rig.target->SetPosition({-7, 0, 0});
    rig.world.Frame(1.0 / 60);
    EXPECT_EQ(rig.camera->transform()->position(), glm::vec3(-7, 2, -10));
    // A destroyed target leaves the camera where it is.
    rig.world.Destroy(rig.target->gameObject());
    // Two frames, so the camera is checked after the one in which the target goes and after one
    // that starts without it.
    rig.world.Frame(1.0 / 60);
    rig.world.Frame(1.0 / 60);
    EXPECT_EQ(rig.camera->transform()->position(), glm::vec3(-7, 2, -10));
}

// Amplitude 0.1 times gain 10 allows one unit on each axis. The lower bounds on size and on the
// number of changes make sure that the shake is there at all, as an offset stuck at zero would
// satisfy the upper ones.
TEST(RenderCamera, NoiseShakesWithinItsAmplitudeAndStopsAtGainZero) {
    CameraRig rig;
    rig.camera->noise.amplitude = 0.1f;
    rig.camera->SetNoise(10);
    float largest = 0;
    int moves = 0;
    glm::vec2 previous(0.0f);
    for (int i = 0; i < 120; ++i) {
        rig.world.Frame(1.0 / 60);
        const glm::vec2 offset = rig.camera->noiseOffset();
        largest = std::max({largest, std::abs(offset.x), std::abs(offset.y)});
        moves += offset != previous;
        // Smooth: no jump bigger than a fraction of the amplitude between frames.
        EXPECT_LT(glm::length(offset - previous), 0.6f);
        previous = offset;
    }
    EXPECT_LE(largest, 1.0f + 1e-4f);  // amplitude 0.1 times gain 10
    EXPECT_GT(largest, 0.3f);
    EXPECT_GT(moves, 100);
    // The shake never moves the transform; the view carries it.
    EXPECT_EQ(rig.camera->transform()->position(), glm::vec3(0, 0, -10));
    // The camera stands at x 0, y 0, so the centre of its view is the last noise offset and
    // nothing else.
    EXPECT_EQ(rig.camera->View().center, previous);
    rig.camera->SetNoise(0);
    rig.world.Frame(1.0 / 60);
    EXPECT_EQ(rig.camera->noiseOffset(), glm::vec2(0.0f));
}

TEST(RenderCamera, NoiseRepeatsForTheSameSeedAndDiffersForAnother) {
    // Each run builds its own rig, so both start from the same time and state and the seed is the
    // one thing that can differ.
    auto run = [](int seed) {
        CameraRig rig;
        rig.camera->noise.seed = seed;
        rig.camera->SetNoise(5);
        std::vector<glm::vec2> trace;
        for (int i = 0; i < 30; ++i) {
            rig.world.Frame(1.0 / 60);
            trace.push_back(rig.camera->noiseOffset());
        }
        return trace;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST(RenderCamera, NoiseFollowsGameTimeSoItHoldsStillWhilePaused) {
    CameraRig rig;
    rig.camera->SetNoise(5);
    // Two frames first, so the noise is under way before the pause; with the time scale at 0 the
    // next frame must give exactly the same offset.
    rig.world.Frame(1.0 / 60);
    rig.world.Frame(1.0 / 60);
    const glm::vec2 before = rig.camera->noiseOffset();
    rig.world.time().SetTimeScale(0);
    rig.world.Frame(1.0 / 60);
    EXPECT_EQ(rig.camera->noiseOffset(), before);
    rig.world.time().SetTimeScale(1);
}

// The tag decides, not the order of creation: the untagged camera serves until a tagged one
// exists, and again once that one is switched off. With both off the answer is null.
TEST(RenderCamera, MainPrefersTheTaggedCameraAndForgetsDisabledOnes) {
    World world;
    GameObject* a = world.CreateGameObject("A");
    Camera* first = a->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(world), first);
    GameObject* b = world.CreateGameObject("B");
    b->tag = "MainCamera";
    Camera* tagged = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(world), tagged);
    b->SetActive(false);
    EXPECT_EQ(Camera::main(world), first);
    a->SetActive(false);
    EXPECT_EQ(Camera::main(world), nullptr);
}

TEST(RenderCamera, ScreenPointsUseTheDefaultViewportHeadless) {
    World world;
    Camera* camera = world.CreateGameObject("cam")->AddComponent<Camera>();
    // The size is half the visible height, so 14 shows 28 units from top to bottom.
    camera->orthographicSize = 14;
    camera->transform()->SetPosition({10.5f, 4, -10});
    // The camera's own position lands in the middle of the 1280 by 720 default viewport.
    EXPECT_EQ(camera->WorldToScreenPoint({10.5f, 4, 0}), glm::vec2(640, 360));
    // Screen y grows downwards, so (0, 720) is the bottom left corner: y is 4 - 14 = -10, and x is
    // 10.5 - 14 * 16/9, about -14.39.
    const glm::vec3 world00 = camera->ScreenToWorldPoint({0, 720});
    EXPECT_NEAR(world00.x, 10.5f - 14 * 16.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(world00.y, -10, 1e-4f);
    glm::vec2 lo, hi;
    camera->VisibleRect(Camera::DefaultViewport(), lo, hi);
    EXPECT_NEAR(hi.y - lo.y, 28, 1e-4f);
    EXPECT_NEAR(lo.x, -14.39f, 0.01f);
}

}  // namespace
}  // namespace engine
