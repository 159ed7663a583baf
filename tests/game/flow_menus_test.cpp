/*
 * Drives the pause, settings, restart-journey, rate-us and level-complete menus in a simulated
 * world stepped one fixed frame at a time, and checks what they leave behind: canvases, buttons,
 * time scale, input map, stored preferences, log lines and analytics events. Tests build a
 * MenusWorld, often wrap it in a fixture that wires up one menu, call the menu's methods or press
 * its buttons, and run frames before looking at the result. Order matters in the fixtures: objects
 * are mostly built inactive, given their references and only then activated. Preferences and log
 * start empty in each world, so no test may count on what another one stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/core/AppPause.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/PlayerInput.h"
#include "engine/render/ParticleSystem.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/ads/AdSettings.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Audio/AudioManager.h"
#include "game/Input/OnScreenControls.h"
#include "game/Level/LevelManager.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/HUDManager.h"
#include "game/Manager/PlaySceneContext.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Manager/TransitionSceneManager.h"
#include "game/Manager/UserManager.h"
#include "game/UI/LevelCompletePopup.h"
#include "game/UI/PauseManager.h"
#include "game/UI/PopupRateUs.h"
#include "game/UI/RestartJourneyConfirmationMenu.h"
#include "game/UI/SettingsManager.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempAssets.h"

using namespace engine;
using namespace game;
namespace ads = engine::ads;

namespace {

// One step of simulated time, in seconds. Waits are turned into whole numbers of these steps, so a
// moment can be checked no more sharply than to about 17 ms.
constexpr double FRAME = 1.0 / 60.0;

// The members depend on their order: scenes is built from world, so world has to be declared first
// and is destroyed last.
struct MenusWorld {
    World world;
    SceneManager scenes{world};

    MenusWorld() { Clear(); }
    // Runs the world on the services of a temporary assets folder. Callers declare the assets
    // before the world, so that the folder outlives everything that was loaded from it.
    explicit MenusWorld(testing_support::TempAssets& assets) : world(assets.services()) { Clear(); }
    // Called once the members exist, so lines logged while the world was being set up are dropped
    // as well. The log is reached through static calls, and a line left by an earlier test could
    // otherwise satisfy a Log::Contains check.
    void Clear() {
        Log::Clear();
        world.prefs().DeleteAll();
    }
    // Also runs when an ASSERT leaves the test early, so a test that stops while time is frozen or
    // preferences are written does not pass that state on.
    ~MenusWorld() {
        world.time().SetTimeScale(1.0f);
        world.prefs().DeleteAll();
    }

    // Rounds to a whole number of frames once instead of adding up FRAME, so no error gathers: 0.5
    // s is 30 frames, 0.1 s is 6 and 1.95 s is 117. With the time scale at 0 the frames still pass
    // while game time stands.
    void Run(double seconds) {
        const long frames = std::lround(seconds / FRAME);
        for (long i = 0; i < frames; ++i) world.Frame(FRAME);
    }
    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame and one met by the final frame still counts. The timeout is in
    // simulated seconds; 3 allows at most 180 frames.
    bool RunUntil(const std::function<bool()>& done, double timeout) {
        for (long i = 0; i < std::lround(timeout / FRAME); ++i) {
            if (done()) return true;
            world.Frame(FRAME);
        }
        return done();
    }

    // A canvas object whose canvas starts disabled (a closed menu).
    Canvas* ClosedCanvas(const char* name) {
        auto* canvas = world.CreateGameObject(name)->AddComponent<Canvas>();
        canvas->SetEnabled(false);
        return canvas;
    }
};

// --- pause and settings

struct PauseMenus {
    // Borrowed, so the MenusWorld has to be declared before this fixture. The components below
    // belong to objects in that world and must not be used once their object has been destroyed.
    MenusWorld& w;
    PlayerInput* input;
    PauseManager* pause;
    SettingsManager* settings;
    Canvas* controls;

    // Builds the settings first because the pause menu refers to them. Both objects are switched
    // off while their components are added and their references filled in, so neither component
    // wakes half set up. The canvases of the two managers are left unassigned on purpose; each is
    // expected to take the one on its own object.
    explicit PauseMenus(MenusWorld& world) : w(world) {
        // Has to exist before the pause menu wakes: nothing assigns playerInput here, so the menu
        // must find this component in the scene.
        input = w.world.CreateGameObject("Player")->AddComponent<PlayerInput>();
        GameObject* settingsObject = w.ClosedCanvas("Settings")->gameObject();
        settingsObject->SetActive(false);
        settings = settingsObject->AddComponent<SettingsManager>();
        settings->musicVolumeSlider = w.world.CreateGameObject("Music")->AddComponent<Slider>();
        settings->effectsVolumeSlider = w.world.CreateGameObject("Effects")->AddComponent<Slider>();
        settingsObject->SetActive(true);
        controls = w.ClosedCanvas("Controls");
        GameObject* pauseObject = w.ClosedCanvas("Pause")->gameObject();
        pauseObject->SetActive(false);
        pause = pauseObject->AddComponent<PauseManager>();
        pause->settingsManager = settings;
        pause->controlsCanvas = controls;
        pauseObject->SetActive(true);
        // Gives the new components one frame to finish starting before a test acts on them.
        w.world.Frame(FRAME);
    }

    // Having no current map reads as an empty name, so a check against "Player" or "UI" fails with
    // a message instead of reading through a null pointer.
    std::string Map() const { return input->currentActionMap() ? input->currentActionMap()->name() : ""; }
};

TEST(PauseMenu, ThePauseActionTwiceComesBackToPlay) {
    MenusWorld w;
    PauseMenus m(w);
    ASSERT_TRUE(m.pause->pauseCanvas) << "its own canvas is taken when none is set";
    ASSERT_TRUE(m.pause->playerInput) << "the scene's input component is found";
    EXPECT_EQ(m.Map(), "Player");
    // The way the player's Pause action reaches the menu.
    PlaySceneContext context(nullptr, nullptr, m.pause);

    context.TogglePauseMenu();
    EXPECT_TRUE(m.pause->pauseCanvas->enabled());
    EXPECT_EQ(w.world.time().timeScale(), 0.0f);
    EXPECT_EQ(m.Map(), "UI");
    // The later comparison can be exact. At a scale of 0 the 30 frames add nothing at all to game
    // time, while at normal speed they would add half a second.
    const double frozen = w.world.time().time();
    w.Run(0.5);
    EXPECT_EQ(w.world.time().time(), frozen) << "game time stands while paused";

    context.TogglePauseMenu();
    EXPECT_FALSE(m.pause->pauseCanvas->enabled());
    EXPECT_EQ(w.world.time().timeScale(), 1.0f);
    EXPECT_EQ(m.Map(), "Player");

    // The object is gone after the next frame while the context still refers to the menu. The
    // third toggle must notice that, or it would work on a destroyed object or freeze time with no
    // menu left to unfreeze it.
    Destroy(m.pause->gameObject());
    w.world.Frame(FRAME);
    context.TogglePauseMenu();
    EXPECT_EQ(w.world.time().timeScale(), 1.0f) << "a pause menu that went is not reached";
}

TEST(PauseMenu, SettingsAndControlsFromThePauseMenuKeepTimeFrozen) {
    MenusWorld w;
    PauseMenus m(w);
    // Written straight to the preferences with no AudioManager in the scene, so the slider value
    // checked below has to come from what opening the settings reads. The effects volume is left
    // out to see its default.
    w.world.prefs().SetFloat(AudioManager::PREF_MUSIC_VOLUME, 0.25f);

    m.pause->OpenPauseMenu();
    m.pause->Settings();
    EXPECT_FALSE(m.pause->pauseCanvas->enabled());
    EXPECT_TRUE(m.settings->settingsCanvas->enabled());
    EXPECT_FLOAT_EQ(m.settings->musicVolumeSlider->value, 0.25f);
    EXPECT_FLOAT_EQ(m.settings->effectsVolumeSlider->value, 1.0f) << "a volume never stored reads full";
    // Hiding the pause menu hands input back to the Player map, but the time scale stays at 0. The
    // two are separate, and a change that ties them together would start the game behind the
    // settings.
    EXPECT_EQ(m.Map(), "Player");
    EXPECT_EQ(w.world.time().timeScale(), 0.0f);

    m.settings->CloseMenu();
    EXPECT_FALSE(m.settings->settingsCanvas->enabled());
    EXPECT_EQ(w.world.time().timeScale(), 0.0f) << "nothing in the closing itself starts time again";

    // What follows the closing is the scene's: here, back to the pause menu.
    m.settings->onClose.Add(m.pause->gameObject(), "PauseManager.OpenPauseMenu");
    // Goes round the same path again, now with the listener in place, so the only difference from
    // the first closing is what the listener does.
    m.pause->Settings();
    m.settings->CloseMenu();
    EXPECT_TRUE(m.pause->pauseCanvas->enabled());
    EXPECT_EQ(m.Map(), "UI");

    m.pause->OpenControls();
    EXPECT_TRUE(m.controls->enabled());
    EXPECT_FALSE(m.pause->pauseCanvas->enabled());
    EXPECT_EQ(w.world.time().timeScale(), 0.0f);
    m.pause->CloseControls();
    EXPECT_FALSE(m.controls->enabled());
    EXPECT_TRUE(m.pause->pauseCanvas->enabled());

    // Starts from an open pause menu with time at 0. Nothing closes the menu afterwards, so
    // HomeMenu has to bring back normal speed itself.
    m.pause->HomeMenu();
    EXPECT_EQ(w.world.time().timeScale(), 1.0f);
}

// Sets normal speed whenever the app resumes, as the ad service does; made after the pause menu, so
// it hears the resume last.
struct NormalSpeedOnResume : Behaviour {
    // On the resume this overwrites the scale of 0 that the pause menu set, so the test below
    // passes only if the menu puts its freeze back afterwards.
    void OnApplicationPause(bool paused) override {
        if (!paused) world().time().SetTimeScale(1.0f);
    }
};

// The window losing focus and getting it back (or an ad shown meanwhile) does not start the game
// behind the pause menu or a panel opened from it; out of those it resumes at normal speed.
TEST(PauseMenu, AnAppPauseAndResumeLeavesThePausedGamePaused) {
    // Nothing is the control case. With no menu open the same pause and resume must end at normal
    // speed, which shows that in the other cases it is the menu, and not the app pause, that holds
    // time.
    enum class Shown { PauseMenu, Settings, Controls, Nothing };
    for (const Shown shown : {Shown::PauseMenu, Shown::Settings, Shown::Controls, Shown::Nothing}) {
        SCOPED_TRACE(static_cast<int>(shown));
        MenusWorld w;
        PauseMenus m(w);
        // The listener is an object plus a "Component.Method" string, so renaming OpenPauseMenu
        // breaks this at run time and not at compile time.
        m.settings->onClose.Add(m.pause->gameObject(), "PauseManager.OpenPauseMenu");
        w.world.CreateGameObject("Ads")->AddComponent<NormalSpeedOnResume>();
        // Settings and controls are both reached through the open pause menu, as a player would
        // reach them. Each closes the pause canvas and keeps the time scale at 0.
        if (shown != Shown::Nothing) m.pause->OpenPauseMenu();
        if (shown == Shown::Settings) m.pause->Settings();
        if (shown == Shown::Controls) m.pause->OpenControls();
        w.world.Frame(FRAME);

        AppPause::Set(w.world, AppPause::Reason::Unfocused, true);
        w.Run(0.5);
        AppPause::Set(w.world, AppPause::Reason::Unfocused, false);
        w.world.Frame(FRAME);
        // Read one frame after the resume, so that a frame in which the speed goes to 1 and back
        // is not counted against the menu. From here on, 30 frames must add nothing.
        const double resumed = w.world.time().time();
        w.Run(0.5);
        if (shown == Shown::Nothing) {
            EXPECT_EQ(w.world.time().timeScale(), 1.0f);
            continue;
        }
        EXPECT_EQ(w.world.time().timeScale(), 0.0f);
        EXPECT_EQ(w.world.time().time(), resumed) << "game time moved behind the menu";

        // Closing the settings reopens the pause menu through the onClose listener added above,
        // and CloseControls reopens it without one. In all three menu cases ClosePauseMenu
        // therefore acts on an open pause menu.
        if (shown == Shown::Settings) m.settings->CloseMenu();
        if (shown == Shown::Controls) m.pause->CloseControls();
        m.pause->ClosePauseMenu(true);
        w.Run(0.1);
        EXPECT_EQ(w.world.time().timeScale(), 1.0f) << "the resume from the menu plays on";
    }
}

// Behind either curtain of the shipped transition the pause menu stays shut, so a curtain
// frozen by the pause never covers it; once the curtain is gone it opens.
TEST(PauseMenu, ItDoesNotOpenWhileACurtainMovesOrCoversTheScreen) {
    MenusWorld w;
    PauseMenus m(w);
    GameObject* root = Instantiate(w.world, w.world.resources().Load("Prefabs/UI/Transition"));
    ASSERT_NE(root, nullptr);
    auto* curtains = root->GetComponent<TransitionSceneManager>();
    w.world.Frame(FRAME);
    // Both ways of starting are tried one after the other on the same curtains, so each pass has
    // to end with the curtain gone, the menu closed and time running.
    const std::vector<std::pair<const char*, std::function<void()>>> starts = {
        {"the level and scene curtain", [&] { curtains->StartTransition2(nullptr); }},
        {"the close and open curtain", [&] { curtains->StartCloseAnim(nullptr); }}};
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        start();
        // Twelve frames in, the curtain is on screen in both cases, so the request to open below
        // comes while the menu must refuse it.
        w.Run(0.2);
        m.pause->OpenPauseMenu();
        EXPECT_FALSE(m.pause->IsPaused());
        EXPECT_EQ(w.world.time().timeScale(), 1.0f);
        // The wait ends on the frame where the curtain is first reported gone, so the toggle below
        // checks that the menu may open from that moment on. The 3 seconds only bound the wait.
        ASSERT_TRUE(w.RunUntil([&] { return !curtains->CurtainShows(); }, 3));
        m.pause->TogglePauseMenu();
        EXPECT_TRUE(m.pause->IsPaused());
        // Closes the menu again so that time runs; the next curtain would otherwise start frozen
        // and never leave the screen.
        m.pause->TogglePauseMenu();
    }
}

TEST(PauseMenu, RestartReplaysTheLevelThroughTheLevelChangePath) {
    MenusWorld w;
    PauseMenus m(w);
    GameObject* loopObject = w.world.CreateGameObject("PlaySceneManager");
    // The loop object stays inactive for the whole test and is registered by hand through
    // SetInstance. It does no work of its own, so what changes in it comes from the call to
    // Restart.
    loopObject->SetActive(false);
    auto* loop = loopObject->AddComponent<PlaySceneManager>();
    PlaySceneManager::SetInstance(loop);
    loop->CurrentLevelIndex = 10;
    w.world.prefs().SetInt("LEVEL_REACHED", 12);
    // Starting from a known 1 lets the check for 2 show that the restart went through the counter
    // exactly once.
    w.world.prefs().SetInt(PlaySceneManager::PREF_TIME_LOAD_GAME_SCENE, 1);

    m.pause->OpenPauseMenu();
    m.pause->Restart();
    EXPECT_EQ(loop->popupRateShowCountDown, 18) << "the rate-us countdown ran";
    EXPECT_EQ(w.world.prefs().GetInt(PlaySceneManager::PREF_TIME_LOAD_GAME_SCENE), 2)
        << "through the interstitial gate";
    bool reported = false;
    // Other events may be reported around this one, so the whole list is searched and neither
    // place nor number matters.
    for (const AnalyticsEvent& e : w.world.analytics().Events()) reported |= e.name == "restart_level";
    EXPECT_TRUE(reported);
    EXPECT_FALSE(m.pause->pauseCanvas->enabled());
    EXPECT_EQ(w.world.time().timeScale(), 1.0f);
    EXPECT_EQ(m.Map(), "Player");
}

TEST(SettingsMenu, SliderChangesReachTheStoredVolumes) {
    MenusWorld w;
    PauseMenus m(w);
    w.world.CreateGameObject("AudioManager")->AddComponent<AudioManager>();
    w.world.Frame(FRAME);
    m.settings->OpenMenu();
    // Nothing here connects the fixture's bare sliders to the settings, so each handler is called
    // by hand after its slider has moved. The shipped prefab in the next test needs no such call.
    m.settings->musicVolumeSlider->SetValue(0.4f);
    m.settings->OnMusicVolumeChange();
    m.settings->effectsVolumeSlider->SetValue(0.6f);
    m.settings->OnEffectsVolumeChange();
    // The fallback of 1 differs from both values that were set, so a volume that never reached the
    // preferences fails here instead of passing by chance.
    EXPECT_FLOAT_EQ(w.world.prefs().GetFloat(AudioManager::PREF_MUSIC_VOLUME, 1.0f), 0.4f);
    EXPECT_FLOAT_EQ(w.world.prefs().GetFloat(AudioManager::PREF_EFFECTS_VOLUME, 1.0f), 0.6f);
}

// The shipped settings menu: what the player sets through its controls is stored and shown
// again at the next opening, and its switches say what they are set to.
TEST(SettingsMenu, TheShippedMenuStoresWhatThePlayerSetsAndShowsItAtTheNextOpening) {
    MenusWorld w;
    // Remembers how long the log is now, so that the check at the end counts only errors logged
    // while the menu is built and used.
    const std::size_t mark = Log::Lines().size();
    auto* audio = w.world.CreateGameObject("AudioManager")->AddComponent<AudioManager>();
    GameObject* touch = w.world.CreateGameObject("OnScreenControls");
    // Kept off until controls is set, so that the component does not wake without the buttons it
    // has to show or hide.
    touch->SetActive(false);
    GameObject* buttons = w.world.CreateGameObject("Buttons", touch->transform());
    touch->AddComponent<OnScreenControls>()->controls = buttons;
    touch->SetActive(true);
    GameObject* root = Instantiate(w.world, w.world.resources().Load("Prefabs/UI/Settings"));
    ASSERT_NE(root, nullptr);
    auto* settings = root->GetComponent<SettingsManager>();
    w.world.Frame(FRAME);
    // Children are looked up by their names in the prefab, nested ones by a path such as
    // "Mute/Text". Renaming one there calls for the same change here.
    auto press = [&](const char* name) { root->FindChild(name)->GetComponent<Button>()->Press(); };
    auto label = [&](const char* name) { return root->FindChild(name)->GetComponent<Text>()->text; };

    settings->OpenMenu();
    settings->musicVolumeSlider->SetValue(0.4f);  // as a drag does
    settings->effectsVolumeSlider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(w.world.prefs().GetFloat(AudioManager::PREF_MUSIC_VOLUME, 1.0f), 0.4f);
    EXPECT_FLOAT_EQ(w.world.prefs().GetFloat(AudioManager::PREF_EFFECTS_VOLUME, 1.0f), 0.6f);
    EXPECT_FLOAT_EQ(audio->mVol, 0.4f);

    EXPECT_EQ(label("Mute/Text"), "SOUND: ON");
    press("Mute");
    EXPECT_TRUE(audio->isMuted);
    EXPECT_TRUE(AudioListener::pause(w.world));
    EXPECT_EQ(w.world.prefs().GetInt(AudioManager::PREF_MUTED, 0), 1);
    EXPECT_EQ(label("Mute/Text"), "SOUND: OFF");

    EXPECT_FALSE(buttons->activeSelf()) << "nothing touched the screen";
    EXPECT_EQ(label("TouchControls/Text"), "TOUCH BUTTONS: AUTO");
    press("TouchControls");
    EXPECT_TRUE(buttons->activeSelf()) << "the buttons in the scene show at once";
    EXPECT_EQ(w.world.prefs().GetInt(std::string(OnScreenControls::PREF_SHOW_TOUCH_CONTROLS), 0), 1);
    EXPECT_EQ(label("TouchControls/Text"), "TOUCH BUTTONS: ALWAYS");

    press("Close");
    EXPECT_FALSE(settings->settingsCanvas->enabled());
    // Moves the slider without telling its listeners, so the stored volume stays at 0.4 while the
    // slider shows 1. The next OpenMenu has to bring back 0.4 from the preferences.
    settings->musicVolumeSlider->SetValueWithoutNotify(1.0f);
    settings->OpenMenu();
    EXPECT_FLOAT_EQ(settings->musicVolumeSlider->value, 0.4f);
    EXPECT_FLOAT_EQ(settings->effectsVolumeSlider->value, 0.6f);
    // Mute was left on across the closing, so this press must turn the sound back on. It would
    // mute a second time if opening the menu had lost the state.
    press("Mute");
    EXPECT_FALSE(audio->isMuted);
    EXPECT_FALSE(AudioListener::pause(w.world));
    EXPECT_EQ(label("Mute/Text"), "SOUND: ON");
    const std::vector<std::string> errors = testing_support::ErrorsSince(mark);
    // The text after the check is evaluated only when the check fails, and then errors has at
    // least one entry, so front() is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The privacy entry points of the start screen, reachable from the settings too: the form where
// the SDK requires the entry point, and forgetting the stored consent.
TEST(SettingsMenu, PrivacyOptionsAreUsableWhereRequiredAndResetForgetsTheConsent) {
    // Declared before the world, so the folder still exists for as long as the consent store
    // opened in it does.
    testing_support::TempDir data;
    MenusWorld w;
    // Has to be set before the update request below, because the answer to that request depends on
    // the region.
    w.world.services().Get<consent::ConsentSimulation>().settings().region = consent::Region::EEA;
    w.world.services().Get<consent::ConsentStore>().Open(data.path());
    GameObject* root = Instantiate(w.world, w.world.resources().Load("Prefabs/UI/Settings"));
    ASSERT_NE(root, nullptr);
    auto* settings = root->GetComponent<SettingsManager>();
    Button* privacy = root->FindChild("Privacy")->GetComponent<Button>();
    w.world.Frame(FRAME);

    settings->OpenMenu();
    EXPECT_FALSE(privacy->interactable) << "nothing asked the SDK yet";
    // The answer arrives some frames after the request, not within the call, so a second is run
    // first. The menu is then opened again to let the button take up the new status.
    consent::ConsentInformation::Update(w.world, {}, [](const consent::FormError*) {});
    w.Run(1.0);
    settings->OpenMenu();
    EXPECT_TRUE(privacy->interactable) << "in the EEA the entry point is required";

    privacy->Press();
    // The form appears as an object of its own at the top of the scene, some frames after the
    // press. This is an ASSERT because the close button is used right afterwards.
    ASSERT_TRUE(w.RunUntil([&w] { return w.world.Find("/PrivacyOptionsForm/Panel/Close") != nullptr; }, 1.0));
    EXPECT_TRUE(Log::Contains("Showing privacy options form."));
    w.world.Find("/PrivacyOptionsForm/Panel/Close")->GetComponent<Button>()->Press();
    EXPECT_TRUE(w.RunUntil([&w] { return w.world.Find("/PrivacyOptionsForm") == nullptr; }, 1.0));
    w.Run(0.1);
    EXPECT_TRUE(privacy->interactable);

    // The reset shows at once, with no frame and no reopening in between: the button goes dead and
    // the status returns to what it was before the first update.
    root->FindChild("ResetConsent")->GetComponent<Button>()->Press();
    EXPECT_FALSE(privacy->interactable);
    EXPECT_EQ(consent::ConsentInformation::GetPrivacyOptionsRequirementStatus(w.world),
              consent::PrivacyOptionsRequirementStatus::Unknown);
}

// --- restart journey

// The restart journey's target: a start screen before the menu.
struct StartScreenAssets : testing_support::TempAssets {
    StartScreenAssets() : TempAssets({"Start Screen", "Menu"}) {}
};

TEST(RestartJourney, ConfirmResetsTheJourneyButKeepsTheLevelReached) {
    StartScreenAssets assets;
    MenusWorld w(assets);
    ASSERT_TRUE(w.scenes.LoadSceneNow("Menu"));
    GameObject* levels = w.world.CreateGameObject("LevelManager");
    // Off until Levels is filled. The order of the list decides the outcome below: after the reset
    // the first level is unlocked and the second is locked.
    levels->SetActive(false);
    levels->AddComponent<LevelManager>()->Levels = {LevelName::Level1, LevelName::Level2};
    levels->SetActive(true);
    auto* menu = w.world.CreateGameObject("RestartJourney")->AddComponent<RestartJourneyConfirmationMenu>();
    menu->confirmationCanvas = w.ClosedCanvas("Confirmation");
    w.world.Frame(FRAME);

    menu->OpenConfirmationPanel();
    EXPECT_TRUE(menu->confirmationCanvas->enabled());
    // Rejecting comes first, so the confirmation further down also shows that a rejected panel can
    // be opened again.
    menu->OnReject();
    EXPECT_FALSE(menu->confirmationCanvas->enabled());

    // The values to be reset all differ from what the reset writes, so an untouched key cannot
    // pass for a reset one: Character goes from 4 to 0, LifeCount from 0 to 3, Foods from 12 to 0.
    // LEVEL_REACHED, LEVEL_SELECTED and the user record must come through unchanged.
    w.world.prefs().SetInt("LEVEL_REACHED", 7);
    w.world.prefs().SetInt("LEVEL_SELECTED", 5);
    w.world.prefs().SetInt("Character", 4);
    w.world.prefs().SetInt("LifeCount", 0);
    w.world.prefs().SetInt("Foods", 12);
    w.world.prefs().SetString("key_user_data", "{\"Coin\":900}");
    LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level2, LevelStatus::Completed);
    // Time stands when the player confirms, so the restart itself has to set normal speed again.
    w.world.time().SetTimeScale(0.0f);

    menu->OpenConfirmationPanel();
    menu->OnConfirm();
    EXPECT_EQ(LevelManager::GetLevelStatus(w.world.prefs(), LevelName::Level1), LevelStatus::Unlocked);
    EXPECT_EQ(LevelManager::GetLevelStatus(w.world.prefs(), LevelName::Level2), LevelStatus::Locked);
    // The fallback of -1 tells a stored 0 from a key that was merely deleted.
    EXPECT_EQ(w.world.prefs().GetInt("Character", -1), 0);
    EXPECT_EQ(w.world.prefs().GetInt("LifeCount"), 3);
    EXPECT_EQ(w.world.prefs().GetInt("Foods", -1), 0);
    EXPECT_EQ(w.world.prefs().GetInt("LEVEL_REACHED"), 7);
    EXPECT_EQ(w.world.prefs().GetInt("LEVEL_SELECTED"), 5);
    EXPECT_EQ(w.world.prefs().GetString("key_user_data"), "{\"Coin\":900}");
    EXPECT_EQ(w.world.time().timeScale(), 1.0f);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Menu") << "the switch completes after the call";
    w.world.Frame(FRAME);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Start Screen");
}

TEST(RestartJourney, ConfirmWithoutTheOlderLevelManagerStillRestarts) {
    StartScreenAssets assets;
    MenusWorld w(assets);
    ASSERT_TRUE(w.scenes.LoadSceneNow("Menu"));
    // The scene has no LevelManager and the menu is given no canvas. The missing manager may cost
    // only a log line; the preferences and the scene change must still go through.
    auto* menu = w.world.CreateGameObject("RestartJourney")->AddComponent<RestartJourneyConfirmationMenu>();
    w.world.prefs().SetInt("Foods", 12);
    menu->OnConfirm();
    EXPECT_TRUE(Log::Contains("no LevelManager"));
    EXPECT_EQ(w.world.prefs().GetInt("Foods", -1), 0);
    w.world.Frame(FRAME);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Start Screen");
}

// --- rate us

struct RateUs {
    MenusWorld& w;
    PopupRateUs* popup;
    Image* fog;
    Button* fogButton;
    GameObject* panel;
    CanvasGroup* group;

    // Leaves the whole popup inactive; ShowPopup is what switches it on. closeButton is not
    // assigned, because the popup is expected to take the Button that sits on the fog object.
    RateUs(MenusWorld& world, float delay) : w(world) {
        GameObject* root = w.world.CreateGameObject("RateUs");
        root->SetActive(false);
        GameObject* fogObject = w.world.CreateGameObject("Fog", root->transform());
        fog = fogObject->AddComponent<Image>();
        // The 0.7 is the opacity the fog has to fade back up to. The dark grey differs from black,
        // so the test can tell that the popup sets the colour itself.
        fog->color = Color{0.1f, 0.1f, 0.1f, 0.7f};
        fogButton = fogObject->AddComponent<Button>();
        panel = w.world.CreateGameObject("Panel", root->transform());
        group = panel->AddComponent<CanvasGroup>();
        // Off in its own right and not just through root, so that activating the popup does not
        // show the panel before its delay has run out.
        panel->SetActive(false);
        popup = root->AddComponent<PopupRateUs>();
        popup->panel = panel;
        popup->fog = fog;
        popup->canvasGroup = group;
        popup->delay = delay;
    }

    float PanelScale() const { return panel->transform()->localScale().x; }
};

TEST(RateUsPopup, GrowsInOverTheFogThenTheFogCloses) {
    MenusWorld w;
    RateUs r(w, 0.0f);
    r.popup->ShowPopup();
    EXPECT_TRUE(r.popup->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(r.popup->currentFogAlpha, 0.7f) << "the authored fog opacity is read on creation";
    EXPECT_EQ(r.popup->closeButton.Get(), r.fogButton);
    // The authored 0.7 must be saved before the fog is made clear; the other way round the fade
    // would have 0 as its target.
    EXPECT_FLOAT_EQ(r.fog->color.a, 0.0f);
    EXPECT_FALSE(r.fogButton->interactable);

    // After 6 frames the panel is still growing. After 18 more, 0.4 s in all, both the growth and
    // the fade have to be over.
    w.Run(0.1);
    EXPECT_TRUE(r.panel->activeSelf());
    EXPECT_FLOAT_EQ(r.group->alpha, 1.0f);
    EXPECT_TRUE(r.fogButton->interactable) << "with no delay the fog closes right after the grow starts";
    EXPECT_GT(r.PanelScale(), 0.0f);
    EXPECT_LT(r.PanelScale(), 1.0f);
    w.Run(0.3);
    EXPECT_FLOAT_EQ(r.PanelScale(), 1.0f);
    EXPECT_FLOAT_EQ(r.fog->color.a, 0.7f);
    EXPECT_EQ(r.fog->color.r, 0.0f) << "the fog is black";

    r.popup->OnCloseButtonClick();
    // At 0.2 s the closing is under way, with the panel still visible and the fog already thinner.
    // By 0.5 s the popup, the panel and the fog object are all switched off.
    w.Run(0.2);
    EXPECT_GT(r.PanelScale(), 0.0f);
    EXPECT_LT(r.fog->color.a, 0.7f);
    w.Run(0.3);
    EXPECT_FALSE(r.popup->gameObject()->activeSelf());
    EXPECT_FALSE(r.panel->activeSelf());
    EXPECT_FALSE(r.fog->gameObject()->activeSelf());
    EXPECT_EQ(w.world.prefs().GetInt("isGameRated"), 0) << "closing is not rating";

    // A second showing has to switch on the three objects that the closing switched off, and to
    // fade up to the remembered 0.7, not to the opacity the closing left.
    r.popup->ShowPopup();
    w.Run(0.4);
    EXPECT_FLOAT_EQ(r.PanelScale(), 1.0f) << "it can be offered again in the same visit";
    EXPECT_FLOAT_EQ(r.fog->color.a, 0.7f);
}

TEST(RateUsPopup, TheDelayHoldsTheDialogAndTheCloseControl) {
    MenusWorld w;
    // With a delay of 1 the panel starts to grow at 1.0 s and the fog can be pressed from 1.0 +
    // 0.5 = 1.5 s. The checks stand at 0.9, 1.4 and 1.6 s, on either side of both moments.
    RateUs r(w, 1.0f);
    r.popup->ShowPopup();
    w.Run(0.9);
    EXPECT_FALSE(r.panel->activeSelf());
    w.Run(0.5);
    EXPECT_FLOAT_EQ(r.PanelScale(), 1.0f);
    EXPECT_FALSE(r.fogButton->interactable) << "closable half a delay after the grow starts";
    w.Run(0.2);
    EXPECT_TRUE(r.fogButton->interactable);
}

TEST(RateUsPopup, RatingOpensTheStorePageAndSetsTheFlag) {
    MenusWorld w;
    // Headless, so the test reads the requested address from the log and needs no store on the
    // machine.
    w.world.device().SetHeadless(true);
    RateUs r(w, 0.0f);
    r.popup->ShowPopup();
    w.Run(0.4);
    r.popup->OnRateUsButtonClick();
    EXPECT_TRUE(Log::Contains("Open URL: market://details?id=" + std::string(Device::ApplicationId())));
    EXPECT_EQ(w.world.prefs().GetInt("isGameRated"), 1);
    // Rating has to close the popup as well, with no separate press on the close control.
    w.Run(0.5);
    EXPECT_FALSE(r.popup->gameObject()->activeSelf());
}

// --- level complete

// The play scene's loop stands by, registered but not running, so the popup's calls into it are
// what moves it.
struct CompleteWorld {
    MenusWorld w;
    UserManager* user;
    HUDManager* hud;
    PlaySceneManager* loop;
    LevelCompletePopup* popup;
    Button* next;
    Button* x3;

    // tweak runs after the defaults are in place and before the managers are made, so a case names
    // only what it changes and its settings already hold when the ads load.
    explicit CompleteWorld(const std::function<void(ads::AdSettings&)>& tweak) {
        ads::AdSettings& s = w.world.services().Get<ads::AdSimulation>().settings();
        s = ads::AdSettings{};
        s.admob.latency = s.vireo.latency = 0.1f;
        s.initLatency = 0.1f;
        // Longer than the half second an ad takes no input, so a viewer can skip it.
        s.duration = 1.0f;
        tweak(s);
        user = w.world.CreateGameObject("UserManager")->AddComponent<UserManager>();
        hud = w.world.CreateGameObject("HUDManager")->AddComponent<HUDManager>();
        hud->m_textCointQuantity = w.world.CreateGameObject("Coins")->AddComponent<Text>();
        GameObject* loopObject = w.world.CreateGameObject("PlaySceneManager");
        loopObject->SetActive(false);
        loop = loopObject->AddComponent<PlaySceneManager>();
        loop->isOnFirstLevel = true;
        PlaySceneManager::SetInstance(loop);
        w.world.prefs().SetInt(PlaySceneManager::PREF_TIME_LOAD_GAME_SCENE, 1);

        GameObject* panel = w.world.CreateGameObject("LevelComplete");
        // Stays inactive until Complete switches it on, so the popup wakes with its buttons, label
        // and effects all assigned.
        panel->SetActive(false);
        popup = panel->AddComponent<LevelCompletePopup>();
        next = w.world.CreateGameObject("Next", panel->transform())->AddComponent<Button>();
        x3 = w.world.CreateGameObject("X3", panel->transform())->AddComponent<Button>();
        popup->m_buttonNextLevel = next;
        popup->m_buttonX2Reward = x3;
        popup->m_textRewardQuantity =
            w.world.CreateGameObject("Amount", panel->transform())->AddComponent<Text>();
        popup->completeCircleAnim = w.world.CreateGameObject("Ring", panel->transform());
        popup->confettiVfx =
            w.world.CreateGameObject("Confetti", panel->transform())->AddComponent<ParticleSystem>();
        loop->m_popupLevelComplete = popup;
        AdsManager::Instance(w.world)->showToast = [](const std::string&) {};
        // The ad networks load before the level ends.
        w.Run(1.0);
    }

    // What the level loop does a second after the finish.
    void Complete() {
        // The popup has to be active before its animation is started. The same two steps serve for
        // a repeated showing after the popup was hidden.
        popup->gameObject()->SetActive(true);
        popup->DoCompleteAnim();
    }
    int Coins() const { return user->userData().Coin; }
    float NextScale() const { return next->transform()->localScale().x; }
    std::string Label() const { return popup->m_textRewardQuantity->text; }
};

TEST(LevelComplete, ShowsTheRewardAndGrowsNextAfterTwoSeconds) {
    CompleteWorld c([](ads::AdSettings&) {});
    // The reward is checked as a difference, so the coins a new user starts with do not matter.
    const int before = c.Coins();
    c.Complete();
    EXPECT_EQ(c.popup->coinReceive, 100);
    EXPECT_EQ(c.Label(), "x100");
    EXPECT_TRUE(c.x3->interactable);
    EXPECT_TRUE(c.popup->completeCircleAnim->activeSelf());
    EXPECT_TRUE(c.popup->confettiVfx->isPlaying());
    EXPECT_EQ(c.NextScale(), 0.0f);
    // 117 frames, just short of the two seconds. The 0.6 s that follow carry the time to 2.55 s,
    // past the end of the growth.
    c.w.Run(1.95);
    EXPECT_EQ(c.NextScale(), 0.0f) << "hidden for the first two seconds";
    c.w.Run(0.6);
    EXPECT_NEAR(c.NextScale(), 1.0f, 1e-4);
    // The coins land at a time this test does not pin down, so it waits up to 5 s for them. The
    // separate check below gives a readable message if they never come.
    c.w.RunUntil([&] { return c.Coins() == before + 100; }, 5);
    EXPECT_EQ(c.Coins(), before + 100) << "the base reward lands with the coins";

    // Next goes on one level and hides the popup; the ring stops with it.
    c.next->Press();
    EXPECT_EQ(c.loop->CurrentLevelIndex, 1);
    EXPECT_EQ(c.w.world.prefs().GetInt("LEVEL_SELECTED"), 1);
    EXPECT_FALSE(c.popup->gameObject()->activeSelf());
    EXPECT_FALSE(c.popup->completeCircleAnim->activeSelf());
}

TEST(LevelComplete, HomeHidesThePopupAndLeavesForTheMenuHalfASecondLater) {
    CompleteWorld c([](ads::AdSettings&) {});
    c.Complete();
    c.w.Run(0.5);
    // The popup disappears at once and the scene changes half a second later, so that wait has to
    // go on although the popup is hidden. It is looked at 0.4 s after the press, when nothing may
    // have changed, and at 0.6 s.
    c.popup->OnClickHome();
    EXPECT_FALSE(c.popup->gameObject()->activeSelf());
    c.w.Run(0.4);
    EXPECT_NE(c.w.scenes.GetActiveScene().name, "Menu") << "the change waits out its delay";
    c.w.Run(0.2);
    EXPECT_EQ(c.w.scenes.GetActiveScene().name, "Menu");
}

TEST(LevelComplete, LeavingEarlyStillGrowsNextOnTheHiddenPanel) {
    CompleteWorld c([](ads::AdSettings&) {});
    c.Complete();
    c.w.Run(0.5);
    // Pressed at 0.5 s, long before the button starts to grow. The check comes 2.7 s after the
    // start, so the delay and the growth both have to run on while the panel is inactive.
    c.popup->OnClickReplay();
    EXPECT_FALSE(c.popup->gameObject()->activeSelf());
    c.w.Run(2.2);
    EXPECT_NEAR(c.NextScale(), 1.0f, 1e-4);
}

// One way a reward video can end: ads is the change handed to CompleteWorld, and granted says
// whether the extra coins are due.
struct X3Case {
    const char* name;
    std::function<void(ads::AdSettings&)> ads;
    bool granted;
};

TEST(LevelComplete, OnlyAFinishedVideoTriplesTheRewardOnce) {
    // The failed case sets the fill rate of both networks to 0. With only one of them empty, the
    // other could still deliver a video.
    const X3Case cases[] = {
        {"finished", [](ads::AdSettings&) {}, true},
        {"skipped", [](ads::AdSettings& s) { s.viewer = ads::AdViewer::Skip; }, false},
        {"failed", [](ads::AdSettings& s) { s.admob.fillRate = s.vireo.fillRate = 0; }, false},
    };
    for (const X3Case& test : cases) {
        SCOPED_TRACE(test.name);
        CompleteWorld c(test.ads);
        c.Complete();
        // Lets the base 100 land first, so that a later change in the coins can only be the extra
        // for the video.
        c.w.Run(3.0);
        const int afterBase = c.Coins();

        c.x3->Press();
        c.w.Run(3.0);
        // Stops early once the coins move. In the skipped and failed cases it uses up the full 3
        // s, which gives a wrong payout time to show itself.
        c.w.RunUntil([&] { return c.Coins() != afterBase; }, 3);
        // A granted reward turns the button off, and that is what limits the tripling to once. A
        // skipped or failed video leaves it usable for another try.
        EXPECT_EQ(c.x3->interactable, !test.granted);
        EXPECT_EQ(c.Label(), test.granted ? "x300" : "x100");
        EXPECT_EQ(c.popup->coinReceive, test.granted ? 300 : 100);
        // Only the difference is paid, because the base reward is already in the record: 300 - 100
        // = 200 more coins.
        EXPECT_EQ(c.Coins(), afterBase + (test.granted ? 200 : 0));
        bool reported = false;
        for (const AnalyticsEvent& e : c.w.world.analytics().Events())
            reported |= e.name == "ads_x3_complete_reward";
        EXPECT_EQ(reported, test.granted);

        // A new showing offers the video again.
        c.popup->gameObject()->SetActive(false);
        // The same popup is used again, so whatever the tripled showing left behind, the 300 and
        // the dead button, has to be set back when it starts anew.
        c.Complete();
        EXPECT_TRUE(c.x3->interactable);
        EXPECT_EQ(c.Label(), "x100");
    }
}

}  // namespace
