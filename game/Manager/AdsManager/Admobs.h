#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/sdk/ads/BannerView.h"
#include "engine/sdk/ads/InterstitialAd.h"
#include "engine/sdk/ads/RewardedAd.h"
#include "game/Manager/AdsManager/PersistentSingleton.h"
#include "game/Manager/AdsManager/ShowResult.h"

namespace game {

// The AdMob adapter: initialises the network, keeps one interstitial and one rewarded ad
// loaded (a fresh one after every show), keeps a banner with a few retries, and reports the end
// of each ad to the callback AdsManager handed it. A reward is left in AdsManager.EligibleReward
// for the app resume to pay.
class Admobs : public PersistentSingleton<Admobs> {
public:
    static constexpr const char* OBJECT_NAME = "Admobs";

    std::unique_ptr<engine::ads::BannerView> bannerView;
    std::shared_ptr<engine::ads::InterstitialAd> interstitialAd;
    std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
    // Banner load retries since the last banner that loaded.
    int numReqBanner = 0;
    std::function<void()> callbackInterAdClosed;
    std::function<void(ShowResult)> callbackRewardedAdClosed;
    // The build's test device unless the object's data names others.
    std::vector<std::string> listTestDevice;

    void Setup();
    void HandleInitCompleteAction(const engine::ads::InitializationStatus& status);
    void ShowInterstitialAd(std::function<void()> callback);
    void ShowRewardedAd(std::function<void(ShowResult)> callback);

    void RequestBannerAd();
    void RequestAndLoadInterstitialAd();
    void RequestAndLoadRewardedAd();
    void DestroyRewardAd();
    engine::ads::AdRequest CreateAdRequest() const { return {}; }

    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void DestroyInterstitialAd();
    bool IsInterstitialAdLoaded() const;
    bool IsRewardedAdLoaded() const;

protected:
    void Awake() override;

private:
    engine::Routine IEExecuteInitComplete(std::string status);
    engine::Routine IEReloadBanner();
    void RegisterEventHandlers(engine::ads::InterstitialAd& ad);
    void RegisterEventHandlers(engine::ads::RewardedAd& ad);
};

}  // namespace game
