#pragma once

#include <functional>
#include <string>

#include "engine/sdk/ads/VireoSdk.h"
#include "game/Manager/AdsManager/PersistentSingleton.h"
#include "game/Manager/AdsManager/ShowResult.h"

namespace game {

// The adapter of the second network (interstitial and rewarded placements, no banner): it
// initialises the network, keeps both placements loaded (a failed load is tried again every
// 5 s of game time, without limit) and reports every show to the callback it was handed.
class VireoAds : public PersistentSingleton<VireoAds>, public engine::ads::VireoListener {
public:
    static constexpr const char* OBJECT_NAME = "VireoAds";
    static constexpr float RELOAD_DELAY = 5.0f;

    bool isInterLoaded = false;
    bool isRewardLoaded = false;
    std::function<void()> callbackInterstitial;
    std::function<void(ShowResult)> callbackRewardedAds;

    void Setup();
    // Both show whether or not an ad is loaded: without one the network answers with a show
    // failure, which still runs the callback.
    void ShowInterstitialAd(std::function<void()> callback);
    void ShowRewardedAd(std::function<void(ShowResult)> callback);
    bool IsInterstitialAdLoaded() const { return isInterLoaded; }
    bool IsRewardedAdLoaded() const { return isRewardLoaded; }

    void OnInitializationComplete() override;
    void OnInitializationFailed(engine::ads::VireoInitializationError error,
                                const std::string& message) override;
    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, engine::ads::VireoLoadError error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& placementId, engine::ads::VireoShowError error,
                       const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string& placementId) override;
    void OnShowComplete(const std::string& placementId, engine::ads::VireoCompletionState state) override;
};

}  // namespace game
