/*
 * Runs the game's ad manager against two simulated ad networks and checks which network shows an
 * ad, when callbacks fire and when loads are retried. A table holds the cases, each with a name,
 * an optional change to the simulation settings and a function that drives the world. One
 * parameterised test builds a fresh AdsWorld per case, applies the change before the manager
 * exists, then runs the case. Time moves only when a case steps frames, so waits are exact and
 * cost no real seconds. Results are read from the manager's fields, the callback records, the
 * overlay object and the global log, which the AdsWorld constructor clears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/AdRuntime.h"
#include "engine/sdk/ads/AdSettings.h"
#include "engine/ui/Button.h"
#include "game/Manager/AdsManager/Admobs.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/AdsManager/GameAdConfig.h"
#include "game/Manager/AdsManager/VireoAds.h"
#include "tests/support/LogLines.h"

using namespace engine;
using namespace game;
namespace ads = engine::ads;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Keeps the pause calls in order, so a case can compare the whole sequence and catch a doubled or
// missing call as well as a wrong one.
struct PauseProbe : Behaviour {
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// A world with the ad service and both networks on quick settings: loads take 0.1 s, a
// full-screen ad runs 1 s and the viewer watches it to the end.
struct AdsWorld {
    World world;
    AdsManager* manager = nullptr;
    PauseProbe* probe = nullptr;
    std::vector<std::string> toasts;
    std::vector<ShowResult> rewards;
    int interstitialsDone = 0;

    // The order matters: the settings are reset and tweaked before AdsManager::Instance, so the
    // networks start loading under the case's own fill rates. An empty tweak, as from a nullptr in
    // the table, leaves the quick settings as they are. The toast handler holds `this`, so the
    // object must stay at its address while the manager can call it.
    explicit AdsWorld(const std::function<void(ads::AdSettings&)>& tweak) {
        Log::Clear();
        ads::AdSettings& s = settings();
        s = ads::AdSettings{};
        s.admob.latency = s.vireo.latency = 0.1f;
        s.initLatency = 0.1f;
        s.duration = 1.0f;
        if (tweak) tweak(s);
        probe = world.CreateGameObject("Probe")->AddComponent<PauseProbe>();
        manager = AdsManager::Instance(world);
        manager->showToast = [this](const std::string& text) { toasts.push_back(text); };
    }

    // Rounds to whole frames: 0.5 s is 30 frames and Run(FRAME) is exactly one. The seconds are
    // frame time, so they pass even while a case holds the game's time scale at 0.
    void Run(double seconds) {
        const long frames = std::lround(seconds / FRAME);
        for (long i = 0; i < frames; ++i) world.Frame(FRAME);
    }
    // Tests the condition before each frame, so one that already holds costs no time, and once
    // more after the last frame. The timeout counts frames, not game time, so a wait on the game
    // clock at time scale 0 ends with false instead of hanging.
    bool RunUntil(const std::function<bool()>& done, double timeout = 30) {
        for (long i = 0; i < std::lround(timeout / FRAME); ++i) {
            if (done()) return true;
            world.Frame(FRAME);
        }
        return done();
    }
    // Both networks had their turn to load and the game clock allows a first interstitial.
    void Settle() {
        // The interstitial gap is 60 s and its stamp starts at -50, so it is met at 10 s; 10.5
        // leaves half a second of margin. Once the clock is past that point the call returns
        // without stepping a frame.
        RunUntil([this] { return world.time().time() >= 10.5; }, 20);
    }

    // Gives the live settings, not a copy, so a case can change fill rates midway and have its
    // next load request follow them.
    ads::AdSettings& settings() { return world.services().Get<ads::AdSimulation>().settings(); }
    const GameAdConfig& config() { return GameAdConfig::Of(world); }
    Admobs& admob() { return *Admobs::Instance(world); }
    VireoAds& vireo() { return *VireoAds::Instance(world); }
    bool OverlayUp() { return world.Find("/AdOverlay") != nullptr; }
    // ASSERT_NE leaves only this function, so after a missing button the failure is recorded but
    // the calling case carries on.
    void Press(const char* button) {
        GameObject* object = world.Find(std::string("/AdOverlay/") + button);
        ASSERT_NE(object, nullptr) << button;
        object->GetComponent<Button>()->Press();
    }

    // The count runs on through a case. Callers compare it before and after a show, which exposes
    // a callback that comes too early, twice or not at all.
    std::function<void()> InterstitialCallback() {
        return [this] { ++interstitialsDone; };
    }
    std::function<void(ShowResult)> RewardCallback() {
        return [this](ShowResult r) { rewards.push_back(r); };
    }
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. `settings` may be null; `run` must not be, since the test calls it unchecked.
struct Case {
    const char* name;
    std::function<void(ads::AdSettings&)> settings;
    std::function<void(AdsWorld&)> run;
};

// A fill rate of 0 makes the network's loads come back without an ad, which is how cases force a
// fallback.
void NoAdmob(ads::AdSettings& s) {
    s.admob.fillRate = 0;
}
void NoVireo(ads::AdSettings& s) {
    s.vireo.fillRate = 0;
}
void NoAds(ads::AdSettings& s) {
    s.admob.fillRate = s.vireo.fillRate = 0;
}

const Case CASES[] = {
    {"InterstitialsKeepSixtySecondsOfGameClockApart", nullptr,
     [](AdsWorld& w) {
         // At 5 s the gap from -50 is only 55 s, so the caller is called back at once without an
         // ad.
         w.RunUntil([&w] { return w.world.time().time() >= 5; });
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.interstitialsDone, 1) << "before the clock reaches 10 s the gap from -50 is not met";

         w.Settle();
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.interstitialsDone, 1) << "a shown interstitial calls back when it closes";
         // The stamp is set when the ad is shown, not when it closes; the later waits at 30 and 60
         // s are measured from it.
         const float stamp = w.manager->lastTimeInterAdShowed;
         EXPECT_NEAR(stamp, w.world.time().time(), 1e-3);
         ASSERT_TRUE(w.RunUntil([&] { return w.interstitialsDone == 2; }, 5));

         w.RunUntil([&] { return w.world.time().time() >= stamp + 30; });
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.interstitialsDone, 3) << "30 s later: no ad, the callback runs at once";
         w.Run(2);
         EXPECT_EQ(w.interstitialsDone, 3) << "and only once";
         // The callback runs with or without an ad, so only the count of opened lines tells
         // whether one was really on screen.
         EXPECT_EQ(Log::Count("Interstitial ad full screen content opened."), 1u);

         // Paused game time does not count towards the gap; resuming the app restores the scale.
         w.world.time().SetTimeScale(0);
         // If frame time counted, the gap would now be 30 + 90 = 120 s and an ad would open. The
         // game clock still stands at about stamp + 30, so none does.
         w.Run(90);
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.interstitialsDone, 4);
         EXPECT_EQ(Log::Count("Interstitial ad full screen content opened."), 1u);
         w.world.ApplicationPause(true);
         w.world.ApplicationPause(false);
         EXPECT_EQ(w.world.time().timeScale(), 1.0f);

         w.RunUntil([&] { return w.world.time().time() >= stamp + 60; });
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         // The count stays at 4 right after the call because this time an ad is up; it reaches 5
         // only when that ad closes.
         EXPECT_EQ(w.interstitialsDone, 4);
         ASSERT_TRUE(w.RunUntil([&] { return w.interstitialsDone == 5; }, 5));
         EXPECT_EQ(Log::Count("Interstitial ad full screen content opened."), 2u);
     }},
    {"InterstitialTriesAdmobFirstAndPausesTheAppAroundIt", nullptr,
     [](AdsWorld& w) {
         w.Settle();
         // Both networks must hold an ad here, or the choice of AdMob would show only what was
         // available and not the order of preference.
         ASSERT_TRUE(w.admob().IsInterstitialAdLoaded());
         ASSERT_TRUE(w.vireo().isInterLoaded);
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.manager->currentInterNet, "admob");
         w.Run(FRAME);
         EXPECT_TRUE(w.OverlayUp());
         EXPECT_EQ(w.probe->pauses, std::vector<bool>{true});
         ASSERT_TRUE(w.RunUntil([&] { return w.interstitialsDone == 1; }, 5));
         EXPECT_FALSE(w.OverlayUp());
         // Comparing the full list proves one pause and one resume for the ad, with nothing extra
         // in between.
         EXPECT_EQ(w.probe->pauses, (std::vector<bool>{true, false}));
         EXPECT_TRUE(w.vireo().isInterLoaded) << "the second network's ad was not touched";
         EXPECT_TRUE(w.RunUntil([&] { return w.admob().IsInterstitialAdLoaded(); }, 2))
             << "a fresh one loads";
     }},
    {"InterstitialFallsBackToTheSecondNetwork", NoAdmob,
     [](AdsWorld& w) {
         w.Settle();
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.manager->currentInterNet, "vireo");
         // The loaded flag drops as soon as the show is requested, before any frame runs, so the
         // same ad cannot be offered twice.
         EXPECT_FALSE(w.vireo().isInterLoaded);
         ASSERT_TRUE(w.RunUntil([&] { return w.interstitialsDone == 1; }, 5));
         EXPECT_TRUE(Log::Contains("=== Vireo Ads show complete: Interstitial_Android - COMPLETED"));
     }},
    {"SecondNetworkShowWithNothingLoadedStillCallsBack", NoAds,
     [](AdsWorld& w) {
         w.Settle();
         // Failed loads were already logged while settling, so a new request shows only as a rise
         // in the count.
         const std::size_t loadsBefore = Log::Count("Error loading Ad Unit: Interstitial_Android");
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.manager->currentInterNet, "vireo");
         ASSERT_TRUE(w.RunUntil([&] { return w.interstitialsDone == 1; }, 1));
         EXPECT_FALSE(w.OverlayUp());
         EXPECT_TRUE(Log::Contains("=== Vireo Ads show failed: Interstitial_Android - NOT_READY"));
         w.Run(0.5);
         EXPECT_GT(Log::Count("Error loading Ad Unit: Interstitial_Android"), loadsBefore)
             << "a load was requested";

         bool rewardedFailed = false;
         // Goes straight to the network, because the manager answers by itself with a toast when
         // no video is ready and this path would not be reached.
         w.vireo().ShowRewardedAd([&](ShowResult r) { rewardedFailed = r == ShowResult::Failed; });
         EXPECT_TRUE(w.RunUntil([&] { return rewardedFailed; }, 1));
     }},
    {"InterstitialAskedOfTheSecondNetworkFirst", nullptr,
     [](AdsWorld& w) {
         // No caller of the game asks this way; it must still behave, whichever network has an ad.
         struct Order {
             const char* name;
             float admobFill;
             float vireoFill;
             const char* network;
             bool shows;
         };
         const Order orders[] = {{"the second network has one", 1, 1, "vireo", true},
                                 {"only AdMob has one", 1, 0, "admob", true},
                                 {"neither has one", 0, 0, "admob", false}};
         w.Settle();
         for (const Order& o : orders) {
             SCOPED_TRACE(o.name);
             ads::AdSettings& s = w.settings();
             s.admob.fillRate = o.admobFill;
             s.vireo.fillRate = o.vireoFill;
             // Both networks may still hold ads from earlier, so each round loads again under its
             // own fill rates. Clearing isInterLoaded by hand means that only this round's load
             // can set it. Half a second is ample for a 0.1 s load.
             w.admob().RequestAndLoadInterstitialAd();
             w.vireo().isInterLoaded = false;
             ads::VireoSdk::Load(w.world, w.config().INTER_VIREO(), &w.vireo());
             w.Run(0.5);
             // Moving the stamp back meets the gap without running another minute: at 11 s it
             // becomes -49, exactly 60 s ago.
             w.manager->lastTimeInterAdShowed = static_cast<float>(w.world.time().time()) - 60;
             const int done = w.interstitialsDone;
             const std::size_t mark = Log::Lines().size();
             w.manager->ShowInterstitial(w.InterstitialCallback(), false);
             EXPECT_EQ(w.manager->currentInterNet, o.network);
             w.Run(FRAME);
             EXPECT_EQ(w.OverlayUp(), o.shows);
             w.Run(2);
             // Without any interstitial AdMob neither shows nor calls back, and nothing fails.
             EXPECT_EQ(w.interstitialsDone, done + (o.shows ? 1 : 0));
             EXPECT_FALSE(w.OverlayUp());
             EXPECT_TRUE(testing_support::ErrorsSince(mark).empty());
         }
     }},
    {"RewardedVideoFallbackOrder", nullptr,
     [](AdsWorld& w) {
         struct Order {
             bool admobFirst;
             float admobFill;
             float vireoFill;
             const char* network;
         };
         const Order orders[] = {
             {false, 1, 1, "vireo"}, {false, 1, 0, "admob"}, {true, 1, 1, "admob"}, {true, 0, 1, "vireo"}};
         // There is no Settle here. The first video is asked for at about 0.5 s, when the
         // interstitial gap is just 50.5 s, and still plays, so rewarded videos do not wait for
         // that gap.
         for (const Order& o : orders) {
             SCOPED_TRACE(std::string(o.network) +
                          (o.admobFirst ? " with admob first" : " with vireo first"));
             ads::AdSettings& s = w.settings();
             s.admob.fillRate = o.admobFill;
             s.vireo.fillRate = o.vireoFill;
             w.admob().RequestAndLoadRewardedAd();
             w.vireo().isRewardLoaded = false;
             ads::VireoSdk::Load(w.world, w.config().VIDEO_VIREO(), &w.vireo());
             w.Run(0.5);
             w.manager->showAdmobAdsFirst = o.admobFirst;
             w.rewards.clear();
             w.manager->ShowRewardAd(w.RewardCallback());
             EXPECT_EQ(w.manager->currentVideoNet, o.network);
             ASSERT_TRUE(w.RunUntil([&] { return !w.rewards.empty(); }, 5));
             EXPECT_EQ(w.rewards, std::vector<ShowResult>{ShowResult::Finished});
             w.Run(0.5);
         }
     }},
    {"NoVideoReadyGivesTheToastAndFailedAtOnce", NoAds,
     [](AdsWorld& w) {
         w.Settle();
         // No frame runs between the call and the checks, so both the toast and the Failed result
         // must come from inside ShowRewardAd.
         w.manager->ShowRewardAd(w.RewardCallback());
         EXPECT_EQ(w.toasts, std::vector<std::string>{"Video ads not ready now"});
         EXPECT_EQ(w.rewards, std::vector<ShowResult>{ShowResult::Failed});
     }},
    {"AdmobRewardIsPaidOnlyWhenTheAppResumes",
     [](ads::AdSettings& s) {
         s.viewer = ads::AdViewer::User;
         NoVireo(s);
     },
     [](AdsWorld& w) {
         w.Settle();
         w.manager->ShowRewardAd(w.RewardCallback());
         EXPECT_EQ(w.manager->currentVideoNet, "admob");
         ASSERT_TRUE(w.RunUntil([] { return Log::Contains("Rewarded ad granted a reward: 1 Reward"); }, 3));
         // The ad lasts 1 s, yet with this viewer it stays up until the case presses Close. These
         // 3 s show that the end of the ad alone does not pay; EligibleReward holds the earned
         // reward until the resume.
         w.Run(3);
         EXPECT_TRUE(w.rewards.empty()) << "earned, but the app is still behind the ad";
         EXPECT_TRUE(w.manager->EligibleReward);
         w.Press("Close");
         w.Run(FRAME);
         EXPECT_EQ(w.rewards, std::vector<ShowResult>{ShowResult::Finished});
         EXPECT_FALSE(w.manager->EligibleReward);
         EXPECT_TRUE(Log::Contains("OnApplicationPause FALSE and resume reward"));
         EXPECT_TRUE(Log::Contains("=== CallbackVideoReward : Finished"));
     }},
    {"RewardedVideoClosedEarlyPaysNothing",
     [](ads::AdSettings& s) {
         s.viewer = ads::AdViewer::Skip;
         NoVireo(s);
     },
     [](AdsWorld& w) {
         w.Settle();
         w.manager->ShowRewardAd(w.RewardCallback());
         ASSERT_TRUE(w.RunUntil([] { return Log::Contains("Rewarded ad full screen content closed."); }, 3));
         w.Run(1);
         // Closing early gives no callback at all, not even Failed, so a caller must not wait for
         // one.
         EXPECT_TRUE(w.rewards.empty());
         EXPECT_FALSE(Log::Contains("=== CallbackVideoReward"));
         EXPECT_TRUE(w.admob().IsRewardedAdLoaded()) << "a new rewarded ad was loaded";

         // The second network reports the skip, which is not passed on.
         w.settings().admob.fillRate = 0;
         // Swapping the fill rates and loading again empties AdMob and fills the second network,
         // so the next show has to go there.
         w.settings().vireo.fillRate = 1;
         w.admob().RequestAndLoadRewardedAd();
         ads::VireoSdk::Load(w.world, w.config().VIDEO_VIREO(), &w.vireo());
         w.Run(0.5);
         w.manager->ShowRewardAd(w.RewardCallback());
         EXPECT_EQ(w.manager->currentVideoNet, "vireo");
         ASSERT_TRUE(w.RunUntil([] { return Log::Contains("=== CallbackVideoReward : Skipped"); }, 3));
         EXPECT_TRUE(w.rewards.empty());
     }},
    {"AFullScreenAdAskedForWhileOneIsUpIsRefused", nullptr,
     [](AdsWorld& w) {
         for (const bool admobFirst : {false, true}) {
             SCOPED_TRACE(admobFirst ? "admob first" : "vireo first");
             Log::Clear();
             w.Settle();
             w.manager->showAdmobAdsFirst = admobFirst;
             w.rewards.clear();
             w.interstitialsDone = 0;
             // Three requests land in the same frame. The first takes the screen, the second gets
             // no callback, as the single Finished below shows, and the interstitial's caller is
             // released at once.
             w.manager->ShowRewardAd(w.RewardCallback());
             w.manager->ShowRewardAd(w.RewardCallback());
             w.manager->ShowInterstitial(w.InterstitialCallback(), true);
             EXPECT_EQ(w.interstitialsDone, 1) << "the interstitial's caller goes on at once";
             ASSERT_TRUE(w.RunUntil([&] { return !w.rewards.empty() && !w.OverlayUp(); }, 5));
             w.Run(1);
             EXPECT_EQ(w.rewards, std::vector<ShowResult>{ShowResult::Finished});
             EXPECT_EQ(w.interstitialsDone, 1);
             EXPECT_TRUE(w.toasts.empty());
             // These are the messages for an ad clash, and their absence shows that the extra
             // requests were stopped before it came to that.
             EXPECT_FALSE(Log::Contains("Another full-screen ad is showing"));
             EXPECT_FALSE(Log::Contains("Another ad is showing"));
             // The round used up one network's video, so both load again to give the next order a
             // free choice.
             w.admob().RequestAndLoadRewardedAd();
             ads::VireoSdk::Load(w.world, w.config().VIDEO_VIREO(), &w.vireo());
             w.Run(0.5);
         }
     }},
    {"RewardedImpressionRestampsTheInterstitialGap", NoVireo,
     [](AdsWorld& w) {
         // The wait needs its own timeout, since the default of 30 s would end first. At 80 s the
         // old gap is 130 s, so an interstitial refused later can only be due to the new stamp,
         // about 21 s old by then.
         w.RunUntil([&w] { return w.world.time().time() >= 80; }, 90);
         w.manager->ShowRewardAd(w.RewardCallback());
         ASSERT_TRUE(w.RunUntil([] { return Log::Contains("Rewarded ad recorded an impression."); }, 2));
         EXPECT_NEAR(w.manager->lastTimeInterAdShowed, w.world.time().time(), 1e-3);
         ASSERT_TRUE(w.RunUntil([&] { return !w.rewards.empty(); }, 5));
         w.Run(20);
         w.manager->ShowInterstitial(w.InterstitialCallback(), true);
         EXPECT_EQ(w.interstitialsDone, 1);
         w.Run(1);
         EXPECT_FALSE(Log::Contains("Interstitial ad full screen content opened."));
     }},
    {"BannerRetriesFiveTimesFifteenRealSecondsApart", NoAdmob,
     [](AdsWorld& w) {
         w.manager->isEnableShowBannerAds = true;
         ASSERT_TRUE(w.RunUntil([&] { return w.admob().numReqBanner == 1; }, 2));
         w.world.time().SetTimeScale(0);  // real time drives the retries
         // The retry is due 15 s after the failure: 14.5 s is too early and 15.5 s is past it.
         w.Run(14.5);
         EXPECT_EQ(w.admob().numReqBanner, 1);
         w.Run(1);
         EXPECT_EQ(w.admob().numReqBanner, 2);
         // 200 s would fit 13 more retries, but the count stops at 5.
         w.Run(200);
         EXPECT_EQ(w.admob().numReqBanner, 5) << "no retry once five failed";
         w.settings().admob.fillRate = 1;
         // Ads are available again, yet nothing loads in 60 s, because after the fifth failure
         // only a new explicit request starts the banner up.
         w.Run(60);
         EXPECT_FALSE(w.admob().bannerView->IsLoaded());

         w.admob().RequestBannerAd();
         w.Run(0.5);
         EXPECT_EQ(w.admob().numReqBanner, 0) << "a loaded banner resets the count";
         EXPECT_TRUE(w.admob().bannerView->IsVisible());
         w.manager->HideBanner();
         EXPECT_FALSE(w.admob().bannerView->IsVisible());
         w.manager->ShowBanner();
         EXPECT_TRUE(w.admob().bannerView->IsVisible());
     }},
    {"SecondNetworkReloadsEveryFiveSecondsOfGameTime", NoVireo,
     [](AdsWorld& w) {
         const char* line = "Error loading Ad Unit: Rewarded_Android - NO_FILL";
         ASSERT_TRUE(w.RunUntil([&] { return Log::Count(line) == 1; }, 2));
         // One round is the 5 s delay plus the 0.1 s load, 5.1 s in all: nothing new at 4.8 s, the
         // second failure by 5.2 s.
         w.Run(4.8);
         EXPECT_EQ(Log::Count(line), 1u);
         w.Run(0.4);
         EXPECT_EQ(Log::Count(line), 2u);
         // Now 47 s have passed since the first failure. The tenth comes at 9 × 5.1 = 45.9 s and
         // the eleventh would need 51 s.
         w.Run(5.1 * 8 + 1);
         EXPECT_EQ(Log::Count(line), 10u) << "without a limit";
         w.world.time().SetTimeScale(0);
         w.Run(30);
         EXPECT_EQ(Log::Count(line), 10u) << "the delay is game time";
     }},
    {"SetupTwice", nullptr,
     [](AdsWorld& w) {
         w.Settle();
         const auto& lines = Log::Lines();
         // Gives the position of the first line containing the text, or the number of lines if
         // there is none, so a line expected to come first fails the comparison when it is absent.
         auto index = [&](const char* text) {
             for (std::size_t i = 0; i < lines.size(); ++i)
                 if (lines[i].text.find(text) != std::string::npos) return i;
             return lines.size();
         };
         // The first text is also part of the second. If only the "Execute Update" line had been
         // logged, both positions would be equal and the strict comparison would fail.
         EXPECT_LT(index("HandleInitCompleteAction : "),
                   index("Execute Update : HandleInitCompleteAction : "));
         EXPECT_LT(index("Execute Update : HandleInitCompleteAction : "), index("Loading rewarded ad."));

         w.manager->LoadAd();
         w.Run(1);
         EXPECT_EQ(Log::Count("=== Ads Manager Load Ad ()"), 2u);
         EXPECT_EQ(Log::Count("=== Vireo Ads initialization complete."), 1u);
         EXPECT_TRUE(Log::Contains("=== Vireo Ads Setup : already initialized, device supported : true"));
         EXPECT_EQ(Log::Count("Execute Update : HandleInitCompleteAction : "), 2u)
             << "AdMob initialises again";
         EXPECT_EQ(Log::Count("Destroying rewarded ad."), 1u) << "and replaces the ads it held";
         EXPECT_TRUE(w.admob().IsRewardedAdLoaded());
         EXPECT_TRUE(w.admob().IsInterstitialAdLoaded());
     }},
};

// GoogleTest finds this overload through the type's namespace and uses it when it prints the
// parameter; otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class AdMediation : public testing::TestWithParam<Case> {};

TEST_P(AdMediation, Behaves) {
    AdsWorld world(GetParam().settings);
    GetParam().run(world);
}

// The lambda replaces the default numeric suffix, giving names such as
// Cases/AdMediation.Behaves/SetupTwice that a test filter can pick.
INSTANTIATE_TEST_SUITE_P(Cases, AdMediation, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
