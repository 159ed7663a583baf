#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "AllocationCounter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/Prefab.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/UISystem.h"
#include "game/Enemy/RangedEnemy.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Player/PlayerController.h"
#include "game/Player/PlayerLife.h"
#include "game/Utilities/Constants.h"
#include "game/Utilities/GameStatics.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60;

// The play scene as the headless game runs it (input, silent audio, UI layout, no drawing), on a
// store that lives in memory, with LEVEL_SELECTED set to `level`.
struct HeadlessPlay {
    World world;
    InputSystem* input = nullptr;
    std::unique_ptr<SceneManager> scenes;

    explicit HeadlessPlay(int level) {
        world.device().SetHeadless(true);
        world.clock().UseFrameTime(true);
        world.prefs().SetInt("LEVEL_SELECTED", level);
        world.prefs().SetInt("LEVEL_REACHED", level);
        input = static_cast<InputSystem*>(world.AddSubsystem(std::make_unique<InputSystem>(false)));
        world.AddSubsystem(std::make_unique<AudioSystem>(true));
        static_cast<RenderSystem*>(world.AddSubsystem(std::make_unique<RenderSystem>()))->SetDrawing(false);
        world.AddSubsystem(std::make_unique<UISystem>());
        scenes = std::make_unique<SceneManager>(world);
    }
    ~HeadlessPlay() { scenes.reset(); }
    bool Start() { return scenes->LoadSceneNow("PlayScene"); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            world.clock().Tick(FRAME);
            world.Frame(FRAME);
        }
    }
    game::PlaySceneManager* manager() { return game::PlaySceneManager::Instance(world); }
};

// The play scene with `play`'s level loaded and the curtain gone; null (the benchmark skipped with
// the reason) when it did not get there.
game::PlaySceneManager* StartLevel(benchmark::State& state, HeadlessPlay& play) {
    if (!play.Start()) {
        state.SkipWithError("no PlayScene");
        return nullptr;
    }
    play.Frames(120);
    game::PlaySceneManager* manager = play.manager();
    if (!manager || !manager->levelManager) {
        state.SkipWithError("the level did not load");
        return nullptr;
    }
    return manager;
}

// The objects of a tree, its root included.
int CountObjects(Transform* root) {
    int objects = 0;
    std::vector<Transform*> open{root};
    while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        for (int i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
        ++objects;
    }
    return objects;
}

// Kept out of line so a profiler can count the steady frames of play alone:
//   valgrind --tool=callgrind --toggle-collect='*SteadyFrame*' ...
[[gnu::noinline]] void SteadyFrame(HeadlessPlay& play) {
    play.world.clock().Tick(FRAME);
    play.world.Frame(FRAME);
}

// One frame of play: the level loaded behind the curtain, the curtain gone, the character running
// into the wall left of the spawn (run force, contacts, dust and animation all live), the HUD laid
// out. Reported per level; the busiest one is the budget's.
void BM_PlayFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    HeadlessPlay play(level);
    game::PlaySceneManager* manager = StartLevel(state, play);
    if (!manager) return;
    play.input->InjectKey("a", true);
    play.Frames(120);
    bench::TimeSteadyFrames(
        state, [&] { SteadyFrame(play); }, "play");
    state.counters["objects"] = CountObjects(manager->levelContainerTransform.Get());
    state.counters["player_x"] = manager->playerController->transform()->position().x;
}

// The same frames while the character also jumps and dashes against the wall every 45 frames,
// as play does all the time: jump dust, dash burst, after-images from their pool.
void BM_PlayFrameJumpingAndDashing(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    HeadlessPlay play(level);
    if (!StartLevel(state, play)) return;
    play.input->InjectKey("a", true);
    long frame = 0;
    auto frameWithMoves = [&] {
        const long phase = frame++ % 90;
        if (phase == 0 || phase == 45) play.input->InjectKey("space", true);
        if (phase == 2 || phase == 47) play.input->InjectKey("space", false);
        if (phase == 10) play.input->InjectKey("leftShift", true);
        if (phase == 12) play.input->InjectKey("leftShift", false);
        play.world.clock().Tick(FRAME);
        play.world.Frame(FRAME);
    };
    // Two rounds first, so every pool has grown to what the moves need.
    for (int i = 0; i < 180; ++i) frameWithMoves();
    bench::TimeSteadyFrames(state, frameWithMoves, "play");
}
BENCHMARK(BM_PlayFrameJumpingAndDashing)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

// A box on the player's layer at `at` that ranged enemies watch and shoot at.
void AddDecoy(World& world, Transform* container, glm::vec2 at, glm::vec2 size) {
    GameObject* target = world.CreateGameObject("Decoy", container);
    target->SetLayer(world.services().Get<Layers>().NameToLayer("Player"));
    target->transform()->SetPosition({at, 0.0f});
    target->AddComponent<BoxCollider2D>()->SetSize(size);
}

// Ranged enemies shooting without a pause into the open air above level 0: each watches a decoy on
// the player's layer that its projectiles burst on, with a cooldown short enough that its whole
// pool is always in flight and every shot takes the first projectile back. The frame of play
// around them is BM_PlayFrame's.
void BM_PlayFrameUnderFire(benchmark::State& state) {
    HeadlessPlay play(0);
    game::PlaySceneManager* manager = StartLevel(state, play);
    if (!manager) return;
    Transform* container = manager->levelContainerTransform.Get();
    auto decoy = [&](glm::vec2 at, glm::vec2 size) { AddDecoy(play.world, container, at, size); };
    auto shooter = [&](const char* path, glm::vec2 at) {
        GameObject* enemy =
            Instantiate(play.world, *play.world.resources().Load(path), container, {at, 0.0f});
        auto* ranged = enemy->transform()->Find("Enemy")->gameObject()->GetComponent<game::RangedEnemy>();
        ranged->attackCooldown = 0.15f;
        return ranged;
    };
    int shooters = 0;
    for (float y : {3.5f, 6.5f, 9.5f, 12.5f}) {
        shooter("Prefabs/Objects/RangedEnemy", {20.0f, y});
        decoy({14.0f, y}, {0.6f, 1.0f});
        ++shooters;
    }
    for (float x : {-6.0f, 2.0f}) {
        shooter("Prefabs/Objects/AerialRangedEnemy", {x, 13.0f});
        decoy({x, 7.5f}, {1.0f, 0.6f});
        ++shooters;
    }
    play.input->InjectKey("a", true);
    play.Frames(300);
    bench::TimeSteadyFrames(
        state, [&] { SteadyFrame(play); }, "play under fire");
    state.counters["shooters"] = shooters;
}
BENCHMARK(BM_PlayFrameUnderFire)->Unit(benchmark::kMicrosecond);

// The shipped level with the most ranged enemies, each with its whole pool of projectiles in the
// air: a decoy on the player's layer at the far end of every enemy's sight and a cooldown shorter
// than a third of the shortest flight there (some shots burst on the walls first), so the pool is
// out but for a shot between its burst and its next launch ("in_flight" counts them at the end).
// This is the frame the budget is judged on; BM_PlayFrameUnderFire, in the open with a shorter
// cooldown, is the harsher stress figure.
void BM_PlayFrameShippedUnderFire(benchmark::State& state) {
    constexpr int LEVEL = 28;
    HeadlessPlay play(LEVEL);
    game::PlaySceneManager* manager = StartLevel(state, play);
    if (!manager) return;
    Transform* container = manager->levelContainerTransform.Get();
    std::vector<game::RangedEnemy*> shooters;
    container->gameObject()->GetComponentsInChildren(shooters);
    for (game::RangedEnemy* shooter : shooters) {
        const Bounds2D sight = shooter->SightBox();
        const glm::vec2 ahead =
            shooter->isAerial ? glm::vec2(0.0f, -1.0f) : glm::vec2(shooter->transform()->right());
        const float reach = 0.5f * glm::dot(glm::abs(ahead), sight.size) - 0.4f;
        AddDecoy(play.world, container, sight.center + ahead * reach, {0.6f, 1.0f});
        shooter->attackCooldown = 0.2f;
    }
    play.input->InjectKey("a", true);
    play.Frames(300);
    bench::TimeSteadyFrames(
        state,
        [&] {
            play.world.clock().Tick(FRAME);
            play.world.Frame(FRAME);
        },
        "level 28 under fire");
    int flying = 0, pooled = 0;
    for (const game::RangedEnemy* shooter : shooters) {
        for (const auto& bullet : shooter->bullets) {
            ++pooled;
            if (bullet && bullet->activeInHierarchy()) ++flying;
        }
    }
    state.counters["shooters"] = static_cast<double>(shooters.size());
    state.counters["in_flight"] = flying;
    state.counters["pooled"] = pooled;
}
BENCHMARK(BM_PlayFrameShippedUnderFire)->Unit(benchmark::kMicrosecond);

// A level load as the level loop does it once the curtain is up: the template (already parsed and
// cached), instantiated under the level container, its descriptor taken, the player given the
// level's gravity and placed at the spawn. The previous instance is destroyed outside the timing.
void BM_LevelLoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    HeadlessPlay play(level);
    game::PlaySceneManager* manager = StartLevel(state, play);
    if (!manager) return;
    if (!manager->levelContainerTransform || !manager->playerController) {
        state.SkipWithError("the play scene has no level container or player");
        return;
    }
    Transform* container = manager->levelContainerTransform.Get();
    game::PlayerController* controller = manager->playerController.Get();
    const std::string path = fmt::format("Prefabs/Levels/Level_{}", level);
    if (!play.world.resources().Load(path)) {
        state.SkipWithError("no level template");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = container->childCount() - 1; i >= 0; --i) Destroy(container->GetChild(i)->gameObject());
        play.Frames(1);
        state.ResumeTiming();

        const PrefabHandle prefab = play.world.resources().Load(path);
        GameObject* instance = Instantiate(play.world, *prefab, container, container->position());
        auto* descriptor = instance->GetComponent<game::LevelManagerNew>();
        controller->SetGravity(game::GameStatics::GRAVITY_DEFAULT + descriptor->levelGravity);
        controller->SetPosition(descriptor->PlayerSpawnTransform->position());
        controller->ResetState();
        controller->playerLife->Respawn();
        benchmark::DoNotOptimize(instance);
    }
}

// A synthetic level for measuring how the cost grows with the number of objects: copies of a
// shipped level side by side, one view width apart, each an instance of its template (so its
// references stay its own), under a root that starts the player in the first copy. Level 18
// holds 33 objects of many kinds: tile maps, a saw, a trampoline, move traps and their trigger
// areas, a checkpoint, cherries and the finish.
constexpr int SYNTHETIC_BASE_LEVEL = 18;
constexpr float SYNTHETIC_COPY_SPACING = 50;

std::string SyntheticCopies(int first, int count) {
    std::string children;
    for (int i = first; i < count; ++i) {
        if (!children.empty()) children += ", ";
        children += fmt::format(
            R"({{ "prefab": "Prefabs/Levels/Level_{}", "name": "Copy {}", "position": [{}, 0, 0] }})",
            SYNTHETIC_BASE_LEVEL, i, static_cast<float>(i) * SYNTHETIC_COPY_SPACING);
    }
    return children;
}

std::string SyntheticLevelJson(int copies) {
    return fmt::format(R"({{ "name": "Synthetic Level", "components": [{{ "type": "LevelManagerNew",
        "PlayerSpawnTransform": "@Copy 0/Spawn" }}], "children": [{}] }})",
                       SyntheticCopies(0, copies));
}

// BM_PlayFrame on the synthetic level of `copies` copies: the first copy is the level the play
// scene loaded, the others are added beside it under the level container.
void BM_SyntheticLevelFrame(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    HeadlessPlay play(SYNTHETIC_BASE_LEVEL);
    game::PlaySceneManager* manager = StartLevel(state, play);
    if (!manager) return;
    Transform* container = manager->levelContainerTransform.Get();
    if (copies > 1) {
        const auto extra = Prefab::Parse(
            fmt::format(R"({{ "name": "More Copies", "children": [{}] }})", SyntheticCopies(1, copies)),
            "Prefabs/Levels/More Copies");
        if (!extra || !Instantiate(play.world, *extra, container, container->position())) {
            state.SkipWithError("the synthetic level did not build");
            return;
        }
    }
    play.input->InjectKey("a", true);
    play.Frames(120);
    bench::TimeSteadyFrames(
        state, [&] { SteadyFrame(play); }, "the synthetic level");
    state.counters["objects"] = CountObjects(container);
    state.counters["player_x"] = manager->playerController->transform()->position().x;
}
BENCHMARK(BM_SyntheticLevelFrame)->Arg(1)->Arg(9)->Arg(90)->Unit(benchmark::kMicrosecond);

// A cold load of the synthetic level: nothing of it parsed yet (the resource store emptied), so
// it holds reading and parsing every template it names, building it under the level container
// and placing the player at its spawn, as BM_LevelLoad does. Kept out of line for a profiler:
//   valgrind --tool=callgrind --toggle-collect='*SyntheticColdLoad*' ...
[[gnu::noinline]] GameObject* SyntheticColdLoad(HeadlessPlay& play, const std::string& text,
                                                Transform* container, game::PlayerController* controller) {
    const auto prefab = Prefab::Parse(text, "Prefabs/Levels/Synthetic Level");
    GameObject* instance =
        prefab ? Instantiate(play.world, *prefab, container, container->position()) : nullptr;
    auto* descriptor = instance ? instance->GetComponent<game::LevelManagerNew>() : nullptr;
    if (!descriptor || !descriptor->PlayerSpawnTransform) return nullptr;
    controller->SetGravity(game::GameStatics::GRAVITY_DEFAULT + descriptor->levelGravity);
    controller->SetPosition(descriptor->PlayerSpawnTransform->position());
    controller->ResetState();
    controller->playerLife->Respawn();
    return instance;
}

void BM_SyntheticLevelColdLoad(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    HeadlessPlay play(SYNTHETIC_BASE_LEVEL);
    game::PlaySceneManager* manager = StartLevel(state, play);
    if (!manager) return;
    Transform* container = manager->levelContainerTransform.Get();
    game::PlayerController* controller = manager->playerController.Get();
    const std::string text = SyntheticLevelJson(copies);
    int objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = container->childCount() - 1; i >= 0; --i) Destroy(container->GetChild(i)->gameObject());
        play.Frames(1);
        play.world.resources().Clear();
        state.ResumeTiming();

        GameObject* instance = SyntheticColdLoad(play, text, container, controller);
        if (!instance) {
            state.SkipWithError("the synthetic level did not build");
            return;
        }

        state.PauseTiming();
        objects = CountObjects(instance->transform());
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_SyntheticLevelColdLoad)->Arg(1)->Arg(9)->Arg(90)->Unit(benchmark::kMicrosecond);

// Every level template the assets hold, so a new level is measured without touching this file.
int LevelCount() {
    World world;
    return static_cast<int>(world.resources().List(game::Constants::PATH_LEVEL_PREFAB).size());
}

}  // namespace

int main(int argc, char** argv) {
    const int levels = LevelCount();
    benchmark::RegisterBenchmark("BM_PlayFrame", BM_PlayFrame)
        ->DenseRange(0, levels - 1)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LevelLoad", BM_LevelLoad)
        ->DenseRange(0, levels - 1)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
