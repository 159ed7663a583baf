/*
 * Runs two ad placements through a repeating cycle: load, show, report the outcome, load again.
 * Setup starts the SDK with this object as listener, and the initialization callback requests the
 * first loads. Load callbacks set the loaded flags and the show methods clear them. Show callbacks
 * compare the placement id with GameAdConfig to pick which stored callback to run. There is one
 * callback slot per placement, so a new show replaces the callback of an earlier one.
 */
#include "game/Manager/AdsManager/VireoAds.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/tween/Tweens.h"
#include "game/Manager/AdsManager/AdCallback.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/AdsManager/GameAdConfig.h"

namespace game {

using engine::Log;
namespace ads = engine::ads;

namespace {

ShowResult ResultOf(ads::VireoCompletionState state) {
    switch (state) {
        case ads::VireoCompletionState::Completed:
            return ShowResult::Finished;
        case ads::VireoCompletionState::Skipped:
            return ShowResult::Skipped;
        case ads::VireoCompletionState::Unknown:
            return ShowResult::Failed;
    }
    // Reached only for a value outside the enumerators, which counts as Failed, so an unexpected
    // state is not reported as a finished ad.
    return ShowResult::Failed;
}

}  // namespace

void VireoAds::Setup() {
    // Initialization needs both conditions; otherwise only a log line is written. Loads are
    // requested from OnInitializationComplete, not here.
    if (!ads::VireoSdk::IsInitialized(world()) && ads::VireoSdk::IsSupported()) {
        ads::VireoSdk::Initialize(world(), GameAdConfig::Of(world()).ID_VIREO(),
                                  AdsManager::Instance(world())->vireoAdsTestMode, this);
        return;
    }
    Log::Info("=== Vireo Ads Setup : already initialized, device supported : {}",
              ads::VireoSdk::IsSupported());
}

void VireoAds::OnInitializationComplete() {
    Log::Info("=== Vireo Ads initialization complete.");
    ads::VireoSdk::Load(world(), GameAdConfig::Of(world()).INTER_VIREO(), this);
    ads::VireoSdk::Load(world(), GameAdConfig::Of(world()).VIDEO_VIREO(), this);
}

void VireoAds::OnInitializationFailed(ads::VireoInitializationError error, const std::string& message) {
    Log::Info("=== Vireo Ads initialization failed: {} - {}", ads::ToString(error), message);
}

void VireoAds::OnAdLoaded(const std::string& placementId) {
    Log::Info("=== Vireo Ads loaded: {}", placementId);
    // An id that matches neither configured placement leaves both flags as they are.
    if (placementId == GameAdConfig::Of(world()).VIDEO_VIREO()) {
        isRewardLoaded = true;
    } else if (placementId == GameAdConfig::Of(world()).INTER_VIREO()) {
        isInterLoaded = true;
    }
}

void VireoAds::OnAdFailedToLoad(const std::string& placementId, ads::VireoLoadError error,
                                const std::string& message) {
    Log::Info("Error loading Ad Unit: " + placementId + " - " + std::string(ads::ToString(error)) + " - " +
              message);
    // The id is captured by value because the parameter is a reference that may not outlive this
    // call. The Ref drops the retry if the adapter is destroyed during the wait. A retry that
    // fails comes back here and schedules the next one.
    engine::DelayedCall(world(), RELOAD_DELAY, [self = engine::Ref<VireoAds>(this), placementId] {
        if (self) ads::VireoSdk::Load(self->world(), placementId, self.Get());
    });
}

void VireoAds::OnShowFailure(const std::string& placementId, ads::VireoShowError error,
                             const std::string& message) {
    Log::Info("=== Vireo Ads show failed: {} - {} - {}", placementId, ads::ToString(error), message);
    // The replacement ad is requested before the callback runs, so the reload does not depend on
    // what the callback does. The interstitial callback carries no result: its caller cannot tell
    // a failed show from a completed one.
    ads::VireoSdk::Load(world(), placementId, this);
    if (placementId == GameAdConfig::Of(world()).INTER_VIREO()) {
        InvokeAdCallback(callbackInterstitial);
    } else if (placementId == GameAdConfig::Of(world()).VIDEO_VIREO()) {
        InvokeAdCallback(callbackRewardedAds, ShowResult::Failed);
    }
}

void VireoAds::OnShowStart(const std::string& placementId) {
    Log::Info("=== Vireo Ads show started: {}", placementId);
}

void VireoAds::OnShowClick(const std::string&) {}

void VireoAds::OnShowComplete(const std::string& placementId, ads::VireoCompletionState state) {
    Log::Info("=== Vireo Ads show complete: {} - {}", placementId, ads::ToString(state));
    ads::VireoSdk::Load(world(), placementId, this);
    if (placementId == GameAdConfig::Of(world()).INTER_VIREO()) {
        InvokeAdCallback(callbackInterstitial);
    } else if (placementId == GameAdConfig::Of(world()).VIDEO_VIREO()) {
        // The state matters only for the rewarded placement, where a skipped video arrives as
        // Skipped rather than Finished.
        InvokeAdCallback(callbackRewardedAds, ResultOf(state));
    }
}

void VireoAds::ShowInterstitialAd(std::function<void()> callback) {
    // The callback is stored before Show, so that it is in place whenever the outcome arrives. The
    // flag is cleared at once and stays false until OnAdLoaded reports the next interstitial.
    callbackInterstitial = std::move(callback);
    isInterLoaded = false;
    ads::VireoSdk::Show(world(), GameAdConfig::Of(world()).INTER_VIREO(), this);
}

void VireoAds::ShowRewardedAd(std::function<void(ShowResult)> callback) {
    callbackRewardedAds = std::move(callback);
    isRewardLoaded = false;
    ads::VireoSdk::Show(world(), GameAdConfig::Of(world()).VIDEO_VIREO(), this);
}

TRICKSTEP_REGISTER_COMPONENT(VireoAds) {}

}  // namespace game
