/*
 * Drives the AdMob SDK for AdsManager. Setup configures and initialises it, and the answer starts
 * a coroutine that requests the first ads. Interstitial and rewarded ads then go round a loop:
 * load, attach handlers, show, and load again once closed or failed to open. The caller's callback
 * is kept in one member per ad kind, where the handlers find it. An earned reward is not paid here
 * but parked in AdsManager until the app resumes.
 */
#include "game/Manager/AdsManager/Admobs.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/MobileAds.h"
#include "game/Manager/AdsManager/AdCallback.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/AdsManager/GameAdConfig.h"

namespace game {

using engine::Log;
namespace ads = engine::ads;

void Admobs::Awake() {
    // The build's test device is known once the object is in a world; a list the object's data
    // gave is kept.
    if (listTestDevice.empty()) listTestDevice = {GameAdConfig::Of(world()).TEST_DEVICE_ADMOB()};
    PersistentSingleton::Awake();
}

// The configuration is set before Initialize, so it is in place when the first ads are requested
// from the init answer. Running Setup again requests all ads afresh, and each request destroys the
// ad it replaces.
void Admobs::Setup() {
    engine::World& world = this->world();
    ads::MobileAds::SetiOSAppPauseOnBackground(world, true);

    std::vector<std::string> testDevices{"SIMULATOR"};
    testDevices.insert(testDevices.end(), listTestDevice.begin(), listTestDevice.end());
    ads::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = ads::TagForChildDirectedTreatment::False;
    configuration.tagForUnderAgeOfConsent = ads::TagForUnderAgeOfConsent::False;
    configuration.maxAdContentRating = ads::MaxAdContentRating::T;
    configuration.testDeviceIds = std::move(testDevices);
    ads::MobileAds::SetRequestConfiguration(world, configuration);

    ads::MobileAds::Initialize(world,
                               [self = engine::Ref<Admobs>(this)](const ads::InitializationStatus& status) {
                                   // The answer can arrive after this component is gone, so the
                                   // Ref is tested before use.
                                   if (self) self->HandleInitCompleteAction(status);
                               });
}

void Admobs::HandleInitCompleteAction(const ads::InitializationStatus& status) {
    Log::Info("HandleInitCompleteAction : ");
    // The SDK may answer from anywhere; ads are requested from the main loop, a frame later.
    StartCoroutine(IEExecuteInitComplete(status.ToString()));
}

// The status text is taken by value: the coroutine outlives the call that started it, and a
// reference to that call's temporary string would dangle.
engine::Routine Admobs::IEExecuteInitComplete(std::string status) {
    co_await engine::NextFrame();
    Log::Info("Execute Update : HandleInitCompleteAction : {}", status);
    if (AdsManager::Instance(world())->isEnableShowBannerAds) RequestBannerAd();
    RequestAndLoadInterstitialAd();
    RequestAndLoadRewardedAd();
}

// Builds a new view for each attempt. The retry count is not reset here, because the retries
// themselves come through this method.
void Admobs::RequestBannerAd() {
    DestroyBannerAd();
    bannerView = std::make_unique<ads::BannerView>(world(), GameAdConfig::Of(world()).BANNER_ADMOB(),
                                                   ads::AdSize::Banner(), ads::AdPosition::TopRight);
    bannerView->OnBannerAdLoaded = [this] { numReqBanner = 0; };
    bannerView->OnBannerAdLoadFailed = [this](const ads::LoadAdError&) {
        // With a limit of 5, the first failure and the four after it each schedule a retry 15 real
        // seconds later; the sixth failure in a row finds the count at 5 and stops. A banner that
        // loads sets the count back to 0.
        if (numReqBanner < GameAdConfig::MAX_REQUEST_BANNER) {
            ++numReqBanner;
            StartCoroutine(IEReloadBanner());
        }
    };
    bannerView->LoadAd(CreateAdRequest());
}

// RequestBannerAd destroys the view whose failure handler started this coroutine; the wait keeps
// that from happening inside the handler's own call.
engine::Routine Admobs::IEReloadBanner() {
    co_await engine::WaitForSecondsRealtime(GameAdConfig::TIME_RELOAD_BANNER);
    RequestBannerAd();
}

// The held ad is destroyed before the new load starts, so IsInterstitialAdLoaded is false until
// the load succeeds. A failed load is logged and no retry is scheduled.
void Admobs::RequestAndLoadInterstitialAd() {
    DestroyInterstitialAd();
    ads::InterstitialAd::Load(
        world(), GameAdConfig::Of(world()).INTER_ADMOB(), CreateAdRequest(),
        [self = engine::Ref<Admobs>(this)](std::shared_ptr<ads::InterstitialAd> ad,
                                           const ads::LoadAdError* error) {
            if (error) {
                Log::Error("Interstitial ad failed to load an ad with error : {}", error->ToString());
                return;
            }
            if (!ad) {
                Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
                return;
            }
            Log::Info("Interstitial ad loaded with response : {}", ad->GetResponseInfo().ToString());
            if (!self) return;
            // When two requests overlap, the earlier answer has already stored its ad; that one is
            // destroyed here before it is replaced.
            self->DestroyInterstitialAd();
            self->interstitialAd = ad;
            self->RegisterEventHandlers(*ad);
        });
}

void Admobs::RegisterEventHandlers(ads::InterstitialAd& ad) {
    ad.OnAdPaid = [](const ads::AdValue& value) {
        Log::Info("Interstitial ad paid {} {}.", value.valueMicros, value.currencyCode);
    };
    ad.OnAdImpressionRecorded = [] { Log::Info("Interstitial ad recorded an impression."); };
    ad.OnAdClicked = [] { Log::Info("Interstitial ad was clicked."); };
    ad.OnAdFullScreenContentOpened = [] { Log::Info("Interstitial ad full screen content opened."); };
    // Closing and failing to open both end the show for the caller, so both run the same callback
    // and then load the next ad.
    ad.OnAdFullScreenContentClosed = [this] {
        Log::Info("Interstitial ad full screen content closed.");
        InvokeAdCallback(callbackInterAdClosed);
        RequestAndLoadInterstitialAd();
    };
    ad.OnAdFullScreenContentFailed = [this](const ads::AdError& error) {
        Log::Error("Interstitial ad failed to open full screen content with error : {}", error.ToString());
        InvokeAdCallback(callbackInterAdClosed);
        RequestAndLoadInterstitialAd();
    };
}

void Admobs::ShowInterstitialAd(std::function<void()> callback) {
    // Stored before Show, because the closed and failed handlers read the callback from the
    // member.
    callbackInterAdClosed = std::move(callback);
    if (interstitialAd && interstitialAd->CanShowAd()) interstitialAd->Show();
}

// Follows the same steps as the interstitial load: drop the old ad, load, then store the new one
// and attach its handlers.
void Admobs::RequestAndLoadRewardedAd() {
    DestroyRewardAd();
    Log::Info("Loading rewarded ad.");
    ads::RewardedAd::Load(
        world(), GameAdConfig::Of(world()).VIDEO_ADMOB(), CreateAdRequest(),
        [self = engine::Ref<Admobs>(this)](std::shared_ptr<ads::RewardedAd> ad,
                                           const ads::LoadAdError* error) {
            if (error) {
                Log::Error("Rewarded ad failed to load an ad with error : {}", error->ToString());
                return;
            }
            if (!ad) {
                Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
                return;
            }
            Log::Info("Rewarded ad loaded with response : {}", ad->GetResponseInfo().ToString());
            if (!self) return;
            // Covers overlapping requests, where an earlier answer has already stored an ad.
            if (self->rewardedAd) self->rewardedAd->Destroy();
            self->rewardedAd = ad;
            self->RegisterEventHandlers(*ad);
        });
}

void Admobs::DestroyRewardAd() {
    if (!rewardedAd) return;
    Log::Info("Destroying rewarded ad.");
    rewardedAd->Destroy();
    rewardedAd.reset();
}

void Admobs::RegisterEventHandlers(ads::RewardedAd& ad) {
    ad.OnAdPaid = [](const ads::AdValue& value) {
        Log::Info("Rewarded ad paid {} {}.", value.valueMicros, value.currencyCode);
    };
    // The stamp restarts the interstitial gap: an impression at game clock 200 holds the next
    // interstitial back until 260.
    ad.OnAdImpressionRecorded = [this] {
        Log::Info("Rewarded ad recorded an impression.");
        // No interstitial right after a rewarded video.
        AdsManager::Instance(world())->lastTimeInterAdShowed = static_cast<float>(world().time().time());
    };
    ad.OnAdClicked = [] { Log::Info("Rewarded ad was clicked."); };
    ad.OnAdFullScreenContentOpened = [] { Log::Info("Rewarded ad full screen content opened."); };
    // Only reloads. An earned reward travels through EligibleReward and a failure through the
    // handler below, so closing a video without a reward reports nothing.
    ad.OnAdFullScreenContentClosed = [this] {
        Log::Info("Rewarded ad full screen content closed.");
        RequestAndLoadRewardedAd();
    };
    ad.OnAdFullScreenContentFailed = [this](const ads::AdError& error) {
        Log::Error("Rewarded ad failed to open full screen content with error : {}", error.ToString());
        InvokeAdCallback(callbackRewardedAdClosed, ShowResult::Failed);
        RequestAndLoadRewardedAd();
    };
}

void Admobs::ShowRewardedAd(std::function<void(ShowResult)> callback) {
    // With no ad held this starts a load and returns, and the callback is neither stored nor run.
    // AdsManager::ShowRewardAd checks that a video is ready before it comes here.
    if (!rewardedAd) {
        RequestAndLoadRewardedAd();
        return;
    }
    // Copied rather than moved, because two paths need it: the failure handler reads the member,
    // and the reward handler below captures its own copy.
    callbackRewardedAdClosed = callback;
    rewardedAd->Show([callback, world = &world()](const ads::Reward& reward) {
        Log::Info("Rewarded ad granted a reward: {} {}", reward.amount, reward.type);
        // Only parks the callback; AdsManager::OnUnPause runs it with Finished when the app
        // resumes.
        AdsManager::Instance(*world)->EligibleReward = callback;
        Log::Info("RUNNING ON ANDROID DEVICE");
    });
}

void Admobs::ShowBannerAd() {
    if (bannerView) bannerView->Show();
}

void Admobs::HideBannerAd() {
    if (bannerView) bannerView->Hide();
}

// Clearing the pointer after Destroy makes a repeated call do nothing.
void Admobs::DestroyBannerAd() {
    if (!bannerView) return;
    bannerView->Destroy();
    bannerView.reset();
}

void Admobs::DestroyInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->Destroy();
    interstitialAd.reset();
}

// Holding an ad is not enough; the SDK must also still be willing to show it.
bool Admobs::IsInterstitialAdLoaded() const {
    return interstitialAd && interstitialAd->CanShowAd();
}

bool Admobs::IsRewardedAdLoaded() const {
    return rewardedAd && rewardedAd->CanShowAd();
}

TRICKSTEP_REGISTER_COMPONENT(Admobs) {
    type.Field("listTestDevice", &Admobs::listTestDevice);
}

}  // namespace game
