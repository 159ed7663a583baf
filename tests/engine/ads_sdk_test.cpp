// The offline ad networks: settings, real-time loads, the full-screen overlay with the app
// pause around it, the simulated viewer, and the --ads option and `ads` step of the executable.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AppPause.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/sdk/ads/AdRuntime.h"
#include "engine/sdk/ads/AdSettings.h"
#include "engine/sdk/ads/InterstitialAd.h"
#include "engine/sdk/ads/RewardedAd.h"
#include "engine/sdk/ads/VireoSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/support/RunGame.h"

using namespace engine;
using namespace engine::ads;

namespace {

// All waits below are counted in frames of this length, so a duration in seconds becomes a whole
// number of sixtieths.
constexpr double FRAME = 1.0 / 60.0;

// Runs the world for `seconds` of simulated time. Rounding to the nearest frame matters because
// 0.1 / FRAME may land just under 6, and cutting it off would lose a frame. For example 0.25 gives
// 15 frames.
void Step(World& world, double seconds) {
    for (long i = 0; i < std::lround(seconds / FRAME); ++i) world.Frame(FRAME);
}

// Checks `done` before a frame is run, so a condition that already holds costs no time, and once
// more at the end, so success in the last frame still counts. `timeout` is simulated seconds: 1
// allows at most 60 frames.
bool RunUntil(World& world, const std::function<bool()>& done, double timeout) {
    for (long i = 0; i < std::lround(timeout / FRAME) && !done(); ++i) world.Frame(FRAME);
    return done();
}

// Writes down, in order, what the app and the SDK told it.
struct Journal : Behaviour {
    // The tests push the ad's own events into this same list, which is what lets them check how
    // app pauses and ad events are ordered against one another.
    std::vector<std::string> entries;
    void OnApplicationPause(bool paused) override { entries.push_back(paused ? "pause" : "resume"); }
};

// The ad settings of the world's run: the built-in defaults with short waits.
AdSettings& QuickSettings(World& world) {
    // This is the live object the world's simulation uses, not a copy. Tests keep the returned
    // reference and change the viewer, the duration or the fill rate through it after this call.
    AdSettings& s = world.services().Get<AdSimulation>().settings();
    // Starting from a fresh AdSettings drops whatever the service held before, so the tests below
    // depend only on the defaults and the values set here.
    s = AdSettings{};
    // A latency of 0.25 s is 15 frames. Tests use that margin: after 0.2 s (12 frames) a load is
    // still pending, after 0.3 s (18 frames) it has been answered.
    s.admob.latency = s.vireo.latency = 0.25f;
    s.initLatency = 0.1f;
    s.duration = 1.0f;
    return s;
}

// Option strings are applied to default settings, one string at a time. The good ones must change
// the named values and leave the others alone; the bad ones must give a telling error and change
// nothing at all.
TEST(AdSettings, SpecsChangeOnlyWhatTheyName) {
    struct Case {
        const char* options;
        // Looks at values the options did not name as well as those they did, so a setting that
        // leaks into the other network is caught.
        std::function<bool(const AdSettings&)> holds;
    };
    const Case good[] = {
        {"fill=never", [](const AdSettings& s) { return s.admob.fillRate == 0 && s.vireo.fillRate == 0; }},
        {"vireo.fill=0.25",
         [](const AdSettings& s) { return s.admob.fillRate == 1 && s.vireo.fillRate == 0.25f; }},
        {" admob.latency = 2 , viewer=skip",
         [](const AdSettings& s) {
             // The vireo latency of 0.5 is the untouched default: a network prefix limits a
             // setting to that network. The spaces around the keys, the equals sign and the comma
             // are ignored.
             return s.admob.latency == 2 && s.vireo.latency == 0.5f && s.viewer == AdViewer::Skip;
         }},
        {"show=fail,duration=0,init_latency=3",
         [](const AdSettings& s) {
             // Without a prefix, `show` reaches both networks. A duration of 0 is a valid value,
             // not an error.
             return s.admob.showFails && s.vireo.showFails && s.duration == 0 && s.initLatency == 3;
         }},
        {"viewer=user", [](const AdSettings& s) { return s.viewer == AdViewer::User; }},
    };
    for (const Case& c : good) {
        AdSettings settings;
        std::string error;
        EXPECT_TRUE(AdSimulation::ApplyOptions(c.options, settings, error)) << c.options << ": " << error;
        EXPECT_TRUE(c.holds(settings)) << c.options;
    }

    // Pairs an option string with a part of the error it must cause. The last one ends in a comma,
    // which leaves an empty item behind it, and an empty item is an error too.
    const std::pair<const char*, const char*> bad[] = {
        {"", "expected settings"},
        {"fill", "'fill': expected key=value"},
        {"fill=sometimes", "'fill=sometimes': expected always, never or a chance"},
        {"fill=1.5", "chance from 0 to 1"},
        {"latency=-1", "0 or more"},
        {"viewer=watch,colour=red", "'colour=red': unknown setting"},
        {"admob.viewer=skip", "'admob.viewer=skip': unknown setting (expected fill, latency or show)"},
        {"fill=never,", "'': expected key=value"},
    };
    for (const auto& [options, message] : bad) {
        AdSettings settings;
        std::string error;
        EXPECT_FALSE(AdSimulation::ApplyOptions(options, settings, error)) << options;
        EXPECT_NE(error.find(message), std::string::npos) << options << ": " << error;
        // Options apply all or not at all. In "fill=never," the first item is valid and would set
        // the fill rate to 0, yet the error in the second must leave it at its default of 1.
        EXPECT_EQ(settings.admob.fillRate, 1.0f) << "a bad options changes nothing: " << options;
        EXPECT_EQ(settings.viewer, AdViewer::Watch) << options;
    }
}

// A settings file is read more leniently than an option string: a bad value is logged with its
// path and keeps its default, while the good values beside it still apply.
TEST(AdSettings, FileValuesOverDefaultsAndBadOnesKeepTheirDefault) {
    Log::Clear();
    AdSettings settings;
    AdSimulation::ReadSettings(nlohmann::json::parse(R"({ "fill": 0.5, "viewer": "close", "duration": "long",
        "vireo": { "latency": 2, "show": "maybe" } })"),
                               "Settings/Ads.json", settings);
    // The top-level `fill` reaches a network that has no block of its own in the file.
    EXPECT_EQ(settings.admob.fillRate, 0.5f);
    EXPECT_EQ(settings.viewer, AdViewer::Close);
    EXPECT_EQ(settings.vireo.latency, 2.0f);
    EXPECT_EQ(settings.duration, AdSettings{}.duration);
    EXPECT_FALSE(settings.vireo.showFails);
    EXPECT_TRUE(Log::Contains("Settings/Ads.json: simulation.duration: expected a number of seconds"));
    EXPECT_TRUE(Log::Contains("Settings/Ads.json: simulation.vireo.show: expected ok or fail"));

    // Emptied so that the check below sees only the lines written while a new Services builds its
    // simulation from the shipped settings.
    Log::Clear();
    Services services;
    EXPECT_EQ(services.Get<AdSimulation>().settings().viewer, AdViewer::Watch);
    // The streamed message is evaluated only when the check fails, that is, when there is at least
    // one line, so front() is not called on an empty list.
    EXPECT_TRUE(Log::Lines().empty()) << "the shipped settings read cleanly: " << Log::Lines().front().text;
}

// Loads must be answered by elapsed frame time even at time scale 0, and an unfilled load must
// come back as an error with no ad.
TEST(AdSdk, LoadsTakeRealTimeAndFillAsSet) {
    World world;
    AdSettings& settings = QuickSettings(world);
    world.time().SetTimeScale(0);  // a paused game still gets its ads
    std::shared_ptr<InterstitialAd> loaded;
    std::string error;
    InterstitialAd::Load(world, "unit", AdRequest{},
                         [&](std::shared_ptr<InterstitialAd> ad, const LoadAdError* e) {
                             loaded = ad;
                             if (e) error = e->message;
                         });
    // 12 frames are still short of the latency of 15; the 6 frames of the next step pass it.
    Step(world, 0.2);
    EXPECT_FALSE(loaded);
    Step(world, 0.1);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->CanShowAd());

    // Changes the simulation through the live reference, so the load started next finds no ad.
    settings.admob.fillRate = 0;
    bool answered = false;
    RewardedAd::Load(world, "unit", AdRequest{}, [&](std::shared_ptr<RewardedAd> ad, const LoadAdError* e) {
        answered = true;
        EXPECT_FALSE(ad);
        // An ASSERT in a lambda leaves only the lambda. Here that is enough to keep the next line
        // from reading through a null pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->code, ERROR_CODE_NO_FILL);
    });
    Step(world, 0.3);
    // Needed because the checks inside the callback prove nothing if the callback never runs.
    EXPECT_TRUE(answered);
}

// Follows one interstitial from Show to close with the test acting as the viewer. The journal must
// hold the whole sequence, so an extra, missing or misplaced event fails it.
TEST(AdSdk, InterstitialOverlayPausesTheAppAndCanBeClosedOnlyOnce) {
    World world;
    AdSettings& settings = QuickSettings(world);
    // With this viewer nothing presses the overlay's buttons except the test.
    settings.viewer = AdViewer::User;
    auto* journal = world.CreateGameObject("Journal")->AddComponent<Journal>();
    std::shared_ptr<InterstitialAd> ad;
    InterstitialAd::Load(world, "unit", AdRequest{},
                         [&](std::shared_ptr<InterstitialAd> a, const LoadAdError*) { ad = a; });
    ASSERT_TRUE(RunUntil(
        world, [&] { return ad != nullptr; }, 1));
    // The handlers are set between load and Show, since the first events come in the frame right
    // after Show.
    ad->OnAdFullScreenContentOpened = [&] { journal->entries.push_back("opened"); };
    ad->OnAdImpressionRecorded = [&] { journal->entries.push_back("impression"); };
    ad->OnAdPaid = [&](const AdValue& v) { journal->entries.push_back("paid " + v.currencyCode); };
    ad->OnAdClicked = [&] { journal->entries.push_back("clicked"); };
    ad->OnAdFullScreenContentClosed = [&] { journal->entries.push_back("closed"); };
    ad->OnAdFullScreenContentFailed = [&](const AdError& e) {
        journal->entries.push_back("failed " + e.message);
    };

    // Show uses up the ad at once, while the overlay and the events wait for the next frame. That
    // gap is why CanShowAd is already false when no overlay can be found yet.
    ad->Show();
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_EQ(world.Find("/AdOverlay"), nullptr) << "the overlay opens in the SDK's next turn";
    world.Frame(FRAME);
    ASSERT_NE(world.Find("/AdOverlay/Close"), nullptr);
    EXPECT_EQ(world.Find("/AdOverlay/Countdown")->GetComponent<Text>()->text, "Ad ends in 1");
    // The app pause comes after the ad's own opening events, all within the one frame.
    EXPECT_EQ(journal->entries, (std::vector<std::string>{"opened", "impression", "paid USD", "pause"}));

    // Both presses come too early and must be lost. The final journal proves it for the ad itself:
    // it holds a single "clicked", which belongs to the later press.
    world.Find("/AdOverlay/Ad")->GetComponent<Button>()->Press();
    world.Find("/AdOverlay/Close")->GetComponent<Button>()->Press();
    Step(world, 0.4);
    EXPECT_NE(world.Find("/AdOverlay"), nullptr) << "a tap in the first half second does nothing";
    // 24 frames have run since the overlay opened; these 6 bring it to 30, the half second after
    // which input counts.
    Step(world, 0.1);
    world.Find("/AdOverlay/Ad")->GetComponent<Button>()->Press();
    // Showing a used ad is reported through the failure handler and leaves the open overlay alone.
    ad->Show();
    // Three seconds is well past the ad's duration of 1, so only the missing press can be keeping
    // the overlay open.
    Step(world, 3);
    EXPECT_NE(world.Find("/AdOverlay"), nullptr) << "with nobody watching it waits for its button";
    world.Find("/AdOverlay/Close")->GetComponent<Button>()->Press();
    world.Frame(FRAME);
    EXPECT_EQ(world.Find("/AdOverlay"), nullptr);
    // The app resumes before the closed handler runs, so a handler for the closing already finds
    // the game running.
    EXPECT_EQ(journal->entries,
              (std::vector<std::string>{"opened", "impression", "paid USD", "pause", "clicked",
                                        "failed The ad has already been shown.", "resume", "closed"}));
}

// The window losing focus pauses the app too: the game resumes only once the ad is gone and the
// window has focus again, whichever ends first.
TEST(AdSdk, TheAppResumesOnlyWhenTheAdAndEveryOtherPauseHaveEnded) {
    enum class Event { AdUp, AdDown, FocusLost, FocusBack };
    struct Case {
        const char* name;
        std::vector<Event> events;
        // What the journal holds so far, joined by spaces. A second reason to pause therefore
        // shows as an unchanged "pause", not as another entry.
        std::vector<std::string> journal;  // after each event
    };
    // In the second case losing focus pauses the app, the ad opening and closing adds nothing, and
    // only the returning focus gives "resume". The third case puts up two ads within one loss of
    // focus and must still end with one pause and one resume.
    const Case cases[] = {
        {"focus comes back under the ad",
         {Event::AdUp, Event::FocusLost, Event::FocusBack, Event::AdDown},
         {"pause", "pause", "pause", "pause resume"}},
        {"the ad closes while the window is away",
         {Event::FocusLost, Event::AdUp, Event::AdDown, Event::FocusBack},
         {"pause", "pause", "pause", "pause resume"}},
        {"the ad goes and comes back without focus",
         {Event::AdUp, Event::FocusLost, Event::AdDown, Event::AdUp, Event::FocusBack, Event::AdDown},
         {"pause", "pause", "pause", "pause", "pause", "pause resume"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        QuickSettings(world).viewer = AdViewer::User;
        auto* journal = world.CreateGameObject("Journal")->AddComponent<Journal>();
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            switch (c.events[i]) {
                case Event::AdUp: {
                    // This handle lives only until the end of the case, so the test lets go of the
                    // ad while its overlay is up. The load callback writes to it by reference,
                    // which is why the wait below must succeed before the block ends.
                    std::shared_ptr<InterstitialAd> ad;
                    InterstitialAd::Load(
                        world, "unit", AdRequest{},
                        [&](std::shared_ptr<InterstitialAd> a, const LoadAdError*) { ad = a; });
                    ASSERT_TRUE(RunUntil(
                        world, [&] { return ad != nullptr; }, 1));
                    ad->Show();
                    // The overlay opens one frame after Show.
                    world.Frame(FRAME);
                    ASSERT_NE(world.Find("/AdOverlay/Close"), nullptr);
                    break;
                }
                case Event::AdDown:
                    // Lets the half second pass in which the close button ignores presses.
                    Step(world, 0.5);
                    world.Find("/AdOverlay/Close")->GetComponent<Button>()->Press();
                    world.Frame(FRAME);
                    ASSERT_EQ(world.Find("/AdOverlay"), nullptr);
                    break;
                case Event::FocusLost:
                case Event::FocusBack:
                    // One call serves both events: the flag is true for a loss of focus and false
                    // for its return.
                    AppPause::Set(world, AppPause::Reason::Unfocused, c.events[i] == Event::FocusLost);
                    break;
            }
            std::string heard;
            for (const auto& entry : journal->entries) heard += (heard.empty() ? "" : " ") + entry;
            EXPECT_EQ(heard, c.journal[i]) << "after event " << i;
        }
        // No case may leave a reason to pause behind once the ad is gone and focus is back.
        EXPECT_FALSE(AppPause::Paused(world));
    }
}

// Takes the second network through its failures before initialization, then a full load and show,
// with a different viewer in each case. Everything up to the start of the ad must be the same;
// only the completion state differs.
TEST(AdSdk, SecondNetworkCompletionFollowsTheViewer) {
    // Turns each callback into one line of text, so a whole run can be compared as a single list,
    // including the order of calls.
    struct Listener : VireoListener {
        std::vector<std::string> heard;
        void OnInitializationComplete() override { heard.push_back("init"); }
        void OnInitializationFailed(VireoInitializationError e, const std::string&) override {
            heard.push_back("init failed " + std::string(ToString(e)));
        }
        void OnAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
        void OnAdFailedToLoad(const std::string& p, VireoLoadError e, const std::string&) override {
            heard.push_back("load failed " + p + " " + std::string(ToString(e)));
        }
        void OnShowFailure(const std::string& p, VireoShowError e, const std::string&) override {
            heard.push_back("show failed " + p + " " + std::string(ToString(e)));
        }
        void OnShowStart(const std::string& p) override { heard.push_back("start " + p); }
        void OnShowClick(const std::string& p) override { heard.push_back("click " + p); }
        void OnShowComplete(const std::string& p, VireoCompletionState s) override {
            heard.push_back("complete " + p + " " + std::string(ToString(s)));
        }
    };
    struct Case {
        AdViewer viewer;
        const char* press;  // a button the test presses once the ad is up
        // The last line the listener must hear.
        const char* heard;
    };
    const Case cases[] = {
        {AdViewer::Watch, nullptr, "complete v COMPLETED"},
        {AdViewer::Skip, nullptr, "complete v SKIPPED"},
        {AdViewer::Close, nullptr, "complete v UNKNOWN"},
        {AdViewer::User, "Skip", "complete v SKIPPED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(AdSimulation::ViewerName(c.viewer)));
        World world;
        AdSettings& settings = QuickSettings(world);
        settings.viewer = c.viewer;
        Listener listener;
        // Load and Show before Initialize must both fail, with different errors. Load is called
        // first, yet its failure is heard second. The 0.3 s below leave room for both answers
        // before initialization starts.
        VireoSdk::Load(world, "v", &listener);
        VireoSdk::Show(world, "v", &listener);
        Step(world, 0.3);
        VireoSdk::Initialize(world, "12345", true, &listener);
        // Initialization takes 0.1 s here, so it is complete before the next load begins.
        Step(world, 0.2);
        VireoSdk::Load(world, "v", &listener);
        Step(world, 0.3);
        VireoSdk::Show(world, "v", &listener);
        EXPECT_FALSE(VireoSdk::IsReady(world, "v")) << "a show consumes the ad";
        // One frame opens the overlay, then the input delay passes, so that a press on Skip
        // counts.
        world.Frame(FRAME);
        Step(world, AdOverlay::INPUT_DELAY_SECONDS);
        if (c.press) world.Find(std::string("/AdOverlay/") + c.press)->GetComponent<Button>()->Press();
        // Longer than the ad's duration of 1 s, so the watching viewer reaches the end of the ad
        // and gets COMPLETED.
        Step(world, 1.5);
        EXPECT_EQ(listener.heard, (std::vector<std::string>{"show failed v NOT_INITIALIZED",
                                                            "load failed v INITIALIZE_FAILED", "init",
                                                            "loaded v", "start v", c.heard}));
        EXPECT_EQ(world.Find("/AdOverlay"), nullptr);
    }
}

// Keys and pad buttons work the close button once it shows, never in the ad's first half second.
TEST(AdSdk, EnterEscapeAndThePadCloseAnAdOnceItsCloseButtonShows) {
    struct Case {
        const char* key;  // else a pad button
        const char* pad;
    };
    const Case cases[] = {{"enter", nullptr},
                          {"escape", nullptr},
                          {nullptr, "buttonSouth"},
                          {nullptr, "buttonEast"},
                          {nullptr, "start"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : c.pad);
        World world;
        // The world takes ownership of the input system; the raw pointer is kept to inject keys
        // and pad buttons.
        auto* input = static_cast<InputSystem*>(world.AddSubsystem(std::make_unique<InputSystem>()));
        AdSettings& settings = QuickSettings(world);
        settings.viewer = AdViewer::User;
        // Long enough for the rewarded video to be still playing when the first press arrives
        // after 0.6 s.
        settings.duration = 2.0f;
        // Holds the key or button for one frame and runs two more after the release, so the
        // overlay has frames in which to react. A press therefore takes 3 frames, which count
        // towards the times below.
        auto press = [&] {
            if (c.key) {
                input->InjectKey(c.key, true);
                world.Frame(FRAME);
                input->InjectKey(c.key, false);
            } else {
                input->InjectPad(c.pad, 1.0f);
                world.Frame(FRAME);
                input->InjectPad(c.pad, 0.0f);
            }
            world.Frame(FRAME);
            world.Frame(FRAME);
        };
        std::shared_ptr<RewardedAd> rewarded;
        RewardedAd::Load(world, "video", AdRequest{},
                         [&](std::shared_ptr<RewardedAd> a, const LoadAdError*) { rewarded = a; });
        std::shared_ptr<InterstitialAd> interstitial;
        InterstitialAd::Load(
            world, "inter", AdRequest{},
            [&](std::shared_ptr<InterstitialAd> a, const LoadAdError*) { interstitial = a; });
        // Both ads are loaded up front; the interstitial waits, still loaded, until the rewarded
        // ad has closed.
        ASSERT_TRUE(RunUntil(
            world, [&] { return rewarded && interstitial; }, 1));

        rewarded->Show([](const Reward&) {});
        world.Frame(FRAME);
        // With the opening frame and the press this comes to 40 frames, about 0.67 s of the 2 s
        // video.
        Step(world, 0.6);
        press();
        EXPECT_NE(world.Find("/AdOverlay"), nullptr)
            << "a rewarded video shows no close button while it plays";
        // 90 more frames make 130, about 2.17 s, so the video has ended and its close button
        // answers.
        Step(world, 1.5);
        press();
        EXPECT_EQ(world.Find("/AdOverlay"), nullptr) << "its close button shows once it has run";

        interstitial->Show();
        world.Frame(FRAME);
        press();
        EXPECT_NE(world.Find("/AdOverlay"), nullptr) << "a press in the first half second is lost";
        // Brings the interstitial to a little over half a second. It closes although its duration
        // of 2 s is far from over, unlike the rewarded video.
        Step(world, 0.5);
        press();
        EXPECT_EQ(world.Find("/AdOverlay"), nullptr);
    }
}

// Covers two ways for a receiver to vanish: a listener deleted while its requests are open, and an
// ad destroyed from inside one of its own callbacks.
TEST(AdSdk, NothingReachesADestroyedAdOrListener) {
    World world;
    QuickSettings(world);
    struct Silent : VireoListener {
        int calls = 0;
        void OnInitializationComplete() override { ++calls; }
        void OnInitializationFailed(VireoInitializationError, const std::string&) override { ++calls; }
        void OnAdLoaded(const std::string&) override { ++calls; }
        void OnAdFailedToLoad(const std::string&, VireoLoadError, const std::string&) override { ++calls; }
        void OnShowFailure(const std::string&, VireoShowError, const std::string&) override { ++calls; }
        void OnShowStart(const std::string&) override { ++calls; }
        void OnShowClick(const std::string&) override { ++calls; }
        void OnShowComplete(const std::string&, VireoCompletionState) override { ++calls; }
    };
    auto listener = std::make_unique<Silent>();
    VireoSdk::Initialize(world, "not a number", false, listener.get());
    VireoSdk::Load(world, "v", listener.get());
    // No frame runs between the two requests and this reset, so answers that wait for a frame fall
    // due after the listener is gone.
    listener.reset();
    Step(world, 1);
    EXPECT_FALSE(VireoSdk::IsInitialized(world)) << "a game id that is not a number fails";

    std::shared_ptr<RewardedAd> ad;
    RewardedAd::Load(world, "unit", AdRequest{},
                     [&](std::shared_ptr<RewardedAd> a, const LoadAdError*) { ad = a; });
    ASSERT_TRUE(RunUntil(
        world, [&] { return ad != nullptr; }, 1));
    int events = 0;
    ad->OnAdFullScreenContentClosed = [&] { ++events; };
    // Opened is counted and then destroys the ad, so the closing would be the second event and
    // must not arrive.
    ad->OnAdFullScreenContentOpened = [&] {
        ++events;
        ad->Destroy();
    };
    bool rewarded = false;
    ad->Show([&](const Reward&) { rewarded = true; });
    // Runs past the 1 s ad under the default watching viewer, who would otherwise have earned the
    // reward.
    Step(world, 2);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(world.Find("/AdOverlay"), nullptr) << "the overlay still closes";
}

// Starts the real executable. Bad ad options must end it with exit code 2, both on the command
// line and in a script, and good ones from the two places must combine.
TEST(AdCommandLine, BadSpecsStopTheRunAndGoodOnesReachTheGame) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "bad.json", R"({ "steps": [ { "ads": "fill=often" } ] })");
    // The raw string is interrupted to insert the path of the dump, which the last run writes and
    // the test reads back.
    testing_support::WriteFile(dir / "good.json", R"({ "steps": [ { "ads": "vireo.fill=never,viewer=close" },
        { "dump": ")" + (dir / "state.json").string() +
                                                      R"(" } ] })");
    const std::string data = (dir / "data").string();

    auto run = testing_support::RunTrickstep(
        {"--data-dir", data, "--headless", "--frames", "1", "--ads", "fill=often"});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--ads: 'fill=often': expected always, never or a chance"), std::string::npos)
        << run.output;

    run = testing_support::RunTrickstep(
        {"--data-dir", data, "--headless", "--script", (dir / "bad.json").string()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    // The message names the script step by its index, counted from 0.
    EXPECT_NE(run.output.find("step 0"), std::string::npos) << run.output;

    run = testing_support::RunTrickstep({"--data-dir", data, "--headless", "--ads", "admob.latency=2",
                                         "--script", (dir / "good.json").string()});
    // Stops here on failure, because the state file exists only if the run got as far as its dump
    // step.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto state = nlohmann::json::parse(testing_support::ReadFile(dir / "state.json"));
    // This comes from the command line and survives the script's `ads` step, which changes only
    // the values it names. The admob fill rate stays at its default for the same reason.
    EXPECT_EQ(state["ads"]["admob"]["latency"], 2.0);
    EXPECT_EQ(state["ads"]["admob"]["fill"], 1.0);
    EXPECT_EQ(state["ads"]["vireo"]["fill"], 0.0);
    EXPECT_EQ(state["ads"]["viewer"], "close");
}

}  // namespace
