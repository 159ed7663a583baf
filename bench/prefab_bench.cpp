#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/Prefab.h"

namespace {

using namespace engine;

class BenchMover : public Behaviour {
public:
    float speed = 0;
    glm::vec3 offset{0.0f};
    Ref<GameObject> target;
};

constexpr int GROUPS = 9;
constexpr int PIECES_PER_GROUP = 54;
constexpr int LOOSE_PIECES = 4;
// The root, 9 groups of 1 + 54 objects, and 4 loose pieces: 500 objects.
constexpr int OBJECT_COUNT = 1 + GROUPS * (1 + PIECES_PER_GROUP) + LOOSE_PIECES;
// Every object but the root has one component; the root and the groups have children.
constexpr int COMPONENT_COUNT = OBJECT_COUNT - 1;
constexpr int PARENT_COUNT = 1 + GROUPS;
// What an instance may cost on the heap, its destruction included: per object the object, its
// transform and its component list; per component the component; per parent its child list; and
// a few lists of the build and of the destruction as a whole. Nothing per field, name or reference.
constexpr int ALLOCATIONS_PER_OBJECT = 3;
constexpr int ALLOCATIONS_PER_BUILD = 32;
constexpr int ALLOCATION_BOUND =
    ALLOCATIONS_PER_OBJECT * OBJECT_COUNT + COMPONENT_COUNT + PARENT_COUNT + ALLOCATIONS_PER_BUILD;

std::string Piece(int i) {
    return R"({ "name": "Piece )" + std::to_string(i) + R"(", "layer": "Ground", "position": [)" +
           std::to_string(i % 30) + ", " + std::to_string(i / 30) + R"(, 0],
       "components": [{ "type": "BenchMover", "speed": 1.5, "offset": [1, 2, 0] }] })";
}

// A level-sized template: groups of pieces, each group pointing at its first piece.
std::string LevelJson() {
    std::string json = R"({ "name": "Bench Level", "children": [)";
    int piece = 0;
    for (int g = 0; g < GROUPS; ++g) {
        json += R"({ "name": "Group )" + std::to_string(g) +
                R"(", "components": [{ "type": "BenchMover", "target": "@Group )" + std::to_string(g) +
                R"(/Piece )" + std::to_string(piece) + R"(" }], "children": [)";
        for (int p = 0; p < PIECES_PER_GROUP; ++p) json += (p ? ", " : "") + Piece(piece++);
        json += "] }, ";
    }
    for (int p = 0; p < LOOSE_PIECES; ++p) json += (p ? ", " : "") + Piece(piece++);
    return json + "] }";
}

int CountObjects(const GameObject& o) {
    int n = 1;
    for (std::size_t i = 0; i < o.childCount(); ++i) n += CountObjects(*o.child(i));
    return n;
}

void BM_InstantiateAndDestroy500ObjectTemplate(benchmark::State& state) {
    World world;
    auto prefab = Prefab::Parse(LevelJson(), "Prefabs/Bench Level");
    if (!prefab) {
        state.SkipWithError("the bench template does not parse");
        return;
    }
    {
        GameObject* probe = Instantiate(world, *prefab);
        if (CountObjects(*probe) != OBJECT_COUNT ||
            !probe->FindChild("Group 0")->GetComponent<BenchMover>()->target) {
            state.SkipWithError("the bench template did not build as expected");
            return;
        }
        world.Destroy(probe);
        world.Frame(1.0 / 60);
    }
    const std::size_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        world.Destroy(Instantiate(world, *prefab));
        world.Frame(1.0 / 60);
    }
    const double perIteration = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                static_cast<double>(state.iterations());
    state.counters["objects"] = OBJECT_COUNT;
    state.counters["allocs/iter"] = perIteration;
    state.counters["allocs/object"] = perIteration / OBJECT_COUNT;
    if (perIteration > ALLOCATION_BOUND) {
        state.SkipWithError(("an instance made " + std::to_string(perIteration) +
                             " heap allocations, more than " + std::to_string(ALLOCATION_BOUND))
                                .c_str());
    }
}
BENCHMARK(BM_InstantiateAndDestroy500ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

TRICKSTEP_REGISTER_COMPONENT(BenchMover) {
    type.Field("speed", &BenchMover::speed)
        .Field("offset", &BenchMover::offset)
        .Field("target", &BenchMover::target);
}

BENCHMARK_MAIN();
