#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Window.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/ads/InterstitialAd.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/sdk/consent/ConsentStore.h"
#include "engine/store/ObjectPool.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIScript.h"
#include "engine/ui/UISystem.h"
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

// A world as the game runs one, drawn into `renderer`: input, drawing and UI systems, a camera,
// a canvas with a button and a label, and a jump action bound to space.
struct PlayingWorld : RunningWorld {
    PlayingWorld(const std::string& tag, Renderer* renderer) : RunningWorld(tag) {
        input = static_cast<InputSystem*>(world.AddSubsystem(std::make_unique<InputSystem>()));
        world.AddSubsystem(std::make_unique<RenderSystem>(renderer));
        ui = static_cast<UISystem*>(world.AddSubsystem(std::make_unique<UISystem>()));
        camera = world.CreateGameObject("Camera " + tag)->AddComponent<Camera>();
        canvas = world.CreateGameObject("Canvas")->AddComponent<Canvas>();
        canvas->gameObject()->AddComponent<RectTransform>();
        GameObject* buttonObject = Child("Button", {0.5f, 0.5f}, {0.9f, 0.9f});
        buttonObject->AddComponent<Image>();
        button = buttonObject->AddComponent<Button>();
        button->clicked.Add([this] { ++clicks; });
        label = Child("Label", {0.1f, 0.1f}, {0.4f, 0.4f})->AddComponent<Text>();
        label->text = "World " + tag;
        actions = InputActionAsset::FromText(R"({ "maps": [ { "name": "Player",
            "actions": [ { "name": "Jump", "type": "Button" } ],
            "bindings": [ { "path": "<Keyboard>/space", "action": "Jump" } ] } ] })",
                                             "Jump" + tag + ".json");
        actions->BindTo(*input);
        actions->Enable();
    }
    GameObject* Child(const std::string& name, glm::vec2 min, glm::vec2 max) {
        GameObject* o = world.CreateGameObject(name, canvas->transform());
        o->AddComponent<RectTransform>()->SetAnchors(min, max);
        return o;
    }
    bool Jumped() const { return actions->FindAction("Jump")->WasPressedThisFrame(); }

    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    Text* label = nullptr;
    int clicks = 0;
    std::unique_ptr<InputActionAsset> actions;
};

// Cameras, canvases, labels, selectables and input actions belong to their world: frames of two
// worlds interleave, and each sees, lays out, draws and hears only its own.
TEST(WorldServices, TwoWorldsKeepTheirOwnCamerasCanvasesLabelsSelectablesAndActions) {
    Window window;
    ASSERT_TRUE(window.OpenOffscreen(320, 180));
    auto owned = std::make_unique<PlayingWorld>("A", window.renderer());
    PlayingWorld& a = *owned;
    PlayingWorld b("B", window.renderer());
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            a.world.Frame(FRAME);
            b.world.Frame(FRAME);
        }
    };
    frames(1);

    EXPECT_EQ(Camera::main(a.world), a.camera);
    EXPECT_EQ(Camera::main(b.world), b.camera);
    EXPECT_EQ(Camera::AllCameras(a.world).size(), 1u);
    EXPECT_EQ(Canvas::RootCanvases(a.world), std::vector<Canvas*>{a.canvas});
    EXPECT_EQ(Canvas::RootCanvases(b.world), std::vector<Canvas*>{b.canvas});
    EXPECT_EQ(Selectable::AllActive(a.world), std::vector<Selectable*>{a.button});
    EXPECT_EQ(EventSystem::Of(b.world), &b.ui->events());

    // Each draws its own label once, into its own count.
    EXPECT_EQ(Text::rasterisationCount(a.world), 1u);
    EXPECT_EQ(Text::rasterisationCount(b.world), 1u);
    a.label->text = "World A again";
    frames(1);
    EXPECT_EQ(Text::rasterisationCount(a.world), 2u);
    EXPECT_EQ(Text::rasterisationCount(b.world), 1u);

    // A screen set for one world leaves the other's layout alone, and its layout passes too.
    a.ui->SetScreen({1920, 1080}, {0, 0, 1920, 1080});
    const unsigned passB = Canvas::layoutPass(b.world);
    Canvas::LayoutAll(a.world);
    EXPECT_EQ(Canvas::layoutPass(b.world), passB);
    EXPECT_TRUE(b.button->rectTransform()->laidOut());
    EXPECT_FLOAT_EQ(a.canvas->scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(b.canvas->scaleFactor(), Canvas::ScaleFactorFor({320, 180}, {1920, 1080}, 0.5f));

    // A key pressed in one world's input jumps only there, in that world's frame.
    a.input->InjectKey("space", true);
    frames(1);
    EXPECT_TRUE(a.Jumped());
    EXPECT_FALSE(b.Jumped());
    EXPECT_FALSE(b.actions->FindAction("Jump")->IsPressed());

    // A click reaches only the button of the world clicked.
    std::string error;
    ASSERT_TRUE(UIScript::Click(b.world, "/Canvas/Button", error)) << error;
    EXPECT_EQ(b.clicks, 1);
    EXPECT_EQ(a.clicks, 0);

    // One world going leaves the other's cameras, canvases and actions whole.
    owned.reset();
    b.world.Frame(FRAME);
    EXPECT_EQ(Camera::main(b.world), b.camera);
    EXPECT_EQ(Canvas::RootCanvases(b.world), std::vector<Canvas*>{b.canvas});
    b.input->InjectKey("space", true);
    b.world.Frame(FRAME);
    EXPECT_TRUE(b.Jumped());
}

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
