/*
 * Steps a World frame by frame and checks a ParticleSystem through its particle count, playing
 * state and bounds. Each test gets a small one-shot system from MakeSystem, changes the fields it
 * needs and then runs fixed 1/60 s frames, so elapsed time is simply frames / 60.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {

constexpr double FRAME = 1.0 / 60;

ParticleSystem* MakeSystem(World& world, bool playOnAwake = true) {
    GameObject* o = world.CreateGameObject("FX");
    // The object stays inactive while the fields are set, so that a system with playOnAwake starts
    // on activation with its final settings, not the defaults.
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->loop = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 12}};
    // Equal ends of the range remove the randomness, so the burst's particles all die together.
    ps->startLifetime = {0.4f, 0.4f};
    ps->maxParticles = 50;
    ps->seed = 7;
    o->SetActive(true);
    return ps;
}

TEST(RenderParticles, ABurstEmitsItsCountAndParticlesDieAtTheirLifetime) {
    World world;
    ParticleSystem* ps = MakeSystem(world);
    world.Frame(FRAME);
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->isPlaying());
    // 0.4 s of life: alive after 0.38 s, gone by 0.42 s.
    for (int i = 0; i < 22; ++i) world.Frame(FRAME);
    EXPECT_EQ(ps->particleCount(), 12);
    for (int i = 0; i < 3; ++i) world.Frame(FRAME);
    EXPECT_EQ(ps->particleCount(), 0);
    for (int i = 0; i < 10; ++i) world.Frame(FRAME);
    EXPECT_FALSE(ps->isPlaying());  // a one-shot system ends with its last particle
}

TEST(RenderParticles, ThePoolNeverGrowsPastMaxParticles) {
    World world;
    ParticleSystem* ps = MakeSystem(world);
    ps->loop = true;
    ps->rateOverTime = 500;
    ps->bursts = {{0.0f, 40}, {0.25f, 40}};
    ps->Play();
    const std::size_t capacity = ps->poolCapacity();
    int peak = 0;
    for (int i = 0; i < 120; ++i) {
        world.Frame(FRAME);
        peak = std::max(peak, ps->particleCount());
        EXPECT_EQ(ps->poolCapacity(), capacity);
    }
    // At 500 a second living 0.4 s, about 200 particles would be alive, so the cap of 50 must be
    // reached but never passed.
    EXPECT_EQ(peak, 50);
}

TEST(RenderParticles, RateAndLoopedBurstsEmitOverTime) {
    World world;
    ParticleSystem* ps = MakeSystem(world, false);
    ps->loop = true;
    ps->bursts = {{0.0f, 3}};
    ps->rateOverTime = 30;
    // Long lives and a high cap keep every emitted particle countable.
    ps->startLifetime = {10, 10};
    ps->maxParticles = 1000;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    // 0.75 s: the bursts of two 0.5 s loops, plus 22.5 particles from the rate.
    for (int i = 0; i < 45; ++i) world.Frame(FRAME);
    EXPECT_NEAR(ps->particleCount(), 3 * 2 + 22, 1);
}

TEST(RenderParticles, StopEndsEmittingAndClearEmptiesTheSystem) {
    World world;
    ParticleSystem* ps = MakeSystem(world);
    ps->loop = true;
    ps->rateOverTime = 60;
    world.Frame(FRAME);
    ps->Stop();
    // Stopped at once, although particles are still alive.
    EXPECT_FALSE(ps->isPlaying());
    const int out = ps->particleCount();
    world.Frame(FRAME);
    EXPECT_EQ(ps->particleCount(), out);  // no new ones; the old ones live on
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST(RenderParticles, GravityPullsParticlesDownAndTimeScaleFreezesThem) {
    World world;
    ParticleSystem* ps = MakeSystem(world);
    ps->bursts = {{0.0f, 1}};
    ps->startSpeed = {0, 0};
    ps->gravityModifier = 1;
    ps->startLifetime = {5, 5};
    ps->simulationSpace = ParticleSpace::World;
    world.Frame(FRAME);
    glm::vec2 lo, hi;
    ASSERT_TRUE(ps->WorldBounds(lo, hi));
    // The middle of the bounds is the position of the only particle, whatever its size.
    const float before = (lo.y + hi.y) * 0.5f;
    for (int i = 0; i < 30; ++i) world.Frame(FRAME);
    ASSERT_TRUE(ps->WorldBounds(lo, hi));
    const float after = (lo.y + hi.y) * 0.5f;
    EXPECT_NEAR(before - after, 0.5f * 9.81f * 0.25f, 0.15f);  // half a second of fall
    world.time().SetTimeScale(0);
    world.Frame(FRAME);
    ASSERT_TRUE(ps->WorldBounds(lo, hi));
    // Exact equality: with time scale 0 the frame must not move the particle at all.
    EXPECT_EQ((lo.y + hi.y) * 0.5f, after);
    world.time().SetTimeScale(1);
}

TEST(RenderParticles, TheSameSeedGivesTheSameParticles) {
    // Builds a fresh world on each call, so the two runs share only the seed and settings.
    auto bounds = [] {
        World world;
        ParticleSystem* ps = MakeSystem(world);
        for (int i = 0; i < 10; ++i) world.Frame(FRAME);
        glm::vec2 lo, hi;
        ps->WorldBounds(lo, hi);
        return glm::vec4(lo, hi);
    };
    EXPECT_EQ(bounds(), bounds());
}

}  // namespace
}  // namespace engine
