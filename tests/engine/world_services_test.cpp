#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/ads/InterstitialAd.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/sdk/consent/ConsentStore.h"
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

// Each run has its own clock, device, analytics, ad and consent settings and stored answer, and
// each world its own SDK state: nothing one changes reaches the other.
TEST(WorldServices, TwoRunsKeepTheirOwnDeviceAndSdkServices) {
    RunningWorld a("A");
    RunningWorld b("B");
    a.assets.Write("Settings/Ads.json", R"({ "simulation": { "fill": "always", "latency": 0.1 } })");
    b.assets.Write("Settings/Ads.json", R"({ "simulation": { "fill": "never", "latency": 0.1 } })");
    a.assets.Write("Settings/Consent.json", R"({ "simulation": { "region": "eea", "latency": 0 } })");
    b.assets.Write("Settings/Consent.json", R"({ "simulation": { "region": "other", "latency": 0 } })");
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            a.world.Frame(FRAME);
            b.world.Frame(FRAME);
        }
    };

    a.world.clock().UseFrameTime(true);
    ASSERT_TRUE(a.world.clock().SetTo("2030-01-01T00:00:00"));
    EXPECT_FALSE(b.world.clock().UsesFrameTime());
    EXPECT_NE(a.world.clock().NowUnixSeconds(), b.world.clock().NowUnixSeconds());
    EXPECT_NE(a.world.device().DeviceId(), b.world.device().DeviceId());
    a.world.analytics().LogEvent("only_a");
    EXPECT_FALSE(b.world.analytics().Contains("only_a"));

    // Each world's loads draw on its own run's fill.
    std::vector<std::string> loads;
    for (World* world : {&a.world, &b.world}) {
        ads::InterstitialAd::Load(*world, "unit", {}, [&](auto ad, const ads::LoadAdError* error) {
            loads.push_back(ad ? "filled" : error->message);
        });
    }
    frames(10);
    EXPECT_EQ(loads, (std::vector<std::string>{"filled", "No fill."}));

    // The stored answer and the consent status are those of the world asked.
    a.world.services().Get<consent::ConsentStore>().Write(consent::ConsentChoice::Accepted);
    EXPECT_EQ(b.world.services().Get<consent::ConsentStore>().Read(), consent::ConsentChoice::None);
    for (World* world : {&a.world, &b.world}) consent::ConsentInformation::Update(*world, {}, nullptr);
    frames(2);
    EXPECT_EQ(consent::ConsentInformation::GetConsentStatus(a.world), consent::ConsentStatus::Obtained);
    EXPECT_EQ(consent::ConsentInformation::GetConsentStatus(b.world), consent::ConsentStatus::NotRequired);
    consent::ConsentInformation::Reset(b.world);
    EXPECT_EQ(a.world.services().Get<consent::ConsentStore>().Read(), consent::ConsentChoice::Accepted);
}

}  // namespace
