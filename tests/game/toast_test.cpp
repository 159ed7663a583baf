#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Utilities/Popups.h"
#include "game/Utilities/Toast.h"
#include "tests/support/RunGame.h"

using namespace engine;
using namespace game;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A world with a scene manager (it completes template loads) and a "Canvas Popup 4" layer.
struct ToastWorld {
    World world;
    SceneManager scenes{world};
    GameObject* layer = MakeLayer();

    ToastWorld() { Log::Clear(); }
    explicit ToastWorld(Services& services) : world(services) { Log::Clear(); }

    GameObject* MakeLayer() {
        GameObject* canvas = world.CreateGameObject("Canvas Popup 4");
        canvas->tag = Popups::TAG_CANVAS_POPUP_4;
        canvas->AddComponent<Canvas>();
        return canvas;
    }

    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += FRAME) world.Frame(FRAME);
    }

    // Shows a message and runs the frame that completes the template load.
    Toast& ShowAndLoad(const std::string& content) {
        Toast::Show(content);
        world.Frame(FRAME);
        EXPECT_NE(Toast::Instance(), nullptr);
        return *Toast::Instance();
    }
};

std::string TextOf(const Toast& toast) {
    return toast.TxtContent->text;
}
float LabelScale(const Toast& toast) {
    return toast.TxtContent->transform()->localScale().x;
}

TEST(Toast, TheFirstMessageComesOneLoadLaterUnderTheLayerAndRunsItsCourse) {
    ToastWorld w;
    Toast::Show("Video ads not ready now");
    EXPECT_EQ(Toast::Instance(), nullptr) << "the template loads asynchronously";
    w.world.Frame(FRAME);
    Toast* toast = Toast::Instance();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->gameObject()->parent(), w.layer);
    EXPECT_EQ(TextOf(*toast), "Video ads not ready now");
    EXPECT_FLOAT_EQ(toast->Canvas->alpha, 1.0f);
    EXPECT_EQ(RectTransform::Of(*toast->Render)->anchoredPosition, glm::vec2(0.0f, -125.0f));
    EXPECT_TRUE(toast->IsStop);
    EXPECT_TRUE(toast->Canvas->blocksRaycasts) << "a showing toast can be tapped away";
    EXPECT_LT(LabelScale(*toast), 0.5f) << "the text pops in from nothing, one frame in";
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    w.Run(0.4);
    EXPECT_FLOAT_EQ(LabelScale(*toast), 1.0f);
    EXPECT_FALSE(toast->isClosing) << "holding";
    EXPECT_FLOAT_EQ(toast->Canvas->alpha, 1.0f);

    w.Run(1.2);
    EXPECT_TRUE(toast->isClosing);
    EXPECT_LT(toast->Canvas->alpha, 1.0f) << "fading";
    EXPECT_TRUE(toast->IsStop);

    w.Run(1.0);
    EXPECT_FLOAT_EQ(toast->Canvas->alpha, 0.0f);
    EXPECT_FALSE(toast->IsStop);
    EXPECT_FALSE(toast->Bg->activeSelf());
    EXPECT_FALSE(toast->Canvas->blocksRaycasts) << "the faded toast lets the pointer through";
}

TEST(Toast, AMessageWhileOneShowsIsDroppedAndOneAfterTheFadeShows) {
    ToastWorld w;
    Toast& toast = w.ShowAndLoad("first");
    w.Run(1.0);
    Toast::Show("during the hold");
    EXPECT_EQ(TextOf(toast), "first");
    w.Run(1.2);  // 2.2 s in: still fading
    Toast::Show("during the fade");
    EXPECT_EQ(TextOf(toast), "first");

    w.Run(0.4);
    EXPECT_FALSE(toast.IsStop);
    EXPECT_EQ(TextOf(toast), "first") << "dropped messages are not queued";
    Toast::Show("after the fade");
    EXPECT_EQ(TextOf(toast), "after the fade");
    EXPECT_TRUE(toast.IsStop);
    EXPECT_FLOAT_EQ(toast.Canvas->alpha, 1.0f);
}

TEST(Toast, PausedTimeHoldsANewToastAtScaleZero) {
    ToastWorld w;
    w.world.time().SetTimeScale(0.0f);
    Toast& toast = w.ShowAndLoad("paused");
    w.Run(3.0);
    EXPECT_FLOAT_EQ(LabelScale(toast), 0.0f);
    EXPECT_TRUE(toast.IsStop);

    w.world.time().SetTimeScale(1.0f);
    w.Run(2.6);
    EXPECT_FALSE(toast.IsStop);
    EXPECT_FLOAT_EQ(toast.Canvas->alpha, 0.0f);
}

TEST(Toast, OneToastObjectPerSceneMadeAgainAfterASceneLoad) {
    ToastWorld w;
    Toast::Show("one");
    Toast::Show("two");  // before the template has come
    w.Run(0.1);
    ASSERT_EQ(FindObjectsOfType<Toast>().size(), 1u);
    Toast* first = Toast::Instance();
    EXPECT_EQ(TextOf(*first), "one");
    EXPECT_EQ(w.world.resources().pendingAsyncLoads(), 0u);

    w.Run(2.6);
    Toast::Show("three");
    EXPECT_EQ(Toast::Instance(), first) << "the scene's toast is reused";
    EXPECT_EQ(FindObjectsOfType<Toast>().size(), 1u);

    Scene* next = w.world.CreateScene("Next", "Next", 1);
    Scene& old = w.world.ActiveScene();
    w.world.SetActiveScene(*next);
    w.world.UnloadScene(old);
    w.world.StartScene(*next);
    EXPECT_EQ(Toast::Instance(), nullptr);
    GameObject* layer = w.MakeLayer();
    w.ShowAndLoad("four");
    EXPECT_EQ(Toast::Instance()->gameObject()->parent(), layer);
    EXPECT_EQ(FindObjectsOfType<Toast>().size(), 1u);
}

TEST(Toast, TheToastDrawsAboveLaterSiblings) {
    ToastWorld w;
    Toast& toast = w.ShowAndLoad("on top");
    w.world.CreateGameObject("Popup opened later", w.layer->transform());
    w.Run(2.6);
    Toast::Show("again");
    EXPECT_EQ(toast.transform()->GetSiblingIndex(), static_cast<int>(w.layer->childCount()) - 1);
}

TEST(Toast, EarlyCloseIsTakenOnlyDuringTheHold) {
    ToastWorld w;
    Toast& toast = w.ShowAndLoad("close me");
    toast.OnCloseToast();  // popping in
    w.Run(0.5);
    EXPECT_FLOAT_EQ(toast.Canvas->alpha, 1.0f) << "a close during the pop-in is ignored";
    EXPECT_FALSE(toast.isClosing);

    // The panel on the template is bound to the close.
    toast.Render->GetComponent<Button>()->Press();
    EXPECT_TRUE(toast.isClosing);
    w.Run(0.6);
    EXPECT_FLOAT_EQ(toast.Canvas->alpha, 0.0f);
    EXPECT_FLOAT_EQ(RectTransform::Of(*toast.Render)->anchoredPosition.y, 300.0f);
    EXPECT_FALSE(toast.IsStop);

    Toast::Show("next");
    EXPECT_EQ(TextOf(toast), "next");
    EXPECT_EQ(RectTransform::Of(*toast.Render)->anchoredPosition, glm::vec2(0.0f, -125.0f));
}

TEST(Toast, ATemplateThatIsMissingOrNoToastShowsNothing) {
    const struct {
        const char* name;
        const char* file;  // null: no template at all
    } cases[] = {
        {"missing", nullptr},
        {"not a toast", R"({ "name": "Toast", "components": [{ "type": "CanvasGroup" }] })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir assets;
        std::filesystem::create_directories(assets / "Resources/Prefabs");
        if (c.file) testing_support::WriteFile(assets / "Resources/Prefabs/Toast.json", c.file);
        Services services(assets.path());
        {
            ToastWorld w(services);
            Toast::Show("lost");
            w.Run(0.2);
            EXPECT_EQ(Toast::Instance(), nullptr);
            EXPECT_EQ(w.layer->childCount(), 0u);
        }
    }
}

TEST(Toast, ASceneWithoutTheLayerCannotHostAToast) {
    World world;
    SceneManager scenes{world};
    Log::Clear();
    Toast::Show("nowhere");
    world.Frame(FRAME);
    EXPECT_EQ(Toast::Instance(), nullptr);
    EXPECT_EQ(world.resources().pendingAsyncLoads(), 0u);
    EXPECT_TRUE(Log::Contains("no active object tagged \"Canvas Popup 4\""));
}

}  // namespace
