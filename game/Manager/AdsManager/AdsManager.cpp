/*
 * Chooses which network shows each ad and routes the outcome back to the game. A show request is
 * turned away while another full-screen ad is busy; otherwise the game's callback is stored in a
 * member, the banner is hidden and the network gets a small wrapper that returns through
 * OnInterstitialCompleted or CallbackVideoReward. For an AdMob reward the wrapper waits in
 * EligibleReward until the app resumes.
 */
#include "game/Manager/AdsManager/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/AdRuntime.h"
#include "game/Manager/AdsManager/AdCallback.h"
#include "game/Manager/AdsManager/Admobs.h"
#include "game/Manager/AdsManager/GameAdConfig.h"
#include "game/Manager/AdsManager/VireoAds.h"
#include "game/Utilities/Toast.h"

namespace game {

using engine::Log;

void AdsManager::Start() {
    LoadAd();
}

void AdsManager::LoadAd() {
    Log::Info("=== Ads Manager Load Ad ()");
    Admobs::Instance(world())->Setup();
    VireoAds::Instance(world())->Setup();
}

void AdsManager::ShowBanner() {
    if (!isEnableShowBannerAds) return;
    if (auto& banner = Admobs::Instance(world())->bannerView) banner->Show();
}

// Ignores isEnableShowBannerAds, so a banner already on screen can still be hidden after the flag
// is turned off.
void AdsManager::HideBanner() {
    if (auto& banner = Admobs::Instance(world())->bannerView) banner->Hide();
}

// One ready network is enough, since both interstitial orders fall back to the other network.
bool AdsManager::CheckInterstitial() const {
    const Admobs* admob = Admobs::Instance(world());
    return (admob->interstitialAd && admob->interstitialAd->CanShowAd()) ||
           VireoAds::Instance(world())->isInterLoaded;
}

bool AdsManager::CheckVideoRewardReady() const {
    const Admobs* admob = Admobs::Instance(world());
    return (admob->rewardedAd && admob->rewardedAd->CanShowAd()) ||
           VireoAds::Instance(world())->isRewardLoaded;
}

// The wrapper holds a Ref, not a plain pointer, because a network may answer after this object is
// gone.
std::function<void()> AdsManager::InterstitialCompletion() {
    return [self = engine::Ref<AdsManager>(this)] {
        if (self) self->OnInterstitialCompleted();
    };
}

std::function<void(ShowResult)> AdsManager::VideoRewardCallback() {
    return [self = engine::Ref<AdsManager>(this)](ShowResult result) {
        if (self) self->CallbackVideoReward(result);
    };
}

bool AdsManager::FullScreenAdBusy() const {
    return world().Own<engine::ads::AdRuntime>().FullScreenBusy();
}

void AdsManager::ShowInterstitial(std::function<void()> callback, bool showAdmobBefore) {
    // The pending request keeps its own callback: it still runs when its ad closes.
    if (FullScreenAdBusy()) return InvokeAdCallback(callback);
    callbackShowInterstitial = std::move(callback);
    // The stamp starts at -50, so the first interstitial can show from game clock 10, as 10 + 50 =
    // 60. After one at 100 the next is due at 160.
    if (world().time().time() - lastTimeInterAdShowed >= GameAdConfig::MIN_TIME_SHOW_NEXT_AD) {
        if (showAdmobBefore) {
            ShowAdmobInterstitialBefore();
        } else {
            ShowVireoInterstitialBefore();
        }
        // The gap restarts even when neither network had an ad.
        lastTimeInterAdShowed = static_cast<float>(world().time().time());
    } else {
        OnInterstitialCompleted();
    }
}

void AdsManager::ShowAdmobInterstitialBefore() {
    Admobs* admob = Admobs::Instance(world());
    bool bannerHidden = false;
    if (admob->interstitialAd) {
        const bool canShow = admob->interstitialAd->CanShowAd();
        HideBanner();
        bannerHidden = true;
        if (canShow) {
            admob->ShowInterstitialAd(InterstitialCompletion());
            currentInterNet = GameAdConfig::ADMOB;
            return;
        }
    }
    // An ad that was held but could not be shown has already hidden the banner above; this covers
    // the case with no ad held.
    if (!bannerHidden) HideBanner();
    // Without a loaded ad the second network answers with a show failure, which completes too.
    VireoAds::Instance(world())->ShowInterstitialAd(InterstitialCompletion());
    currentInterNet = GameAdConfig::VIREO;
}

void AdsManager::ShowVireoInterstitialBefore() {
    HideBanner();
    if (VireoAds::Instance(world())->isInterLoaded) {
        Log::Info("=== Show Vireo interstitial");
        VireoAds::Instance(world())->ShowInterstitialAd(InterstitialCompletion());
        currentInterNet = GameAdConfig::VIREO;
    } else {
        Admobs::Instance(world())->ShowInterstitialAd(InterstitialCompletion());
        currentInterNet = GameAdConfig::ADMOB;
    }
}

void AdsManager::OnInterstitialCompleted() {
    // Taken out before it runs, so one request never completes twice.
    std::function<void()> callback = std::move(callbackShowInterstitial);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly. Doing this
    // before the call also lets the callback request another interstitial without its new callback
    // being wiped.
    callbackShowInterstitial = nullptr;
    InvokeAdCallback(callback);
}

void AdsManager::ShowRewardAd(std::function<void(ShowResult)> callback) {
    // Checked before the member is touched: overwriting callbackShowVideoReward now would send the
    // running video's reward to the new caller.
    if (FullScreenAdBusy()) return;
    if (CheckVideoRewardReady()) {
        callbackShowVideoReward = std::move(callback);
        ShowVideoReward(VideoRewardCallback());
        return;
    }
    if (showToast) {
        InvokeAdCallback(showToast, std::string(VIDEO_NOT_READY_MSG));
    } else {
        Toast::Show(world(), VIDEO_NOT_READY_MSG);
    }
    // Goes straight to the caller, because CallbackVideoReward passes on nothing but Finished.
    InvokeAdCallback(callback, ShowResult::Failed);
}

void AdsManager::ShowVideoReward(std::function<void(ShowResult)> callback) {
    if (showAdmobAdsFirst) {
        ShowRewardGoogleAdFirst(std::move(callback));
    } else {
        ShowRewardVireoAdFirst(std::move(callback));
    }
}

void AdsManager::ShowRewardGoogleAdFirst(std::function<void(ShowResult)> callback) {
    Admobs* admob = Admobs::Instance(world());
    bool bannerHidden = false;
    if (admob->rewardedAd) {
        const bool canShow = admob->rewardedAd->CanShowAd();
        HideBanner();
        bannerHidden = true;
        if (canShow) {
            admob->ShowRewardedAd(std::move(callback));
            currentVideoNet = GameAdConfig::ADMOB;
            return;
        }
    }
    if (!bannerHidden) HideBanner();
    // The callback is moved from only in the branch that returns, so it is still intact here.
    VireoAds::Instance(world())->ShowRewardedAd(std::move(callback));
    currentVideoNet = GameAdConfig::VIREO;
}

// When called through ShowRewardAd, at least one network is ready, so if Vireo has no video the
// AdMob one can be shown.
void AdsManager::ShowRewardVireoAdFirst(std::function<void(ShowResult)> callback) {
    const bool vireoLoaded = VireoAds::Instance(world())->isRewardLoaded;
    HideBanner();
    if (vireoLoaded) {
        VireoAds::Instance(world())->ShowRewardedAd(std::move(callback));
        currentVideoNet = GameAdConfig::VIREO;
    } else {
        Admobs::Instance(world())->ShowRewardedAd(std::move(callback));
        currentVideoNet = GameAdConfig::ADMOB;
    }
}

// Brings back the banner that the show hid, whatever the result. ShowBanner does nothing while
// banners are disabled.
void AdsManager::CallbackVideoReward(ShowResult result) {
    Log::Info("=== CallbackVideoReward : {}", ToString(result));
    ShowBanner();
    if (result == ShowResult::Finished) InvokeAdCallback(callbackShowVideoReward, ShowResult::Finished);
}

void AdsManager::OnApplicationPause(bool paused) {
    if (!paused) OnUnPause();
}

// Every resume sets the time scale to 1, with or without a reward waiting.
void AdsManager::OnUnPause() {
    world().time().SetTimeScale(1.0f);
    if (EligibleReward) {
        Log::Warning("OnApplicationPause FALSE and resume reward");
        std::function<void(ShowResult)> reward = std::move(EligibleReward);
        // Emptied before the call, so a later resume cannot pay the same reward again.
        EligibleReward = nullptr;
        InvokeAdCallback(reward, ShowResult::Finished);
    }
    Log::Info("UNPAUSE ADS");
}

// Only these three settings are registered as fields; callbacks, the time stamp and the network
// names are state of the running game.
TRICKSTEP_REGISTER_COMPONENT(AdsManager) {
    type.Field("vireoAdsTestMode", &AdsManager::vireoAdsTestMode)
        .Field("showAdmobAdsFirst", &AdsManager::showAdmobAdsFirst)
        .Field("isEnableShowBannerAds", &AdsManager::isEnableShowBannerAds);
}

}  // namespace game
