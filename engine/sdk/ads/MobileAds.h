#pragma once

#include <functional>
#include <string>

#include "engine/sdk/ads/AdTypes.h"

namespace engine::ads {

// The first offline network (ads by ad-unit id: banners, interstitials, rewarded ads). Its ad
// objects are BannerView, InterstitialAd and RewardedAd; this is its set-up. Every callback
// arrives on the main loop, in the ad runtime's turn.
class MobileAds {
public:
    // Initialises the network; `onComplete` runs once the (simulated) start-up time has passed.
    // Calling it again initialises again and reports again.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    static bool IsInitialized();

    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static const RequestConfiguration& GetRequestConfiguration();
    // Whether the app is paused while an ad keeps it in the background (a setting of the iOS
    // SDK, kept for the platforms that read it).
    static void SetiOSAppPauseOnBackground(bool pause);
    static bool iOSAppPauseOnBackground();

    // The request configuration names this device (or the simulator): ads are labelled as test ads.
    static bool IsTestDevice();
    // The title the house ads carry.
    static const char* AdTitle() { return IsTestDevice() ? "Test Ad" : "House Ad"; }
    // Whether a load for `adUnitId` fails, as the network answers every ad kind: an empty id is
    // an invalid request, else the fill chance decides. True with `error`'s code and message set.
    static bool LoadFails(const std::string& adUnitId, AdError& error);
};

}  // namespace engine::ads
