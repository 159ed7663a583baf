/*
 * Pins down how the three singleton bases behave, then checks two helpers: the delayed callback
 * and the preference accessors. Each singleton test builds its own World, adds instances to game
 * objects and asks Instance(world) which one answers, so no instance carries over from test to
 * test. Where a duplicate must go, a frame is run before the check. The bases differ in what a
 * second instance does: it takes over, it loses its whole object, or it loses just its component.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"
#include "game/Manager/AdsManager/PersistentSingleton.h"
#include "game/Utilities/GameStatics.h"
#include "game/Utilities/PlayerPrefsManager.h"
#include "game/Utilities/SceneSingleton.h"
#include "game/Utilities/Singleton.h"

using namespace engine;
using namespace game;

namespace {

// At 60 frames a second, 60 frames make one second of game time at time scale 1.
constexpr double FRAME = 1.0 / 60.0;

struct TestManager : Singleton<TestManager> {};
struct TestSceneManager : SceneSingleton<TestSceneManager> {};
// Instance creates the object itself when the world has none, and OBJECT_NAME is the name that
// object gets.
struct TestService : PersistentSingleton<TestService> {
    static constexpr const char* OBJECT_NAME = "TestService";
};

// Replaces the active scene by a fresh one, as a scene load does.
Scene& SwitchScene(World& world, const char* name) {
    Scene* next = world.CreateScene(name, name, 1);
    // The old scene must be taken before SetActiveScene, since ActiveScene would give the new one
    // afterwards and the unload would hit the wrong scene.
    Scene& old = world.ActiveScene();
    world.SetActiveScene(*next);
    world.UnloadScene(old);
    world.StartScene(*next);
    return *next;
}

TEST(Singletons, NonPersistentSingletonTakesTheNewestInstance) {
    World world;
    auto* first = world.CreateGameObject("First")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(world), first);
    auto* second = world.CreateGameObject("Second")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(world), second);
    // No frame runs between the destroy and the check, so the instance must read as empty at once.
    // The first instance is still alive, yet the lookup does not fall back to it.
    Destroy(second->gameObject());
    EXPECT_EQ(TestManager::Instance(world), nullptr) << "a destroyed instance reads as empty";
}

TEST(Singletons, PersistentSingletonSurvivesASceneLoadAndTheCopyGoes) {
    World world;
    GameObject* original = world.CreateGameObject("Audio");
    // The component is added to an inactive object so that the flag is already true when the
    // activation comes. That activation moves the object to the persistent scene, out of reach of
    // the later unload.
    original->SetActive(false);
    auto* kept = original->AddComponent<TestManager>();
    kept->IsPersistence = true;
    original->SetActive(true);
    EXPECT_EQ(original->scene(), &world.PersistentScene());

    SwitchScene(world, "Second");
    // The copy has a name of its own so that the two lookups by path can tell which object
    // survived.
    GameObject* copy = world.CreateGameObject("Audio copy");
    copy->SetActive(false);
    copy->AddComponent<TestManager>()->IsPersistence = true;
    copy->SetActive(true);
    world.Frame(FRAME);
    EXPECT_EQ(TestManager::Instance(world), kept);
    EXPECT_EQ(world.Find("/Audio copy"), nullptr) << "the copy's whole object is destroyed";
    EXPECT_NE(world.Find("/Audio"), nullptr);
}

TEST(Singletons, SecondSceneSingletonDestroysItsOwnObjectAndLogs) {
    World world;
    // The log is shared by the whole process, so lines of earlier tests must go before Contains
    // can prove anything.
    Log::Clear();
    auto* first = world.CreateGameObject("PlaySceneManager")->AddComponent<TestSceneManager>();
    GameObject* copy = world.CreateGameObject("Copy");
    copy->AddComponent<TestSceneManager>();
    world.Frame(FRAME);
    EXPECT_EQ(TestSceneManager::Instance(world), first);
    EXPECT_EQ(world.Find("/Copy"), nullptr);
    // The line names the object that holds the place first, then the duplicate.
    EXPECT_TRUE(Log::Contains("PlaySceneManager Copy An instance of this singleton already exists"));
}

TEST(Singletons, SceneSingletonReadsAbsentOnceDestroyed) {
    World world;
    auto* first = world.CreateGameObject("A")->AddComponent<TestSceneManager>();
    Destroy(first->gameObject());
    EXPECT_EQ(TestSceneManager::Instance(world), nullptr);
    // The destroyed instance must not count as an existing one, or this newcomer would be rejected
    // as a duplicate.
    auto* second = world.CreateGameObject("B")->AddComponent<TestSceneManager>();
    EXPECT_EQ(TestSceneManager::Instance(world), second);
}

TEST(Singletons, PersistentSingletonIsMadeOnFirstUseAndALaterCopyLosesOnlyItsBehaviour) {
    World world;
    TestService* made = TestService::Instance(world);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name, "TestService");
    EXPECT_EQ(made->gameObject()->scene(), &world.PersistentScene());
    EXPECT_EQ(TestService::Instance(world), made);

    GameObject* holder = world.CreateGameObject("Holder");
    // Unlike a persistent TestManager copy, which takes its object with it, this duplicate loses
    // the component alone, so other components on the holder would live on.
    holder->AddComponent<TestService>();
    world.Frame(FRAME);
    EXPECT_EQ(TestService::Instance(world), made);
    EXPECT_NE(world.Find("/Holder"), nullptr) << "its object stays";
    EXPECT_EQ(holder->GetComponent<TestService>(), nullptr);

    SwitchScene(world, "Next");
    EXPECT_EQ(TestService::Instance(world), made) << "lives for the whole run";
}

// Whether a manager outlives its scene is the scene author's choice, so every manager built on
// the two per-scene bases takes its flag from scene data.
// Each world registers its own instances: one in another world neither answers for this one nor
// makes this one's copy a duplicate.
TEST(Singletons, TwoWorldsKeepTheirOwnInstancesOfEachBase) {
    World a;
    World b;
    auto* managerA = a.CreateGameObject("Manager")->AddComponent<TestManager>();
    auto* sceneA = a.CreateGameObject("Scene manager")->AddComponent<TestSceneManager>();
    auto* serviceA = a.CreateGameObject("Service")->AddComponent<TestService>();
    GameObject* persistentB = b.CreateGameObject("Manager");
    persistentB->SetActive(false);
    auto* managerB = persistentB->AddComponent<TestManager>();
    managerB->IsPersistence = true;
    persistentB->SetActive(true);
    auto* sceneB = b.CreateGameObject("Scene manager")->AddComponent<TestSceneManager>();
    // Gives a wrongly scheduled destruction in this world the chance to happen before the checks
    // below.
    b.Frame(FRAME);

    EXPECT_EQ(TestManager::Instance(a), managerA);
    EXPECT_EQ(TestManager::Instance(b), managerB);
    EXPECT_FALSE(managerB->IsDestroyed()) << "a persistent one is the first of its own world";
    EXPECT_EQ(TestSceneManager::Instance(a), sceneA);
    EXPECT_EQ(TestSceneManager::Instance(b), sceneB);
    EXPECT_FALSE(sceneB->IsDestroyed());
    EXPECT_EQ(TestService::Instance(a), serviceA);
    // This world has no service yet, so the call must create one rather than answer with the other
    // world's.
    TestService* serviceB = TestService::Instance(b);
    ASSERT_NE(serviceB, nullptr);
    EXPECT_NE(serviceB, serviceA);
    EXPECT_EQ(&serviceB->world(), &b) << "made in the world that asked";
}

TEST(Singletons, EveryPerSceneManagerTakesItsPersistenceFlagFromSceneData) {
    const ComponentRegistry& registry = ComponentRegistry::Get();
    // The flag goes by two names, and each has to match the registered field for scene data to
    // reach it.
    const std::pair<const char*, const char*> managers[] = {
        {"AudioManager", "IsPersistence"},     {"FirebaseManager", "IsPersistence"},
        {"HUDManager", "IsPersistence"},       {"MenuManager", "IsPersistence"},
        {"PlayerController", "IsPersistence"}, {"TransitionSceneManager", "IsPersistence"},
        {"UMPManager", "IsPersistence"},       {"UserManager", "IsPersistence"},
        {"PlaySceneManager", "persistent"},    {"LevelManager", "persistent"},
        {"CameraShaker", "persistent"}};
    for (const auto& [type, flag] : managers) {
        const TypeInfo* info = registry.FindComponent(type);
        // Must stop the test on a missing type, because the next line dereferences the pointer.
        ASSERT_NE(info, nullptr) << type;
        EXPECT_NE(registry.FindField(*info, flag), nullptr) << type << "." << flag;
    }
}

TEST(GameStaticsTest, DoSomeThingWaitsGameTimeAndHoldsAtTimeScaleZero) {
    World world;
    auto* host = world.CreateGameObject("Host")->AddComponent<TestManager>();
    int calls = 0;
    world.time().SetTimeScale(0);
    host->StartCoroutine(GameStatics::DoSomeThing(1.0f, [&] { ++calls; }));
    // 120 frames are two seconds of frame time, twice the delay, so a wait that ignored the time
    // scale would have fired.
    for (int i = 0; i < 120; ++i) world.Frame(FRAME);
    EXPECT_EQ(calls, 0) << "no callback while time stands still";
    world.time().SetTimeScale(1);
    // 59 frames make about 0.983 s, just short of the delay. The two frames after them reach about
    // 1.017 s, which leaves open which of the two fires the callback.
    for (int i = 0; i < 59; ++i) world.Frame(FRAME);
    EXPECT_EQ(calls, 0);
    world.Frame(FRAME);
    world.Frame(FRAME);
    EXPECT_EQ(calls, 1);
    host->StartCoroutine(GameStatics::DoSomeThing(0.5f, nullptr));
    // 40 frames are about 0.67 s, past the 0.5 s delay, so the routine must have finished and left
    // the world's list.
    for (int i = 0; i < 40; ++i) world.Frame(FRAME);
    EXPECT_EQ(world.routines().Count(), 0u) << "an empty callback is fine";
}

TEST(PlayerPrefsManagerTest, FreshInstallDefaults) {
    PreferencesStore store;
    EXPECT_EQ(PlayerPrefsManager::LevelSelected(store), 0);
    EXPECT_EQ(PlayerPrefsManager::LevelReached(store), 0);
    EXPECT_EQ(PlayerPrefsManager::PlayerLife(store), 3);
    EXPECT_EQ(PlayerPrefsManager::CountTimeInGame(store), 0);
    EXPECT_EQ(PlayerPrefsManager::TotalLevel(store), 0);
    // Nothing is stored under this key or the next, so the reads return the default passed in.
    EXPECT_FLOAT_EQ(store.GetFloat("MusicVolume", 1.0f), 1.0f);
    EXPECT_EQ(store.GetInt(GameStatics::IS_GAME_RATED, 0), 0);
    PlayerPrefsManager::SetLevelReached(store, 4);
    EXPECT_EQ(store.GetInt("LEVEL_REACHED"), 4) << "written straight to the store";
    // Written past the manager, after it has already read this key as 0, so a cached value would
    // show up here.
    store.SetInt("LEVEL_SELECTED", 2);
    EXPECT_EQ(PlayerPrefsManager::LevelSelected(store), 2) << "read at every access, nothing cached";
}

}  // namespace
