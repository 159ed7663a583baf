/*
 * Drives the game's consent flow from UMPManager's start to the point where the ads initialise
 * again, with frames stepped by hand. A test builds a FlowWorld, sets the region, stored answer or
 * failure, and only then makes the manager, so the first update already meets those conditions.
 * The outcome is read from what the flow leaves behind: the form object in the world, the state of
 * the privacy button, the consent file and the log. The log is shared by the whole process, so
 * FlowWorld clears it before the part under test begins.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/AdsManager/UMPManager.h"
#include "tests/support/LogLines.h"
#include "tests/support/RunGame.h"

using namespace engine;
using namespace engine::consent;
using namespace game;

namespace {

constexpr double FRAME = 1.0 / 60.0;
// The number of these lines in the log stands for the number of ad initialisations, as the tests
// have no other view of them.
constexpr const char* LOAD_AD_LINE = "=== Ads Manager Load Ad ()";

// Reads the log from position 0, so after FlowWorld's Log::Clear it covers the errors since the
// fixture was built.
std::size_t ErrorCount() {
    return testing_support::ErrorsSince(0).size();
}

// A scene with the ad service already running (it initialised the networks before its first
// frame) and consent kept in a fresh data folder.
struct FlowWorld {
    // Declared before the world and so destroyed after it: the folder still exists while the world
    // shuts down.
    testing_support::TempDir data;
    World world;

    explicit FlowWorld(Region region) {
        // Assigning a default object first drops whatever the simulation loaded by itself, so only
        // the region differs from the built-in values.
        settings() = ConsentSettings{};
        settings().region = region;
        store().Open(data.path());
        world.CreateGameObject("AdsManager")->AddComponent<AdsManager>();
        world.Frame(FRAME);
        // Drops the ad service's own start-up lines, so loadAds() begins at 0 and what it counts
        // later comes after the manager is made.
        Log::Clear();
    }

    ConsentSettings& settings() { return world.services().Get<ConsentSimulation>().settings(); }
    ConsentStore& store() { return world.services().Get<ConsentStore>(); }

    void Run(double seconds) {
        // The small margin absorbs rounding in the summed time. FRAME * 3 runs the frames at t =
        // 0, 1/60 and 2/60 and stops, even if the third sum lands just under 0.05.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) world.Frame(FRAME);
    }

    Button* MakeButton(const char* name) {
        GameObject* object = world.CreateGameObject(name, canvas()->transform());
        return object->AddComponent<Button>();
    }

    // Created on first use and kept, so both buttons hang under the same canvas and a test without
    // buttons gets none.
    GameObject* canvas() {
        if (!m_canvas) {
            m_canvas = world.CreateGameObject("Canvas");
            m_canvas->AddComponent<Canvas>();
        }
        return m_canvas;
    }

    // The manager as a scene would hold it, with or without its two buttons.
    UMPManager* MakeManager(bool withButtons, bool testMode = false) {
        GameObject* object = world.CreateGameObject("UMPManager");
        // The object stays inactive while its fields are filled in, so whatever the manager does
        // on activation already sees the test flag and the buttons.
        object->SetActive(false);
        auto* manager = object->AddComponent<UMPManager>();
        manager->enableUMPTest = testMode;
        if (withButtons) {
            manager->_privacyButton = MakeButton("Privacy");
            manager->_resetButton = MakeButton("Reset");
        }
        object->SetActive(true);
        return manager;
    }

    // A failed ASSERT leaves only this helper, not the calling test. The frames after the press
    // give the form time to close and the manager time to react before the caller checks.
    void Answer(const char* button) {
        GameObject* object = world.Find(std::string("/ConsentForm/Panel/") + button);
        ASSERT_NE(object, nullptr) << "no consent form up";
        object->GetComponent<Button>()->Press();
        Run(FRAME * 3);
    }

    std::size_t loadAds() const { return Log::Count(LOAD_AD_LINE); }
    bool formShowing() const { return world.Find("/ConsentForm") != nullptr; }
    std::filesystem::path file() const { return data / ConsentStore::FILE_NAME; }

private:
    GameObject* m_canvas = nullptr;
};

TEST(ConsentFlow, InTheEeaTheFormComesBeforeTheAdsInitialiseAgain) {
    FlowWorld w(Region::EEA);
    UMPManager* manager = w.MakeManager(true);
    w.Run(1.0);
    ASSERT_TRUE(w.formShowing());
    EXPECT_EQ(w.loadAds(), 0u) << "no second initialisation before the answer";
    // Two more seconds without an answer show that the open form holds the ads back, and that they
    // were not merely late.
    w.Run(2.0);
    EXPECT_EQ(w.loadAds(), 0u);

    w.Answer("Accept");
    EXPECT_FALSE(w.formShowing());
    EXPECT_EQ(w.loadAds(), 1u);
    EXPECT_TRUE(manager->privacyStatusRequired);
    EXPECT_TRUE(manager->_privacyButton->interactable);
    EXPECT_NE(testing_support::ReadFile(w.file()).find("\"accepted\""), std::string::npos);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST(ConsentFlow, DecliningIsOnlyLogged) {
    FlowWorld w(Region::EEA);
    UMPManager* manager = w.MakeManager(true);
    w.Run(1.0);
    w.Answer("Decline");
    // Gives a late initialisation the chance to appear before the count is expected to be 0.
    w.Run(1.0);
    EXPECT_FALSE(w.formShowing());
    EXPECT_EQ(w.loadAds(), 0u) << "the networks stay as the ad service initialised them";
    EXPECT_TRUE(Log::Contains("Consent: the user declined the consent form"));
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_EQ(w.world.Find("Toast"), nullptr) << "the player sees no message";
    EXPECT_TRUE(manager->_privacyButton->interactable) << "the choice can be changed later";
}

TEST(ConsentFlow, WithoutARequiredFormNoFormShowsAndTheAdsInitialise) {
    const struct {
        const char* name;
        Region region;
        ConsentChoice stored;
        bool privacyRequired;
    } cases[] = {
        {"outside the EEA", Region::Other, ConsentChoice::None, false},
        {"EEA, accepted in an earlier run", Region::EEA, ConsentChoice::Accepted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w(c.region);
        // Written before the manager exists, so its first update finds the answer.
        w.store().Write(c.stored);
        UMPManager* manager = w.MakeManager(true);
        // One frame starts the manager but is too short for the update to answer, so the button
        // must still be locked in both rows.
        w.world.Frame(FRAME);
        EXPECT_FALSE(manager->_privacyButton->interactable) << "nothing known before the update";
        w.Run(1.0);
        EXPECT_FALSE(w.formShowing());
        // Exactly one initialisation, although no form was answered. The accepted row still
        // unlocks the privacy button, because that follows the region and not the need for a form.
        EXPECT_EQ(w.loadAds(), 1u);
        EXPECT_EQ(manager->privacyStatusRequired, c.privacyRequired);
        EXPECT_EQ(manager->_privacyButton->interactable, c.privacyRequired);
    }
}

TEST(ConsentFlow, ASceneWithoutTheButtonsStillRunsTheFlow) {
    FlowWorld w(Region::EEA);
    // Both button pointers stay unset, so the manager has to get through the update and the answer
    // without them.
    w.MakeManager(false);
    w.Run(1.0);
    w.Answer("Accept");
    EXPECT_EQ(w.loadAds(), 1u);
}

TEST(ConsentFlow, TestModeForgetsConsentAndAsksAsInTheEea) {
    FlowWorld w(Region::Other);
    // Region Other and a stored acceptance would each be enough to skip the form, so the form
    // below can only be due to test mode.
    w.store().Write(ConsentChoice::Accepted);
    w.MakeManager(true, true);
    w.world.Frame(FRAME);
    EXPECT_FALSE(std::filesystem::exists(w.file())) << "stored consent is forgotten at start";
    w.Run(1.0);
    EXPECT_TRUE(w.formShowing());
    EXPECT_EQ(w.loadAds(), 0u);
}

TEST(ConsentFlow, AFailedUpdateIsLoggedAndStopsTheFlow) {
    FlowWorld w(Region::EEA);
    // Has to be set before the manager is made, since the manager starts the request by itself.
    w.settings().requestFails = true;
    w.MakeManager(true);
    w.Run(1.0);
    EXPECT_FALSE(w.formShowing());
    EXPECT_EQ(w.loadAds(), 0u);
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_TRUE(Log::Contains("Consent information request failed"));
}

TEST(ConsentFlow, TheResetButtonForgetsConsentAndLocksThePrivacyButton) {
    FlowWorld w(Region::EEA);
    w.store().Write(ConsentChoice::Accepted);
    UMPManager* manager = w.MakeManager(true);
    w.Run(1.0);
    ASSERT_TRUE(manager->_privacyButton->interactable);

    // No frame runs between the press and the checks, so the reset must take effect within the
    // press itself.
    manager->_resetButton->Press();
    EXPECT_FALSE(manager->_privacyButton->interactable);
    EXPECT_FALSE(manager->privacyStatusRequired);
    EXPECT_FALSE(std::filesystem::exists(w.file()));
    // A second of frames shows that a reset does not start a new update that would unlock the
    // button again.
    w.Run(1.0);
    EXPECT_FALSE(manager->_privacyButton->interactable) << "until the next consent update";
}

TEST(ConsentFlow, ThePrivacyButtonOpensThePrivacyOptionsForm) {
    FlowWorld w(Region::EEA);
    // Starting from an accepted answer means the Declined read at the end can only come from the
    // form.
    w.store().Write(ConsentChoice::Accepted);
    UMPManager* manager = w.MakeManager(true);
    w.Run(1.0);
    manager->_privacyButton->Press();
    EXPECT_TRUE(Log::Contains("Showing privacy options form."));
    // The press logs its line at once, but the form needs some frames to appear.
    w.Run(0.5);
    GameObject* decline = w.world.Find("/PrivacyOptionsForm/Panel/Decline");
    ASSERT_NE(decline, nullptr);
    decline->GetComponent<Button>()->Press();
    w.Run(FRAME * 3);
    EXPECT_EQ(w.world.Find("/PrivacyOptionsForm"), nullptr);
    EXPECT_EQ(w.store().Read(), ConsentChoice::Declined);
    EXPECT_TRUE(manager->_privacyButton->interactable);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST(ConsentFlow, APrivacyFormThatCannotShowIsLogged) {
    FlowWorld w(Region::Other);
    UMPManager* manager = w.MakeManager(false);
    w.Run(1.0);
    // Called directly because there is no button to press. The refusal reaches the log through the
    // form's callback, so frames have to run before the check.
    manager->ShowPrivacyOptionsForm();
    w.Run(0.5);
    EXPECT_TRUE(
        Log::Contains("Error showing privacy options form with error: Privacy options form is not required"));
    EXPECT_EQ(w.world.Find("/PrivacyOptionsForm"), nullptr);
}

}  // namespace
