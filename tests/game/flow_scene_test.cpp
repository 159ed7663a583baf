/*
 * Checks how the game moves between scenes: the two curtains and their callbacks, the HUD's
 * counters and delayed scene changes, the menu's counting at its start and the loading label.
 * FlowWorld steps a world at a fixed frame length and builds the transition and HUD objects in
 * code, with small animator controllers whose clip events call back into the managers. Tests that
 * change scenes declare a TestAssets first, create the world on its services and recognise a
 * loaded scene by its "In <name>" object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Animator.h"
#include "engine/render/AnimatorController.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "game/Manager/GoToNextScene.h"
#include "game/Manager/HUDManager.h"
#include "game/Manager/LoadingTextAnim.h"
#include "game/Manager/MenuManager.h"
#include "game/Manager/TransitionCloseWhenFinish.h"
#include "game/Manager/TransitionSceneManager.h"
#include "game/Manager/UserManager.h"
#include "tests/support/TempAssets.h"

using namespace engine;
using namespace game;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// An assets folder of its own: three empty scenes in the build list and `levels` level templates.
struct TestAssets : testing_support::TempAssets {
    explicit TestAssets(int levels) : TempAssets({"Start Screen", "Menu", "PlayScene"}) {
        // Numbering starts at 0, so 3 levels give Level_0 to Level_2 and 0 levels write no
        // template at all.
        for (int i = 0; i < levels; ++i) {
            Write("Resources/Prefabs/Levels/Level_" + std::to_string(i) + ".json",
                  nlohmann::json{{"name", "Level_" + std::to_string(i)}}.dump());
        }
    }
};

// The transition as scenes build it: animator2 on a "Curtain" child plays "Show", whose last
// moment calls TransitionCloseWhenFinish; the close/open curtain on the manager's own object.
std::shared_ptr<const AnimatorController> CurtainController() {
    // Hidden is the default state and carries no event, so a curtain that was merely switched on
    // never ends by itself; Show has to be played. Its event sits at 0.5, the very end of a clip
    // that does not loop, and names its target as "Component.Method".
    return AnimatorController::Parse(nlohmann::json::parse(R"({
        "defaultState": "Hidden",
        "states": [{"name": "Hidden", "clip": "Hidden"}, {"name": "Show", "clip": "Show"}],
        "clips": {"Hidden": {"length": 1, "loop": true},
                  "Show": {"length": 0.5, "loop": false,
                           "events": [{"t": 0.5, "call": "TransitionCloseWhenFinish.FinishTransitionAnim"}]}}})"),
                                     "curtain test controller");
}

// Closing does not lead to opening by itself. The close clip calls FinishCloseAnim at its end and
// then holds until triggerOpenAnim is set, which leaves the length of the closed phase to the
// manager. Opening returns to Idle on its own when its clip is over.
std::shared_ptr<const AnimatorController> CloseOpenController() {
    return AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": [{"name": "triggerOpenAnim", "type": "trigger"}],
        "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "TransitionCloseAnim", "clip": "Close"},
                   {"name": "TransitionOpenAnim", "clip": "Open"}],
        "transitions": [{"from": "TransitionCloseAnim", "to": "TransitionOpenAnim",
                         "conditions": [{"trigger": "triggerOpenAnim"}]},
                        {"from": "TransitionOpenAnim", "to": "Idle", "exitTime": 1}],
        "clips": {"Idle": {"length": 1, "loop": true},
                  "Close": {"length": 0.3, "loop": false,
                            "events": [{"t": 0.3, "call": "TransitionSceneManager.FinishCloseAnim"}]},
                  "Open": {"length": 0.3, "loop": false,
                           "events": [{"t": 0.3, "call": "TransitionSceneManager.FinishOpenAnim"}]}}})"),
                                     "close/open test controller");
}

struct FlowWorld {
    World world;
    SceneManager scenes{world};

    FlowWorld() { Clear(); }
    explicit FlowWorld(testing_support::TempAssets& assets) : world(assets.services()) { Clear(); }
    // Leftover log lines or preferences would otherwise satisfy checks that look for a message or
    // a stored count.
    void Clear() {
        Log::Clear();
        world.prefs().DeleteAll();
    }
    ~FlowWorld() {
        world.time().SetTimeScale(1.0f);
        world.prefs().DeleteAll();
    }

    void Run(double seconds) {
        // The margin of 1e-9 absorbs rounding in the running sum: after 30 steps t may lie a hair
        // under 0.5, and without the margin a 31st frame would run. A remainder shorter than a
        // frame is rounded up to a whole one.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) world.Frame(FRAME);
    }

    // Built inactive so every component wakes with its fields set, as from a scene file.
    TransitionSceneManager* MakeTransition() {
        GameObject* root = world.CreateGameObject("Transition");
        root->SetActive(false);
        GameObject* curtain = world.CreateGameObject("Curtain", root->transform());
        // Switched off separately from root, so activating root below leaves the curtain hidden
        // until a transition starts.
        curtain->SetActive(false);
        // Each animator shares an object with the component its clip events name: this one with
        // TransitionSceneManager, the curtain's with TransitionCloseWhenFinish.
        auto* close = root->AddComponent<Animator>();
        close->controller = CloseOpenController();
        auto* show = curtain->AddComponent<Animator>();
        show->controller = CurtainController();
        curtain->AddComponent<TransitionCloseWhenFinish>();
        auto* mask = root->AddComponent<Mask>();
        // Starts off, so a test that finds the graphic on knows that the manager turned it on.
        mask->showMaskGraphic = false;
        auto* manager = root->AddComponent<TransitionSceneManager>();
        manager->animator = close;
        manager->animator2 = show;
        // Has to match the state name in CurtainController.
        manager->nameAnimation2 = "Show";
        manager->mask = mask;
        root->SetActive(true);
        world.Frame(FRAME);
        return manager;
    }

    HUDManager* MakeHud() {
        GameObject* hud = world.CreateGameObject("HUDManager");
        GameObject* panel = world.CreateGameObject("LeftPanel", hud->transform());
        GameObject* cheat = world.CreateGameObject("Cheat", hud->transform());
        // Unlike in MakeTransition, the component is added to an active object and gets its fields
        // afterwards. The frame at the end lets the HUD work with them before a test looks at it.
        auto* manager = hud->AddComponent<HUDManager>();
        manager->_leftPanel = panel;
        manager->CheatSectionGO = cheat;
        manager->m_textCointQuantity =
            world.CreateGameObject("Coins", hud->transform())->AddComponent<Text>();
        manager->m_textCountLife = world.CreateGameObject("Lives", hud->transform())->AddComponent<Text>();
        world.Frame(FRAME);
        return manager;
    }
};

TEST(Transition, ShowsOnceAndEndsWithTheCallbackStoredLast) {
    FlowWorld w;
    TransitionSceneManager* transition = w.MakeTransition();
    EXPECT_FALSE(transition->IsActivating());

    std::vector<std::string> calls;
    transition->StartTransition2([&] { calls.push_back("first"); });
    EXPECT_TRUE(transition->IsActivating());
    EXPECT_EQ(transition->animator2->currentStateName(), "Show");
    w.Run(0.25);
    // Already showing: only the callback changes, the animation keeps its course.
    transition->StartTransition2([&] { calls.push_back("second"); });
    // 0.25 s into a clip of 0.5 s the normalized time is about 0.5; after a restart it would be
    // close to 0.
    EXPECT_GT(transition->animator2->normalizedTime(), 0.3f) << "the animation was not restarted";
    // Now 0.45 s after the start, with the clip still running; 0.6 s after it the end event has
    // fired. Had the second call restarted the clip, the end would have moved to 0.75 s and the
    // later check would fail.
    w.Run(0.2);
    EXPECT_TRUE(transition->IsActivating());
    EXPECT_TRUE(calls.empty());
    w.Run(0.15);
    EXPECT_FALSE(transition->IsActivating()) << "the clip event at the end hides the curtain";
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    // The ended transition's callback does not fire again for the next one.
    transition->StartTransition2(nullptr);
    w.Run(0.6);
    EXPECT_FALSE(transition->IsActivating());
    EXPECT_EQ(calls.size(), 1u);
}

TEST(Transition, TheCurtainEndsItselfWithoutARegisteredManager) {
    FlowWorld w;
    GameObject* curtain = w.world.CreateGameObject("Curtain");
    // The method is called directly, with no animator and no TransitionSceneManager in the scene,
    // so the component has to switch off its object without help.
    curtain->AddComponent<TransitionCloseWhenFinish>()->FinishTransitionAnim();
    EXPECT_FALSE(curtain->activeSelf());
}

TEST(Transition, QClosesWaitsAndOpensTheCurtainThenCallsBack) {
    // Declared before the world, which is given a pointer to it as a subsystem, so the world is
    // destroyed first.
    InputSystem input;
    FlowWorld w;
    w.world.AddSubsystem(&input);
    TransitionSceneManager* transition = w.MakeTransition();
    EXPECT_TRUE(transition->mask->showMaskGraphic) << "the mask graphic covers the scene's first moments";

    // Held for a single frame and then released, which makes it one press.
    input.InjectKey("q", true);
    w.world.Frame(FRAME);
    input.InjectKey("q", false);
    EXPECT_EQ(transition->animator->currentStateName(), "TransitionCloseAnim");
    EXPECT_FALSE(transition->mask->showMaskGraphic);
    // The close clip ends at 0.3 s. At 0.5 s the curtain is still held shut and at 0.7 s it is
    // opening, so the hold has to end between the two.
    w.Run(0.3 + 0.2);
    EXPECT_EQ(transition->animator->currentStateName(), "TransitionCloseAnim") << "closed for delayTime";
    w.Run(0.2);
    EXPECT_EQ(transition->animator->currentStateName(), "TransitionOpenAnim");

    int done = 0;
    // Lets the first round open fully and return to Idle, so that the second one starts from rest.
    w.Run(1.0);
    transition->StartCloseAnim([&] { ++done; });
    // Closing, hold and 0.2 s of the 0.3 s opening clip. The callback is due at that clip's end,
    // about 0.1 s later and well within the next wait.
    w.Run(0.3 + 0.3 + 0.2);
    EXPECT_EQ(done, 0) << "the callback waits for the curtain to open";
    w.Run(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(transition->animator->currentStateName(), "Idle");
}

TEST(Transition, TheMaskGraphicGoesAfterTwoSeconds) {
    FlowWorld w;
    TransitionSceneManager* transition = w.MakeTransition();
    // MakeTransition has already run one frame, so the two checks fall at about 1.92 and 2.12 s of
    // the scene's life.
    w.Run(1.9);
    EXPECT_TRUE(transition->mask->showMaskGraphic);
    w.Run(0.2);
    EXPECT_FALSE(transition->mask->showMaskGraphic);
}

TEST(Hud, CountersFollowTheUserRecord) {
    FlowWorld w;
    auto* user = w.world.CreateGameObject("UserManager")->AddComponent<UserManager>();
    HUDManager* hud = w.MakeHud();
    EXPECT_EQ(hud->m_textCointQuantity->text, std::to_string(user->userData().Coin));
    EXPECT_EQ(hud->m_textCountLife->text, std::to_string(user->userData().LifeCount));
    EXPECT_FALSE(hud->_leftPanel->activeSelf());

    user->AddUserCoin(250);
    // This may take away more lives than the user has. The label is compared with the record and
    // not with a computed number, so the check holds whatever lower limit the record applies.
    user->AddLives(-4);
    EXPECT_EQ(hud->m_textCointQuantity->text, std::to_string(user->userData().Coin));
    EXPECT_EQ(hud->m_textCountLife->text, std::to_string(user->userData().LifeCount));
    EXPECT_EQ(hud->GetGoldTransform(), hud->m_textCointQuantity->transform());

    hud->gameObject()->SetActive(false);
    // A single coin is enough to make the record differ from a label that no longer follows it.
    user->AddUserCoin(1);
    EXPECT_NE(hud->m_textCointQuantity->text, std::to_string(user->userData().Coin))
        << "a hidden HUD stops listening";
}

TEST(Hud, AUserManagerWakingAfterTheHudStillReachesTheCounters) {
    FlowWorld w;
    HUDManager* hud = w.MakeHud();
    auto* user = w.world.CreateGameObject("UserManager")->AddComponent<UserManager>();
    // The HUD woke when there was no UserManager to listen to. Switching it off and on runs its
    // enabling again, now with one present.
    hud->gameObject()->SetActive(false);
    hud->gameObject()->SetActive(true);
    user->AddUserCoin(7);
    EXPECT_EQ(hud->m_textCointQuantity->text, std::to_string(user->userData().Coin));
}

TEST(Hud, TheDeveloperSectionShowsAtEveryMultipleOfThePeriod) {
    FlowWorld w;
    HUDManager* hud = w.MakeHud();
    // The table below is worked out for a period of 5, so the test stops here if the constant
    // changes.
    ASSERT_EQ(HUDManager::CHEAT_SECTION_UNLOCK_PERIOD, 5);
    EXPECT_FALSE(hud->isEnableCheatSection);
    EXPECT_FALSE(hud->CheatSectionGO->activeSelf());
    // Tap n brings the count from 1 to 1 + n.
    const std::vector<bool> shownAfterTap = {false, false, false, true, false,
                                             false, false, false, true, false};
    // Tap 4 brings the count to 5 and tap 9 brings it to 10, the two multiples in range. The tap
    // after each, at 6 and 11, has to hide the section again.
    for (std::size_t tap = 0; tap < shownAfterTap.size(); ++tap) {
        hud->OnClickEnableCheatSection();
        EXPECT_EQ(hud->isEnableCheatSection, shownAfterTap[tap]) << "tap " << tap + 1;
        EXPECT_EQ(hud->CheatSectionGO->activeSelf(), shownAfterTap[tap]) << "tap " << tap + 1;
    }
}

// target is what the caller asks for and scene the name expected afterwards. They differ where the
// target is a path: "Scenes/Menu" leads to "Menu".
struct AsyncCase {
    const char* name;
    const char* target;
    const char* scene;
    bool eventSystemGoes;
};

TEST(Hud, LoadToSceneAsyncDropsTheEventSystemOnlyForAnotherScene) {
    const AsyncCase cases[] = {{"same scene", "Menu", "Menu", false},
                               {"same scene by its path", "Scenes/Menu", "Menu", false},
                               {"other scene", "PlayScene", "PlayScene", true}};
    for (const AsyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestAssets assets(0);
        FlowWorld w(assets);
        ASSERT_TRUE(w.scenes.LoadSceneNow("Menu"));
        TransitionSceneManager* transition = w.MakeTransition();
        HUDManager* hud = w.MakeHud();
        // Held in a Ref, which reads as empty once the object is destroyed, so it can still be
        // asked about after the call.
        Ref<GameObject> eventSystem = w.world.CreateGameObject(HUDManager::EVENT_SYSTEM_OBJECT_NAME);
        // Drops what the setup logged, so the message checks below see only the scene change.
        Log::Clear();

        hud->LoadToSceneAsync(c.target, 0.5f);
        EXPECT_TRUE(hud->_leftPanel->activeSelf());
        EXPECT_TRUE(transition->IsActivating());
        EXPECT_EQ(!eventSystem, c.eventSystemGoes);
        EXPECT_EQ(Log::Contains(HUDManager::CHANGE_SCENE_MSG), c.eventSystemGoes);
        EXPECT_EQ(Log::Contains(HUDManager::DESTROY_EVENT_SYSTEM_MSG), c.eventSystemGoes);

        // Short of the 0.5 s delay, so the starting scene's object must still be there. The next
        // wait goes to 0.6 s, by when the target's object must be.
        w.Run(0.45);
        EXPECT_NE(w.world.Find("/In Menu"), nullptr) << "the loaded scene waits for the delay";
        w.Run(0.15);
        EXPECT_EQ(w.scenes.GetActiveScene().name, c.scene);
        EXPECT_NE(w.world.Find(std::string("/In ") + c.scene), nullptr);
    }
}

TEST(Hud, ASceneMissingFromTheBuildListLeavesTheSceneAndTheCurtainAlone) {
    TestAssets assets(0);
    FlowWorld w(assets);
    ASSERT_TRUE(w.scenes.LoadSceneNow("Menu"));
    TransitionSceneManager* transition = w.MakeTransition();
    HUDManager* hud = w.MakeHud();
    hud->LoadToSceneAsync("Nowhere", 0.5f);
    EXPECT_TRUE(Log::Contains("Nowhere"));
    EXPECT_FALSE(transition->IsActivating());
    // Twice the requested delay, so a change that was merely postponed would show up too.
    w.Run(1.0);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Menu");
}

TEST(Hud, TheSceneChangeWaitsWhileGameTimeStands) {
    TestAssets assets(0);
    FlowWorld w(assets);
    ASSERT_TRUE(w.scenes.LoadSceneNow("Menu"));
    HUDManager* hud = w.MakeHud();
    w.world.time().SetTimeScale(0.0f);
    hud->LoadToSceneAsync("PlayScene", 0.5f);
    // The delay is counted in game time. These 3 s at a scale of 0 use up none of it, so after the
    // release the full 0.5 s still has to pass, which the 0.6 s below cover.
    w.Run(3.0);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Menu");
    w.world.time().SetTimeScale(1.0f);
    w.Run(0.6);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "PlayScene");
}

TEST(SceneFlow, GoToNextSceneMovesOnToTheMenu) {
    TestAssets assets(0);
    FlowWorld w(assets);
    ASSERT_TRUE(w.scenes.LoadSceneNow("Start Screen"));
    w.world.CreateGameObject("Forward")->AddComponent<GoToNextScene>();
    // One frame is enough, since the component moves on without a delay.
    w.world.Frame(FRAME);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Menu");
}

TEST(SceneFlow, MenuStartCountsTheLevelTemplatesAndTheVisit) {
    struct Case {
        int levels, visits, visitsAfter;
    };
    // A stored count at the top of int stays there instead of overflowing.
    for (const Case c : {Case{0, 4, 5}, Case{3, 4, 5}, Case{3, INT_MAX, INT_MAX}}) {
        const int levels = c.levels;
        SCOPED_TRACE(levels);
        TestAssets assets(levels);
        FlowWorld w(assets);
        // A stale total that fits no case, so the value read below must have been counted from
        // this run's templates. With no templates it has to be overwritten by 0.
        w.world.prefs().SetInt("TOTAL_LEVEL", 42);
        w.world.prefs().SetInt("COUNT_TIME_INGAME", c.visits);
        // Made before the menu starts, because that start is expected to switch on the left panel,
        // which a new HUD keeps hidden.
        HUDManager* hud = w.MakeHud();
        auto* menu = w.world.CreateGameObject("MenuManager")->AddComponent<MenuManager>();
        w.world.Frame(FRAME);
        EXPECT_EQ(w.world.prefs().GetInt("TOTAL_LEVEL"), levels);
        EXPECT_EQ(menu->TotalLevel, levels);
        EXPECT_EQ(w.world.prefs().GetInt("COUNT_TIME_INGAME"), c.visitsAfter);
        EXPECT_TRUE(Log::Contains("=== Total Level : " + std::to_string(levels)));
        EXPECT_TRUE(hud->_leftPanel->activeSelf());
    }
}

TEST(SceneFlow, TheLoadingLabelCyclesItsDots) {
    FlowWorld w;
    GameObject* label = w.world.CreateGameObject("Loading");
    auto* anim = label->AddComponent<LoadingTextAnim>();
    anim->loadingText = label->AddComponent<Text>();
    w.world.Frame(FRAME);
    w.Run(0.5);
    // Sampled halfway between changes.
    std::vector<std::string> seen{anim->loadingText->text};
    // Four further samples make five in all, enough to see three dots fall back to one and the
    // count begin again.
    for (int step = 0; step < 4; ++step) {
        w.Run(1.0);
        seen.push_back(anim->loadingText->text);
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Loading.", "Loading..", "Loading...", "Loading.", "Loading.."}));
}

}  // namespace
