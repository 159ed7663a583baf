/*
 * Tests the consent service without the game's manager: the status an update derives from region,
 * stored answer and request parameters, the two forms, the store's file and the reading of
 * simulation settings. Most tests build a ConsentWorld, adjust settings and store, call UpdateNow
 * and then ask for a form, because a form asked for before an update reports an error. Callbacks
 * receive null on success and a FormError otherwise, and frames must run before their result is
 * checked. An answer given in a form goes to ConsentStore, where later status checks, or a second
 * store opened on the same folder, find it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/sdk/consent/ConsentForm.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "tests/support/LogLines.h"
#include "tests/support/RunGame.h"

using namespace engine;
using namespace engine::consent;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Reads from the start of the log, which the ConsentWorld constructor has just cleared, so a test
// sees only its own errors.
std::size_t ErrorCount() {
    return testing_support::ErrorsSince(0).size();
}

// A world whose consent lives in a fresh data folder, with the built-in settings.
struct ConsentWorld {
    // Must stay above the world: members are destroyed in reverse order, so the folder outlasts
    // the store that uses it.
    testing_support::TempDir data;
    World world;

    ConsentWorld() {
        settings() = ConsentSettings{};
        // Opened before a test touches the store, so answers go to this folder and never to one
        // shared with other tests.
        store().Open(data.path());
        Log::Clear();
    }

    ConsentSettings& settings() { return world.services().Get<ConsentSimulation>().settings(); }
    ConsentStore& store() { return world.services().Get<ConsentStore>(); }

    void Run(double seconds) {
        // Counts whole frames. The margin stops rounding in t from adding one more, so Run(0.5)
        // steps 30 frames.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) world.Frame(FRAME);
    }

    // Updates with `parameters` and waits for the answer; the error message, or "" on success.
    std::string UpdateNow(const ConsentRequestParameters& parameters = {}) {
        // Empty until the callback runs, which keeps "no callback yet" apart from a success,
        // stored as an empty text.
        std::optional<std::string> answer;
        ConsentInformation::Update(world, parameters,
                                   [&](const FormError* e) { answer = e ? e->message : ""; });
        // The callback writes to a local variable, so the answer has to arrive within this half
        // second; the configured latency must not be longer.
        Run(0.5);
        EXPECT_TRUE(answer.has_value());
        // The fallback equals neither the success text nor a real error, so the caller's own
        // comparison fails as well.
        return answer.value_or("no answer");
    }

    // Gives null if nothing has that path. The tests press the result directly, so they first
    // assert that the form is up.
    Button* FormButton(const char* path) {
        GameObject* object = world.Find(path);
        return object ? object->GetComponent<Button>() : nullptr;
    }

    std::filesystem::path file() const { return data / ConsentStore::FILE_NAME; }
};

TEST(ConsentSdk, TheRegionAndTheStoredAnswerDecideTheStatus) {
    // Each row gives the inputs of one update and the three results it must lead to. Obtained
    // means asked, not agreed: a stored Declined gives Obtained but still no ad requests.
    const struct {
        const char* name;
        Region region;
        ConsentChoice stored;
        DebugGeography debug;
        bool underAge;
        ConsentStatus status;
        PrivacyOptionsRequirementStatus privacy;
        bool canRequestAds;
    } cases[] = {
        {"outside the EEA", Region::Other, ConsentChoice::None, DebugGeography::Disabled, false,
         ConsentStatus::NotRequired, PrivacyOptionsRequirementStatus::NotRequired, true},
        {"EEA, never asked", Region::EEA, ConsentChoice::None, DebugGeography::Disabled, false,
         ConsentStatus::Required, PrivacyOptionsRequirementStatus::Required, false},
        {"EEA, accepted before", Region::EEA, ConsentChoice::Accepted, DebugGeography::Disabled, false,
         ConsentStatus::Obtained, PrivacyOptionsRequirementStatus::Required, true},
        {"EEA, declined before", Region::EEA, ConsentChoice::Declined, DebugGeography::Disabled, false,
         ConsentStatus::Obtained, PrivacyOptionsRequirementStatus::Required, false},
        {"debug geography EEA", Region::Other, ConsentChoice::None, DebugGeography::EEA, false,
         ConsentStatus::Required, PrivacyOptionsRequirementStatus::Required, false},
        {"debug geography not EEA", Region::EEA, ConsentChoice::None, DebugGeography::NotEEA, false,
         ConsentStatus::NotRequired, PrivacyOptionsRequirementStatus::NotRequired, true},
        {"under the age of consent", Region::EEA, ConsentChoice::None, DebugGeography::Disabled, true,
         ConsentStatus::NotRequired, PrivacyOptionsRequirementStatus::NotRequired, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, since a status left by an earlier update would break the check
        // for Unknown below.
        ConsentWorld w;
        w.settings().region = c.region;
        w.store().Write(c.stored);
        EXPECT_EQ(ConsentInformation::GetConsentStatus(w.world), ConsentStatus::Unknown);
        // For example, the row outside the EEA has no stored answer and gives false here, then
        // true once the update finds that consent is not required.
        EXPECT_EQ(ConsentInformation::CanRequestAds(w.world), c.stored == ConsentChoice::Accepted)
            << "before an update the stored answer decides";

        ConsentRequestParameters parameters;
        parameters.tagForUnderAgeOfConsent = c.underAge;
        parameters.consentDebugSettings.debugGeography = c.debug;
        // Every row lists this world's own device id, also those with debug geography Disabled, so
        // the check for the missing hint holds for the whole table.
        parameters.consentDebugSettings.testDeviceHashedIds = {ConsentInformation::HashedDeviceId(w.world)};
        EXPECT_EQ(w.UpdateNow(parameters), "");
        EXPECT_EQ(ConsentInformation::GetConsentStatus(w.world), c.status);
        EXPECT_EQ(ConsentInformation::GetPrivacyOptionsRequirementStatus(w.world), c.privacy);
        EXPECT_EQ(ConsentInformation::CanRequestAds(w.world), c.canRequestAds);
        EXPECT_FALSE(Log::Contains("add \"")) << "a listed test device gets no hint";
    }
}

TEST(ConsentSdk, UpdatesAnswerAfterTheLatencyAndAFailedOneChangesNothing) {
    ConsentWorld w;
    w.settings().region = Region::EEA;
    w.settings().latency = 0.5f;
    bool answered = false;
    ConsentInformation::Update(w.world, {}, [&](const FormError*) { answered = true; });
    // 0.4 s stays below the latency of 0.5 s and the next 0.2 s brings the total to 0.6 s, so
    // neither check depends on the exact frame of the answer.
    w.Run(0.4);
    EXPECT_FALSE(answered);
    w.Run(0.2);
    EXPECT_TRUE(answered);

    // Puts the status back to Unknown. Otherwise it would still be Required from the first update,
    // and the last check could not tell whether the failed one had left it alone.
    ConsentInformation::Reset(w.world);
    w.settings().requestFails = true;
    EXPECT_EQ(w.UpdateNow(), "Consent information request failed: no network");
    EXPECT_EQ(ConsentInformation::GetConsentStatus(w.world), ConsentStatus::Unknown);
}

TEST(ConsentSdk, TheConsentFormStoresTheAnswerInTheDataFolder) {
    for (const char* button : {"Accept", "Decline"}) {
        SCOPED_TRACE(button);
        ConsentWorld w;
        w.settings().region = Region::EEA;
        ASSERT_EQ(w.UpdateNow(), "");

        bool dismissed = false;
        // The callback must not run while the form is open, only once it has been answered, and
        // then without an error.
        ConsentForm::LoadAndShowConsentFormIfRequired(w.world, [&](const FormError* e) {
            EXPECT_EQ(e, nullptr);
            dismissed = true;
        });
        w.Run(0.5);
        GameObject* form = w.world.Find("/ConsentForm");
        ASSERT_NE(form, nullptr);
        // The form belongs to the world's persistent scene, not to the scene the game happens to
        // have loaded.
        EXPECT_EQ(form->scene(), &w.world.PersistentScene());
        EXPECT_GT(form->GetComponent<Canvas>()->sortingOrder, 32000) << "above the ad overlay";
        EXPECT_NE(w.world.Find("/ConsentForm/Panel/Accept"), nullptr);
        // A full second without a press shows that the form neither times out nor closes by
        // itself.
        w.Run(1.0);
        EXPECT_FALSE(dismissed) << "the form waits for an answer";

        // The temporary string lives until the end of the whole statement, so the pointer from
        // c_str() stays valid during the lookup.
        w.FormButton((std::string("/ConsentForm/Panel/") + button).c_str())->Press();
        w.Run(FRAME * 2);
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(w.world.Find("/ConsentForm"), nullptr);
        const bool accepted = std::string(button) == "Accept";
        EXPECT_EQ(ConsentInformation::GetConsentStatus(w.world), ConsentStatus::Obtained);
        EXPECT_EQ(ConsentInformation::CanRequestAds(w.world), accepted);
        // Compares the complete text, so the indentation, the order of the keys and the final
        // newline are all part of the checked format.
        EXPECT_EQ(testing_support::ReadFile(w.file()), std::string("{\n  \"version\": 1,\n  \"choice\": \"") +
                                                           (accepted ? "accepted" : "declined") + "\"\n}\n");

        // Another run reads the file again.
        ConsentStore next;
        // This store shares no memory with the one in the world, so the answer it returns can only
        // come from the file.
        next.Open(w.data.path());
        EXPECT_EQ(next.Read(), accepted ? ConsentChoice::Accepted : ConsentChoice::Declined);
    }
}

TEST(ConsentSdk, NoFormWhereNoneIsRequiredAndErrorsWhereItCannotShow) {
    ConsentWorld w;
    // Shared by all steps and not cleared in between. Each step therefore expects a text that
    // differs from the one before, which proves that its own callback ran.
    std::optional<std::string> answer;
    auto record = [&](const FormError* e) { answer = e ? e->message : ""; };

    ConsentForm::LoadAndShowConsentFormIfRequired(w.world, record);
    w.Run(0.5);
    EXPECT_EQ(answer, "Consent information has not been updated");

    ASSERT_EQ(w.UpdateNow(), "");
    ConsentForm::LoadAndShowConsentFormIfRequired(w.world, record);
    w.Run(0.5);
    // Not needing a form counts as success: the callback runs with null and no form object
    // appears.
    EXPECT_EQ(answer, "");
    EXPECT_EQ(w.world.Find("/ConsentForm"), nullptr);

    ConsentForm::ShowPrivacyOptionsForm(w.world, record);
    w.Run(0.5);
    EXPECT_EQ(answer, "Privacy options form is not required");

    w.settings().region = Region::EEA;
    // A second update in the same world moves the status from not required to required, so the
    // next request really opens a form.
    ASSERT_EQ(w.UpdateNow(), "");
    // This request has its own empty callback, so the text checked at the end can only come from
    // the second request.
    ConsentForm::LoadAndShowConsentFormIfRequired(w.world, [](const FormError*) {});
    w.Run(0.5);
    ASSERT_NE(w.world.Find("/ConsentForm"), nullptr);
    ConsentForm::LoadAndShowConsentFormIfRequired(w.world, record);
    w.Run(0.5);
    EXPECT_EQ(answer, "A consent form is already showing");
}

TEST(ConsentSdk, ThePrivacyOptionsFormChangesOrKeepsTheAnswer) {
    // Both rows start from Accepted: Decline must overwrite it, while Close must leave it as it
    // is.
    const struct {
        const char* button;
        ConsentChoice after;
    } cases[] = {{"Decline", ConsentChoice::Declined}, {"Close", ConsentChoice::Accepted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ConsentWorld w;
        w.settings().region = Region::EEA;
        w.store().Write(ConsentChoice::Accepted);
        ASSERT_EQ(w.UpdateNow(), "");
        bool dismissed = false;
        // Closing without a choice is no error either, so the callback gets null in both rows.
        ConsentForm::ShowPrivacyOptionsForm(w.world, [&](const FormError* e) {
            EXPECT_EQ(e, nullptr);
            dismissed = true;
        });
        w.Run(0.5);
        ASSERT_NE(w.world.Find("/PrivacyOptionsForm"), nullptr);
        w.FormButton((std::string("/PrivacyOptionsForm/Panel/") + c.button).c_str())->Press();
        w.Run(FRAME * 2);
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(w.world.Find("/PrivacyOptionsForm"), nullptr);
        EXPECT_EQ(w.store().Read(), c.after);
        // Follows the new answer without another update.
        EXPECT_EQ(ConsentInformation::CanRequestAds(w.world), c.after == ConsentChoice::Accepted);
    }
}

TEST(ConsentSdk, ResetForgetsTheAnswerAndTheStatus) {
    ConsentWorld w;
    w.settings().region = Region::EEA;
    w.store().Write(ConsentChoice::Accepted);
    // Proves that the file was there, so its absence after the reset means that the reset removed
    // it.
    ASSERT_TRUE(std::filesystem::exists(w.file()));
    ASSERT_EQ(w.UpdateNow(), "");
    ConsentInformation::Reset(w.world);
    EXPECT_FALSE(std::filesystem::exists(w.file()));
    EXPECT_EQ(ConsentInformation::GetConsentStatus(w.world), ConsentStatus::Unknown);
    EXPECT_EQ(ConsentInformation::GetPrivacyOptionsRequirementStatus(w.world),
              PrivacyOptionsRequirementStatus::Unknown);
    // No answer and no known status is treated as no permission to request ads.
    EXPECT_FALSE(ConsentInformation::CanRequestAds(w.world));
    ASSERT_EQ(w.UpdateNow(), "");
    // Required and not Obtained, because the acceptance stored at the start no longer counts.
    EXPECT_EQ(ConsentInformation::GetConsentStatus(w.world), ConsentStatus::Required);
}

TEST(ConsentSdk, AnUnreadableFileGivesOneErrorAndCountsAsNoConsent) {
    // Covers broken syntax, a version other than 1, an unknown choice, valid JSON of the wrong
    // type and a path that is not a file.
    const struct {
        const char* name;
        const char* text;  // null: a folder stands where the file should be
    } cases[] = {
        {"not JSON", "{ \"version\": 1, "},
        {"wrong version", R"({ "version": 2, "choice": "accepted" })"},
        {"unknown choice", R"({ "version": 1, "choice": "maybe" })"},
        {"not an object", R"(["accepted"])"},
        {"unreadable", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentWorld w;
        if (c.text) {
            testing_support::WriteFile(w.file(), c.text);
        } else {
            // A directory at the file's path makes reading fail without any change to access
            // rights.
            std::filesystem::create_directories(w.file());
        }
        // The constructor opened the folder while it was still empty, so it is opened again now
        // that the bad entry is in place.
        w.store().Open(w.data.path());
        EXPECT_EQ(w.store().Read(), ConsentChoice::None);
        // The second read must give the same result without a second error, so the problem is
        // reported once and not on each read.
        EXPECT_EQ(w.store().Read(), ConsentChoice::None);
        EXPECT_EQ(ErrorCount(), 1u);
        // Guards the calls to back() below, which are undefined on an empty list.
        ASSERT_FALSE(Log::Lines().empty());
        EXPECT_NE(Log::Lines().back().text.find(w.file().string()), std::string::npos)
            << Log::Lines().back().text;

        w.settings().region = Region::EEA;
        ASSERT_EQ(w.UpdateNow(), "");
        EXPECT_EQ(ConsentInformation::GetConsentStatus(w.world), ConsentStatus::Required) << "asked again";
        // Only the rows with a real file check the replacement; in the last row a directory
        // occupies the path.
        if (c.text) {
            w.store().Write(ConsentChoice::Accepted);
            ConsentStore next;
            next.Open(w.data.path());
            EXPECT_EQ(next.Read(), ConsentChoice::Accepted) << "the next answer replaces the bad file";
        }
    }
}

TEST(ConsentSdk, TheDefaultFolderIsThePreferencesFolderElseMemory) {
    // Created outside a world and without Open, so it has no folder, and File() shows that by an
    // empty path.
    ConsentStore store;
    // Without a folder opened for it consent lives in memory.
    EXPECT_TRUE(store.File().empty());
    store.Write(ConsentChoice::Declined);
    EXPECT_EQ(store.Read(), ConsentChoice::Declined);
    store.Forget();
    EXPECT_EQ(store.Read(), ConsentChoice::None);

    testing_support::TempDir data;
    store.Open(data.path());
    // Opening the folder is enough to fix the path; the file itself need not have been written.
    EXPECT_EQ(store.File(), data / ConsentStore::FILE_NAME);
}

TEST(ConsentSdk, SettingsFileValuesAreCheckedOneByOne) {
    ConsentSettings settings;
    Log::Clear();
    // Returns the number of rejected entries. Of the four here latency and colour are refused,
    // giving 2, while region and request are still applied.
    const int bad = ConsentSimulation::ReadSettings(
        nlohmann::json{{"region", "eea"}, {"latency", -1}, {"request", "fail"}, {"colour", "blue"}},
        "Consent.json", settings);
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(settings.region, Region::EEA);
    // A refused value leaves the field as it was: -1 is not clamped to 0, the default stays.
    EXPECT_FLOAT_EQ(settings.latency, ConsentSettings{}.latency);
    EXPECT_TRUE(settings.requestFails);
    EXPECT_TRUE(Log::Contains("Consent.json: simulation.latency: expected a number of seconds, 0 or more"));
    EXPECT_TRUE(Log::Contains("Consent.json: simulation.colour: unknown setting"));

    // A separate set of services, untouched by the settings read above, shows the region the
    // simulation starts with.
    Services services;
    EXPECT_EQ(services.Get<ConsentSimulation>().settings().region, Region::Other)
        << "the shipped file keeps ads outside the EEA";
}

}  // namespace
