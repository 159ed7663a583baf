/*
 * Drives Toast through whole worlds, frame by frame, and checks what can be seen: text, alpha,
 * label scale, panel position and whether the pointer is blocked. The first Toast::Show in a scene
 * starts an asynchronous template load, a following frame puts the toast under the tagged layer,
 * and later calls reuse that object. The course is pop-in, hold, then fade, over within about 2.6
 * seconds of the load. A message is taken only while no other is loading or showing, so a test
 * that wants a second one first runs the course to its end.
 */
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
    // Declared after the world because its initializer, MakeLayer, creates the canvas in it;
    // members are built in declaration order.
    GameObject* layer = MakeLayer();

    // The log is shared by the process, so it is emptied once the members are built; what a test
    // finds there then comes from its own steps.
    ToastWorld() { Log::Clear(); }
    explicit ToastWorld(Services& services) : world(services) { Log::Clear(); }

    GameObject* MakeLayer() {
        GameObject* canvas = world.CreateGameObject("Canvas Popup 4");
        canvas->tag = Popups::TAG_CANVAS_POPUP_4;
        canvas->AddComponent<Canvas>();
        return canvas;
    }

    void Run(double seconds) {
        // The small margin stops rounding in the summed steps from adding a frame: six steps of
        // 1/60 may add up to just under 0.1, and Run(0.1) must still be 6 frames, not 7.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) world.Frame(FRAME);
    }

    // Shows a message and runs the frame that completes the template load.
    Toast& ShowAndLoad(const std::string& content) {
        Toast::Show(world, content);
        world.Frame(FRAME);
        EXPECT_NE(Toast::Instance(world), nullptr);
        return *Toast::Instance(world);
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
    Toast::Show(w.world, "Video ads not ready now");
    EXPECT_EQ(Toast::Instance(w.world), nullptr) << "the template loads asynchronously";
    w.world.Frame(FRAME);
    Toast* toast = Toast::Instance(w.world);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->gameObject()->parent(), w.layer);
    EXPECT_EQ(TextOf(*toast), "Video ads not ready now");
    EXPECT_FLOAT_EQ(toast->Canvas->alpha, 1.0f);
    EXPECT_EQ(RectTransform::Of(*toast->Render)->anchoredPosition, glm::vec2(0.0f, -125.0f));
    // IsStop reads true from the show until the fade has ended, so in these tests it means that
    // the toast is busy.
    EXPECT_TRUE(toast->IsStop);
    EXPECT_TRUE(toast->Canvas->blocksRaycasts) << "a showing toast can be tapped away";
    EXPECT_LT(LabelScale(*toast), 0.5f) << "the text pops in from nothing, one frame in";
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    w.Run(0.4);
    EXPECT_FLOAT_EQ(LabelScale(*toast), 1.0f);
    EXPECT_FALSE(toast->isClosing) << "holding";
    EXPECT_FLOAT_EQ(toast->Canvas->alpha, 1.0f);

    // This brings the toast to 1.6 s after the load frame, past the hold. Closing has begun and
    // alpha is falling, yet IsStop stays true until the fade is complete.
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
    Toast::Show(w.world, "during the hold");
    EXPECT_EQ(TextOf(toast), "first");
    w.Run(1.2);  // 2.2 s in: still fading
    Toast::Show(w.world, "during the fade");
    EXPECT_EQ(TextOf(toast), "first");

    // In all 2.6 s after the load frame, which is past the end of the fade; only from here on is a
    // new message accepted.
    w.Run(0.4);
    EXPECT_FALSE(toast.IsStop);
    EXPECT_EQ(TextOf(toast), "first") << "dropped messages are not queued";
    Toast::Show(w.world, "after the fade");
    EXPECT_EQ(TextOf(toast), "after the fade");
    EXPECT_TRUE(toast.IsStop);
    EXPECT_FLOAT_EQ(toast.Canvas->alpha, 1.0f);
}

TEST(Toast, PausedTimeHoldsANewToastAtScaleZero) {
    ToastWorld w;
    // Set before the message is shown, so the pop-in has no game time to advance on. The template
    // load does not depend on the time scale and still completes in one frame.
    w.world.time().SetTimeScale(0.0f);
    Toast& toast = w.ShowAndLoad("paused");
    w.Run(3.0);
    EXPECT_FLOAT_EQ(LabelScale(toast), 0.0f);
    EXPECT_TRUE(toast.IsStop);

    w.world.time().SetTimeScale(1.0f);
    // The 3 paused seconds counted for nothing: the full course still has to run from its start
    // once time moves again.
    w.Run(2.6);
    EXPECT_FALSE(toast.IsStop);
    EXPECT_FLOAT_EQ(toast.Canvas->alpha, 0.0f);
}

TEST(Toast, OneToastObjectPerSceneMadeAgainAfterASceneLoad) {
    ToastWorld w;
    Toast::Show(w.world, "one");
    Toast::Show(w.world, "two");  // before the template has come
    w.Run(0.1);
    // Both calls came before the load completed, yet there is one toast, it carries the first
    // text, and no second load is left pending.
    ASSERT_EQ(w.world.FindObjectsOfType<Toast>().size(), 1u);
    Toast* first = Toast::Instance(w.world);
    EXPECT_EQ(TextOf(*first), "one");
    EXPECT_EQ(w.world.resources().pendingAsyncLoads(), 0u);

    w.Run(2.6);
    Toast::Show(w.world, "three");
    EXPECT_EQ(Toast::Instance(w.world), first) << "the scene's toast is reused";
    EXPECT_EQ(w.world.FindObjectsOfType<Toast>().size(), 1u);

    Scene* next = w.world.CreateScene("Next", "Next", 1);
    // Taken before the switch, since ActiveScene would return the new scene afterwards. The new
    // scene is made active before the old one is unloaded, and from then on `first` must not be
    // used.
    Scene& old = w.world.ActiveScene();
    w.world.SetActiveScene(*next);
    w.world.UnloadScene(old);
    w.world.StartScene(*next);
    EXPECT_EQ(Toast::Instance(w.world), nullptr);
    // The new scene needs a tagged canvas of its own. MakeLayer does not update w.layer, which
    // still holds the first scene's canvas, so the new one is kept in a local.
    GameObject* layer = w.MakeLayer();
    w.ShowAndLoad("four");
    EXPECT_EQ(Toast::Instance(w.world)->gameObject()->parent(), layer);
    EXPECT_EQ(w.world.FindObjectsOfType<Toast>().size(), 1u);
}

TEST(Toast, TheToastDrawsAboveLaterSiblings) {
    ToastWorld w;
    Toast& toast = w.ShowAndLoad("on top");
    w.world.CreateGameObject("Popup opened later", w.layer->transform());
    // The toast must be finished first, or the next Show would be dropped and would not move it.
    // With two children under the layer, the toast has to end at index 1.
    w.Run(2.6);
    Toast::Show(w.world, "again");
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
    // A close by hand ends well before the normal course would, and leaves the panel slid up to y
    // 300. The next Show therefore has to put the position back to -125 as well as the text.
    w.Run(0.6);
    EXPECT_FLOAT_EQ(toast.Canvas->alpha, 0.0f);
    EXPECT_FLOAT_EQ(RectTransform::Of(*toast.Render)->anchoredPosition.y, 300.0f);
    EXPECT_FALSE(toast.IsStop);

    Toast::Show(w.world, "next");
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
        // Declared in this order so that the world is destroyed first, then the services it was
        // given, then the directory they read from.
        testing_support::TempDir assets;
        std::filesystem::create_directories(assets / "Resources/Prefabs");
        if (c.file) testing_support::WriteFile(assets / "Resources/Prefabs/Toast.json", c.file);
        Services services(assets.path());
        {
            ToastWorld w(services);
            Toast::Show(w.world, "lost");
            w.Run(0.2);
            EXPECT_EQ(Toast::Instance(w.world), nullptr);
            EXPECT_EQ(w.layer->childCount(), 0u);
        }
    }
}

// Each world has its own toast: a message in one neither shows on the other's toast nor, while
// its template loads, holds the other's message back.
TEST(Toast, TwoWorldsShowTheirOwnToasts) {
    ToastWorld a;
    ToastWorld b;
    Toast::Show(a.world, "in a");
    Toast::Show(b.world, "in b");
    // Both loads are pending before either world runs a frame, so a pending flag shared between
    // worlds would lose the second message.
    a.world.Frame(FRAME);
    b.world.Frame(FRAME);
    Toast* toastA = Toast::Instance(a.world);
    Toast* toastB = Toast::Instance(b.world);
    ASSERT_NE(toastA, nullptr);
    ASSERT_NE(toastB, nullptr);
    EXPECT_EQ(TextOf(*toastA), "in a");
    EXPECT_EQ(TextOf(*toastB), "in b");
    EXPECT_EQ(toastB->gameObject()->parent(), b.layer);
}

TEST(Toast, ASceneWithoutTheLayerCannotHostAToast) {
    // Built by hand because ToastWorld would add the layer. The request must end in a log line,
    // with no load left pending that could block a later message.
    World world;
    SceneManager scenes{world};
    Log::Clear();
    Toast::Show(world, "nowhere");
    world.Frame(FRAME);
    EXPECT_EQ(Toast::Instance(world), nullptr);
    EXPECT_EQ(world.resources().pendingAsyncLoads(), 0u);
    EXPECT_TRUE(Log::Contains("no active object tagged \"Canvas Popup 4\""));
}

}  // namespace
