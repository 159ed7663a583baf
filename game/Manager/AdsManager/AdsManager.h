#pragma once

#include <functional>
#include <string>

#include "game/Manager/AdsManager/PersistentSingleton.h"
#include "game/Manager/AdsManager/ShowResult.h"

namespace game {

// The one ad service the game talks to: a banner, interstitials between level loads (at least
// MIN_TIME_SHOW_NEXT_AD seconds of game clock apart) and rewarded videos, each from AdMob or the
// second network with a fallback to the other. An AdMob reward is paid when the app resumes.
class AdsManager : public PersistentSingleton<AdsManager> {
public:
    static constexpr const char* OBJECT_NAME = "AdsManager";
    static constexpr const char* VIDEO_NOT_READY_MSG = "Video ads not ready now";

    // Network asked to show the last interstitial / rewarded video: "admob" or "vireo".
    std::string currentInterNet;
    std::string currentVideoNet;
    // A reward earned through AdMob, paid at the next app resume.
    std::function<void(ShowResult)> EligibleReward;
    // Game clock when the last interstitial started (AdMob rewarded impressions stamp it too).
    float lastTimeInterAdShowed = -50.0f;
    bool vireoAdsTestMode = true;
    // Rewarded videos: AdMob first (true) or the second network first (false).
    bool showAdmobAdsFirst = false;
    bool isEnableShowBannerAds = false;
    std::function<void()> callbackShowInterstitial;
    std::function<void(ShowResult)> callbackShowVideoReward;

    // Where the "no video" message goes instead of the toast, when set (tests watch it here).
    std::function<void(const std::string&)> showToast;

    void ShowBanner();
    void HideBanner();
    // `callback` runs once: at once when the gap is not met or another full-screen ad is up,
    // else when the ad closes or fails.
    void ShowInterstitial(std::function<void()> callback, bool showAdmobBefore);
    // `callback(Finished)` when the reward is earned; `callback(Failed)` at once when no video
    // is ready; nothing when a video is skipped or fails to play, nor when another full-screen
    // ad is up (a second tap before the first video opened is refused).
    void ShowRewardAd(std::function<void(ShowResult)> callback);
    // A full-screen ad is up, or was asked for and opens in the next turn.
    bool FullScreenAdBusy() const;
    // Initialises both networks; may run again (after consent).
    void LoadAd();
    bool CheckVideoRewardReady() const;
    bool CheckInterstitial() const;

    void ShowAdmobInterstitialBefore();
    void ShowVireoInterstitialBefore();
    void OnInterstitialCompleted();
    void ShowVideoReward(std::function<void(ShowResult)> callback);
    void ShowRewardGoogleAdFirst(std::function<void(ShowResult)> callback);
    void ShowRewardVireoAdFirst(std::function<void(ShowResult)> callback);
    // The network callback of every rewarded video.
    void CallbackVideoReward(ShowResult result);
    void OnUnPause();

    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    std::function<void()> InterstitialCompletion();
    std::function<void(ShowResult)> VideoRewardCallback();
};

}  // namespace game
