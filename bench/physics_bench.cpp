/*
 * Times two physics operations on the same kind of scene: a fixed step while boxes bounce on
 * tiles, and a single box cast against the tiles. Both benchmarks build their own TileWorld, whose
 * constructor lays the tiles, drops the boxes and runs untimed steps so the bouncing is under way.
 * The step benchmark also reports heap allocations per step and the contact count at the end. The
 * cast benchmark runs no further steps and reports the share of casts that hit.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace engine;

// A level-sized world: 1000 separate static tiles (a long floor and raised ledges) and 50 boxes
// bouncing on them, so contacts keep starting and ending.
struct TileWorld {
    World world;
    PhysicsWorld* physics = nullptr;
    std::vector<Rigidbody2D*> bodies;

    TileWorld() {
        const int ground = world.services().Get<Layers>().NameToLayer("Ground");
        auto tile = [&](float x, float y) {
            GameObject* o = world.CreateGameObject("Tile");
            o->SetLayer(ground);
            o->transform()->SetPosition({x, y, 0.0f});
            auto* box = o->AddComponent<BoxCollider2D>();
            box->SetMaterial({.bounciness = 0.9f});
        };
        for (int x = 0; x < 400; ++x) tile(static_cast<float>(x), 0.0f);
        // Ledges start 7 apart but are 10 tiles long, so neighbours overlap in x; the height cycle
        // 3, 5, 7, 9 keeps them apart in y. Ledge 0 covers x 0 to 9 at y 3, ledge 1 covers x 7 to
        // 16 at y 5.
        for (int ledge = 0; ledge < 60; ++ledge) {
            const float x0 = static_cast<float>(ledge * 7);
            const float y = 3.0f + static_cast<float>(ledge % 4) * 2.0f;
            for (int i = 0; i < 10; ++i) tile(x0 + static_cast<float>(i), y);
        }
        for (int i = 0; i < 50; ++i) {
            GameObject* o = world.CreateGameObject("Body");
            // Starts run from x 4 to 396, over the floor, and y 12 is above the highest ledge at
            // 9.
            o->transform()->SetPosition({4.0f + static_cast<float>(i) * 8.0f, 12.0f, 0.0f});
            auto* box = o->AddComponent<BoxCollider2D>();
            box->SetSize({0.8f, 0.8f});
            box->SetMaterial({.bounciness = 0.9f});
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->gravityScale = 4.0f;
            rb->SetVelocity({static_cast<float>(i % 7) - 3.0f, 0.0f});
            bodies.push_back(rb);
        }
        physics = PhysicsWorld::Find(world);
        // Four simulated seconds, so the timing does not begin with all boxes in their first fall.
        for (int i = 0; i < 200; ++i) physics->FixedStep(0.02f);
    }

    // Bounces die out; a kick now and then keeps the bodies moving.
    void Kick(int round) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            // Picks 5 of the 50 bodies a round: round 1 kicks 9, 19, 29, 39 and 49, and ten rounds
            // in a row reach them all.
            if ((i + static_cast<std::size_t>(round)) % 10 == 0) bodies[i]->SetVelocity({3.0f, 15.0f});
        }
    }
};

void BM_StepTileWorld(benchmark::State& state) {
    TileWorld scene;
    int step = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (++step % 25 == 0) scene.Kick(step / 25);
        // Read after the kick, so allocations are counted for the step alone, though the kick's
        // time is still measured.
        const std::size_t before = bench::AllocationCount();
        scene.physics->FixedStep(0.02f);
        allocations += bench::AllocationCount() - before;
    }
    state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    state.counters["contacts"] = static_cast<double>(scene.physics->box2d().GetContactCount());
}
BENCHMARK(BM_StepTileWorld)->Unit(benchmark::kMicrosecond);

void BM_BoxCastTileWorld(benchmark::State& state) {
    TileWorld scene;
    const LayerMask ground = scene.world.services().Get<Layers>().Mask({"Ground", "SlipperyGround"});
    // The counter drives x from 0.3 to 379.3, which keeps the cast box over the 400 floor tiles.
    int i = 0;
    int hits = 0;
    for (auto _ : state) {
        ++i;
        // Bottom 0.02, 0.065, 0.11 and 0.155 above the floor: half of the casts reach it.
        const glm::vec2 origin(static_cast<float>(i % 380) + 0.3f,
                               1.02f + static_cast<float>(i % 4) * 0.045f);
        const RaycastHit2D hit =
            scene.world.physics().BoxCast(origin, {1.0f, 1.0f}, 0.0f, {0.0f, -1.0f}, 0.1f, ground);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit rate"] = benchmark::Counter(static_cast<double>(hits) / state.iterations());
}
BENCHMARK(BM_BoxCastTileWorld)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
