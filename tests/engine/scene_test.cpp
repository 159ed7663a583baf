/*
 * Loads scenes from the test data by name, path and index and checks what the switch does to
 * objects, lifecycle hooks and references. SceneManager works on the fixture's world: LoadScene
 * switches at the end of a frame, LoadSceneNow at once, and LoadSceneAsync over several frames
 * with activation held back on request. The probes in store_probes.h write their hooks into one
 * global list, which Take empties, so a test sees just the events since its last look. Errors come
 * from the global log and scene changes from the manager's own callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "store_probes.h"

using namespace engine;
using namespace store_test;

namespace {

constexpr double FRAME = 1.0 / 60;

std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    for (const auto& line : Log::Lines()) {
        if (line.level == LogLevel::Error) errors.push_back(line.text);
    }
    return errors;
}

// Looks for the whole text of an event, so a probe's id and its described references have to match
// exactly.
bool Has(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Clear();
        Log::SetQuiet(true);
        // The event list is global and outlives a fixture, so leftovers of an earlier test are
        // dropped here.
        g_events.clear();
        scenes.activeSceneChanged.Add([this](const SceneInfo& from, const SceneInfo& to) {
            changes.push_back(from.name + " -> " + to.name);
        });
    }
    // The quiet setting belongs to the global log, so it is put back for tests that run later in
    // the same program.
    void TearDown() override { Log::SetQuiet(false); }

    // Hands over the events so far and leaves the list empty.
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }

    // Services come before the world and the world before the scene manager because each is built
    // from the one above; they are taken down the other way round. The path is joined from string
    // literals while compiling.
    Services services{TRICKSTEP_SOURCE_DIR "/tests/engine/data"};
    World world{services};
    SceneManager scenes{world};
    std::vector<std::string> changes;
};

TEST_F(SceneTest, TheBuildListFindsScenesByNamePathAndIndex) {
    EXPECT_EQ(scenes.sceneCountInBuildSettings(), 4);
    EXPECT_EQ(scenes.SceneNameAt(0), "Start Screen");
    ASSERT_NE(scenes.FindScene("Scenes/Start Screen"), nullptr);
    EXPECT_EQ(scenes.FindScene("Scenes/Start Screen")->buildIndex, 0);
    EXPECT_EQ(scenes.FindScene("Menu")->path, "Scenes/Menu");
    EXPECT_EQ(scenes.FindScene(2)->name, "Arena");
    // Scenes are known by a path without its extension, and the four indices run from 0 to 3, so 4
    // is the first one past the end.
    EXPECT_FALSE(scenes.Exists("Scenes/Menu.json"));
    EXPECT_FALSE(scenes.Exists(4));
    EXPECT_FALSE(scenes.Exists(-1));
}

TEST_F(SceneTest, LoadSceneSwitchesAtTheEndOfTheFrameKeepingDontDestroyOnLoad) {
    GameObject* keeper = world.CreateGameObject("Keeper");
    keeper->AddComponent<StoreProbe>()->id = "keeper";
    DontDestroyOnLoad(keeper);
    GameObject* doomed = world.CreateGameObject("Doomed");
    doomed->AddComponent<StoreProbe>()->id = "doomed";
    // Drops the events of the setup, so that the list holds just what the loads cause.
    Take();

    struct Case {
        std::function<void()> load;
        std::string scene;
        int buildIndex;
    };
    // One load by name, one by path and one by index, each starting from the scene that the one
    // before left active.
    const std::vector<Case> cases = {
        {[this] { scenes.LoadScene("Menu"); }, "Menu", 1},
        {[this] { scenes.LoadScene("Scenes/Start Screen"); }, "Start Screen", 0},
        {[this] { scenes.LoadScene(2); }, "Arena", 2},
    };
    // The name of the active scene before anything has been loaded.
    std::string previous = "Untitled";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        c.load();
        EXPECT_EQ(scenes.GetActiveScene().name, previous);  // not before the end of the frame
        world.Frame(FRAME);
        const SceneInfo active = scenes.GetActiveScene();
        EXPECT_EQ(active.name, c.scene);
        EXPECT_EQ(active.buildIndex, c.buildIndex);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back(), previous + " -> " + c.scene);
        previous = c.scene;
    }
    EXPECT_EQ(changes.size(), 3u);
    // The message is worked out only if the check fails, and then there is a first error to show.
    EXPECT_TRUE(Errors().empty()) << Errors()[0];

    const auto events = Take();
    EXPECT_TRUE(Has(events, "OnDisable doomed"));
    EXPECT_TRUE(Has(events, "OnDestroy doomed"));
    EXPECT_FALSE(Has(events, "OnDisable keeper"));
    EXPECT_FALSE(keeper->IsDestroyed());
    EXPECT_EQ(world.Find("Keeper"), keeper);
    // The menu came and went: lifecycle in order, the hidden object never woke.
    EXPECT_TRUE(Has(events, "Awake menu target=/Canvas/HUD/Coins children=0"));
    EXPECT_LT(std::find(events.begin(), events.end(), "OnDestroy menu"),
              std::find(events.begin(), events.end(), "Awake splash target=none children=0"));
    EXPECT_FALSE(Has(events, "Awake hidden target=none children=0"));
    // The arena's template instance and an absolute reference into it.
    GameObject* referee = world.Find("/Referee");
    ASSERT_NE(referee, nullptr);
    // The reference was read from the scene file and must lead to the object inside the instance,
    // the same one that a search by path finds.
    EXPECT_EQ(referee->GetComponent<StoreProbe>()->target.Get(), world.Find("/Arena Spike/Blade"));
}

TEST_F(SceneTest, SceneReferencesAndCallsBindAcrossTheScene) {
    // Switches before it returns, so no frame is needed before looking at the objects.
    ASSERT_TRUE(scenes.LoadSceneNow("Menu"));
    GameObject* menu = world.Find("/StartMenu");
    ASSERT_NE(menu, nullptr);
    auto* probe = menu->GetComponent<StoreProbe>();
    GameObject* coins = world.Find("/Canvas/HUD/Coins");
    EXPECT_EQ(probe->target.Get(), coins);
    // A relative path in a scene file starts at the scene's roots.
    EXPECT_EQ(probe->peer.Get(), coins->GetComponent<StoreProbe>());
    // The call list was filled from the scene file. Its entry leads to the method registered as
    // "Use" with the argument "start", which the probe adds to its list.
    probe->onUse.Invoke();
    EXPECT_EQ(probe->used, std::vector<std::string>{"start"});
    EXPECT_EQ(changes, std::vector<std::string>{"Untitled -> Menu"});
}

// Destroys other objects from inside its own OnDestroy, that is, while an unload is walking over
// the scene. The victims are plain pointers, so they must still be valid when the hook runs.
struct Destroyer : Behaviour {
    std::vector<GameObject*> victims;
    void OnDestroy() override {
        for (GameObject* v : victims) world().Destroy(v);
    }
};

TEST_F(SceneTest, HooksThatDestroyObjectsDuringAnUnloadAreSafe) {
    ASSERT_TRUE(scenes.LoadSceneNow("Menu"));
    // A Ref and not a plain pointer, because it can be asked after the object is gone: it then
    // tests false.
    Ref<GameObject> keeper = world.CreateGameObject("Keeper");
    DontDestroyOnLoad(keeper.Get());
    // Roots go last to first: StartMenu's hook names Canvas, still untouched, and a survivor.
    auto* destroyer = world.Find("/StartMenu")->AddComponent<Destroyer>();
    destroyer->victims = {world.Find("/Canvas"), keeper.Get()};
    // A destroy queued before the switch, of an object the unload frees.
    world.Destroy(world.Find("/Canvas/HUD"));
    ASSERT_TRUE(scenes.LoadSceneNow("Start Screen"));
    // Works off the destroys still queued. The keeper's takes effect although a scene load alone
    // would have spared it, and the one for HUD names an object that went with the old scene.
    world.Frame(FRAME);
    EXPECT_FALSE(keeper);
    EXPECT_EQ(scenes.GetActiveScene().name, "Start Screen");
    EXPECT_NE(world.Find("/Splash"), nullptr);
}

TEST_F(SceneTest, UnknownScenesAndUnreadableFilesChangeNothing) {
    ASSERT_TRUE(scenes.LoadSceneNow("Menu"));
    Take();
    changes.clear();
    struct Case {
        std::function<void()> load;
        const char* error;
    };
    // The first three fail while the name or index is looked up. "Missing" gets past that and
    // fails when its file is read, which is why each case also runs a frame before it looks at the
    // log.
    const std::vector<Case> cases = {
        {[this] { scenes.LoadScene("Options"); }, "LoadScene: no scene \"Options\" in the build list"},
        {[this] { scenes.LoadScene(9); }, "LoadScene: no scene at build index 9"},
        {[this] { EXPECT_EQ(scenes.LoadSceneAsync("Options"), nullptr); },
         "LoadSceneAsync: no scene \"Options\""},
        {[this] { scenes.LoadScene("Missing"); }, "Scenes/Missing.json: cannot read the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Log::Clear();
        c.load();
        world.Frame(FRAME);
        const auto errors = Errors();
        ASSERT_FALSE(errors.empty());
        // Searching backwards from position 0 can match there and nowhere else, so this tests that
        // the error begins with the expected text.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        EXPECT_EQ(scenes.GetActiveScene().name, "Menu");
        EXPECT_NE(world.Find("/StartMenu"), nullptr);
    }
    EXPECT_TRUE(changes.empty());
    // No hook ran, so a failed load does not even begin to take down the old scene.
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneTest, AsyncLoadWaitsForActivation) {
    ASSERT_TRUE(scenes.LoadSceneNow("Start Screen"));
    Take();
    auto op = scenes.LoadSceneAsync("Menu");
    ASSERT_NE(op, nullptr);
    // Set before the first frame runs, so the load stops short of the switch and waits.
    op->allowSceneActivation = false;
    int completed = 0;
    op->completed.Add([&](AsyncOperation& done) {
        EXPECT_TRUE(done.isDone());
        ++completed;
    });
    // Five frames are more than the load needs. Progress stays at 0.9, the last tenth being the
    // activation itself.
    for (int i = 0; i < 5; ++i) world.Frame(FRAME);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // Built but not alive: no hooks ran and nothing of it can be found.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(world.Find("/StartMenu"), nullptr);
    // The one probe found belongs to the start screen. Those of the waiting menu exist already but
    // must stay hidden from searches.
    EXPECT_EQ(world.FindObjectsOfType<StoreProbe>().size(), 1u);
    EXPECT_EQ(scenes.GetActiveScene().name, "Start Screen");

    op->allowSceneActivation = true;
    // Giving permission does nothing by itself; the switch happens inside the next frame.
    EXPECT_FALSE(op->isDone());
    world.Frame(FRAME);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    // The callback ran once, and isDone was already true inside it.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(scenes.GetActiveScene().name, "Menu");
    EXPECT_NE(world.Find("/StartMenu"), nullptr);
    const auto events = Take();
    EXPECT_TRUE(Has(events, "OnDestroy splash"));
    EXPECT_TRUE(Has(events, "Awake menu target=/Canvas/HUD/Coins children=0"));
    EXPECT_EQ(changes.back(), "Start Screen -> Menu");
}

TEST_F(SceneTest, AsyncLoadAllowedFromTheStartActivatesOnTheNextFrame) {
    auto op = scenes.LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);
    // Loading and activating take a frame each, so the operation is not done after the first one
    // even though nothing holds it back.
    world.Frame(FRAME);
    EXPECT_FALSE(op->isDone());
    world.Frame(FRAME);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(scenes.GetActiveScene().name, "Menu");

    Log::Clear();
    auto broken = scenes.LoadSceneAsync("Missing");
    world.Frame(FRAME);
    // A load that fails counts as done as well, so code waiting for isDone does not wait for ever;
    // failed tells the two apart.
    EXPECT_TRUE(broken->isDone());
    EXPECT_TRUE(broken->failed());
    EXPECT_EQ(scenes.GetActiveScene().name, "Menu");
}

}  // namespace
