// The counters of the real menu and play scenes, drawn at 1280x720: whatever the stored values,
// every label stays on one line inside its panel.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Window.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/Manager/HUDManager.h"
#include "game/Manager/UserManager.h"

using namespace engine;
using namespace game;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Loads a real scene, runs it and draws its UI into an offscreen window, so labels are measured as
// they are actually rendered. Preferences are wiped before and after each test, so neither stored
// counters nor a chosen level carry over to the next one.
class HudCounters : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        ASSERT_TRUE(window.OpenOffscreen(1280, 720));
        world.AddSubsystem(&ui);
    }
    void TearDown() override { PlayerPrefs::DeleteAll(); }

    void Draw() {
        Renderer& renderer = *window.renderer();
        renderer.BeginFrame(Color::Black());
        ui.Draw(renderer);
        renderer.EndFrame();
    }

    // The label's rendered line sits inside `panel` (and inside its own box).
    void ExpectInside(const char* labelPath, const char* panelPath, const std::string& value) {
        // An ASSERT in here leaves just this helper, so the calling test goes on to its next
        // check. Call Draw() first, because the rendered size is read from surface().
        const GameObject* object = world.Find(labelPath);
        ASSERT_NE(object, nullptr) << labelPath;
        const Text* label = object->GetComponent<Text>();
        ASSERT_NE(label, nullptr) << labelPath;
        ASSERT_NE(label->surface(), nullptr) << labelPath << " " << value;
        const RectF& box = label->rectTransform()->screenRect();
        const RectF& panel = world.Find(panelPath)->GetComponent<RectTransform>()->screenRect();
        EXPECT_EQ(label->layout().lines.size(), 1u) << labelPath << " " << value;
        EXPECT_LE(label->surface()->w, box.w + 0.5f) << labelPath << " " << value;
        EXPECT_LE(label->surface()->h, box.h + 0.5f) << labelPath << " " << value;
        EXPECT_GE(box.x, panel.x) << labelPath;
        EXPECT_LE(box.x + box.w, panel.x + panel.w + 0.5f) << labelPath;
    }

    // Members are destroyed in reverse order: scenes, world, ui, window. The world therefore goes
    // while the UI system registered with it still exists.
    Window window;
    UISystem ui;
    World world;
    SceneManager scenes{world};
};

// Texts from 1 to 11 characters long: the minimum int prints as -2147483648, one character more
// than the maximum.
const int VALUES[] = {
    0, 7, 9999, 10000, 123456, 99999999, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};

TEST_F(HudCounters, CoinsAndLivesFitTheirPanelsForAnyStoredValue) {
    for (const char* scene : {"Menu", "PlayScene"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(scenes.LoadSceneNow(scene));
        world.Frame(FRAME);
        UserManager* user = UserManager::Instance();
        HUDManager* hud = HUDManager::Instance();
        ASSERT_NE(user, nullptr);
        ASSERT_NE(hud, nullptr);
        for (int value : VALUES) {
            // Starts from a copy of the current data, so just the two counters change and the
            // other fields are handed back as they were.
            UserData data = user->userData();
            data.Coin = value;
            data.LifeCount = value;
            user->SetUserData(data);
            // The refresh handlers are called directly, so the result does not depend on
            // SetUserData notifying the HUD.
            hud->OnUserCoinChange();
            hud->OnUserLivesChange();
            Draw();
            ASSERT_EQ(hud->m_textCointQuantity->text, std::to_string(value))
                << "the counter shows the value whole";
            ExpectInside("/Canvas/HUD/Coins", "/Canvas/HUD/CoinBar", std::to_string(value));
            ExpectInside("/Canvas/HUD/Lives", "/Canvas/HUD/LifeBar", std::to_string(value));
        }
    }
}

TEST_F(HudCounters, TheLevelLabelFitsItsBarForAnyLevel) {
    for (int level : {0, 123456, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(level);
        // Stored before the load, so the choice is in place when the scene starts. The 60 frames
        // below then run one second of scene time.
        PlayerPrefs::SetInt("LEVEL_SELECTED", level);
        ASSERT_TRUE(scenes.LoadSceneNow("PlayScene"));
        for (int i = 0; i < 60; ++i) world.Frame(FRAME);
        Draw();
        ExpectInside("/Canvas/HUD/Level", "/Canvas/HUD/LevelBar", std::to_string(level));
    }
}

}  // namespace
