#pragma once

#include <memory>
#include <string>

#include "engine/sdk/ads/FullScreenAd.h"

namespace engine {
class World;
}

namespace engine::ads {

// A full-screen ad the viewer closes with a button, at any time.
class InterstitialAd final : public FullScreenAd {
public:
    // Loads an ad in `world`.
    static void Load(World& world, const std::string& adUnitId, const AdRequest& request,
                     AdLoadCallback<InterstitialAd> callback);

    // Shows the ad once; a second show, or one while another ad is up, fails through
    // OnAdFullScreenContentFailed.
    void Show();

    InterstitialAd(AdRuntime& runtime, std::string adUnitId, ResponseInfo responseInfo);
};

}  // namespace engine::ads
