#pragma once

#include <functional>
#include <string>

#include "engine/sdk/ads/AdTypes.h"

namespace engine {
class World;
}

namespace engine::ads {

// The first offline network (ads by ad-unit id: banners, interstitials, rewarded ads) of a
// world. Its ad objects are BannerView, InterstitialAd and RewardedAd; this is its set-up. Every
// callback arrives on the main loop, in the turn of that world's ad runtime.
class MobileAds {
public:
    // Initialises the network; `onComplete` runs once the (simulated) start-up time has passed.
    // Calling it again initialises again and reports again.
    static void Initialize(World& world, std::function<void(const InitializationStatus&)> onComplete);
    static bool IsInitialized(World& world);

    static void SetRequestConfiguration(World& world, const RequestConfiguration& configuration);
    static const RequestConfiguration& GetRequestConfiguration(World& world);
    // Whether the app is paused while an ad keeps it in the background (a setting of the iOS
    // SDK, kept for the platforms that read it).
    static void SetiOSAppPauseOnBackground(World& world, bool pause);
    static bool iOSAppPauseOnBackground(World& world);

    // The request configuration names this device (or the simulator): ads are labelled as test ads.
    static bool IsTestDevice(World& world);
    // The title the house ads carry.
    static const char* AdTitle(World& world) { return IsTestDevice(world) ? "Test Ad" : "House Ad"; }
    // Whether a load for `adUnitId` fails, as the network answers every ad kind: an empty id is
    // an invalid request, else the fill chance decides. True with `error`'s code and message set.
    static bool LoadFails(World& world, const std::string& adUnitId, AdError& error);
};

}  // namespace engine::ads
