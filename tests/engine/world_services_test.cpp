#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/store/ObjectPool.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "tests/support/TempAssets.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60;

// An assets folder whose every file says which one it is: its own scene, template, layer name
// and sprite.
struct NamedAssets : testing_support::TempAssets {
    explicit NamedAssets(const std::string& tag) : TempAssets({"Start", "Only" + tag}) {
        Write("Resources/Prefabs/Thing.json", nlohmann::json{{"name", "Thing " + tag}}.dump());
        nlohmann::json layers = nlohmann::json::array({"Default", "", "", "", "", "UI", "", "", tag});
        Write("Settings/Layers.json", nlohmann::json{{"layers", layers}}.dump());
        Write("Sprites/Own.json",
              nlohmann::json{{"sprites", {{{"name", "Sprite" + tag}, {"size", {4, 4}}}}}}.dump());
    }
};

struct RunningWorld {
    explicit RunningWorld(const std::string& tag) : assets(tag) {}
    NamedAssets assets;
    World world{assets.services()};
    SceneManager scenes{world};
};

TEST(WorldServices, TwoWorldsOnTwoAssetsFoldersRunSideBySideWithoutCrossTalk) {
    auto a = std::make_unique<RunningWorld>("A");
    RunningWorld b("B");
    ASSERT_TRUE(a->scenes.LoadSceneNow("OnlyA"));
    ASSERT_TRUE(b.scenes.LoadSceneNow("OnlyB"));
    EXPECT_FALSE(a->scenes.Exists("OnlyB"));
    EXPECT_FALSE(b.scenes.Exists("OnlyA"));

    // Templates, layers and sprites each come from the world's own folder.
    const PrefabHandle thingA = a->world.resources().Load("Prefabs/Thing");
    const PrefabHandle thingB = b.world.resources().Load("Prefabs/Thing");
    ASSERT_TRUE(thingA && thingB);
    EXPECT_EQ(Instantiate(a->world, thingA)->name, "Thing A");
    EXPECT_EQ(Instantiate(b.world, thingB)->name, "Thing B");
    EXPECT_EQ(a->world.services().Get<Layers>().LayerToName(8), "A");
    EXPECT_EQ(b.world.services().Get<Layers>().LayerToName(8), "B");
    EXPECT_TRUE(a->world.sprites().Find("SpriteA"));
    EXPECT_FALSE(a->world.sprites().Find("SpriteB"));
    EXPECT_TRUE(b.world.sprites().Find("SpriteB"));

    // Each pool keeps its own instances; a free one in one world is never handed to the other.
    GameObject* pooledA = a->world.pool().Spawn(thingA);
    a->world.pool().Despawn(pooledA);
    GameObject* pooledB = b.world.pool().Spawn(thingB);
    EXPECT_NE(pooledB, pooledA);
    EXPECT_EQ(&pooledB->world(), &b.world);
    EXPECT_EQ(a->world.pool().FreeCount(thingA), 1u);
    EXPECT_EQ(b.world.pool().InstanceCount(thingB), 1u);

    // Asynchronous loads complete in the frames of the world that asked, with its template.
    std::vector<std::string> done;
    a->world.resources().LoadAsync(a->world.time(), "Prefabs/Thing",
                                   [&](PrefabHandle p) { done.push_back(p->name()); });
    b.world.resources().LoadAsync(b.world.time(), "Prefabs/Thing",
                                  [&](PrefabHandle p) { done.push_back(p->name()); });
    for (int i = 0; i < 3; ++i) {
        a->world.Frame(FRAME);
        b.world.Frame(FRAME);
    }
    EXPECT_EQ(done, (std::vector<std::string>{"Thing A", "Thing B"}));

    // Scene switches stay in their world, and one world going leaves the other running.
    a->scenes.LoadScene("Start");
    a->world.Frame(FRAME);
    EXPECT_EQ(a->scenes.GetActiveScene().name, "Start");
    EXPECT_EQ(b.scenes.GetActiveScene().name, "OnlyB");
    a.reset();
    b.world.Frame(FRAME);
    EXPECT_NE(b.world.Find("/In OnlyB"), nullptr);
    EXPECT_EQ(b.world.pool().InstanceCount(thingB), 1u);
}

}  // namespace
