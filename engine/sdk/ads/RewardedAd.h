#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/sdk/ads/FullScreenAd.h"

namespace engine {
class World;
}

namespace engine::ads {

// A full-screen video that earns its reward when watched to the end; Skip closes it early
// without one.
class RewardedAd final : public FullScreenAd {
public:
    // Loads an ad in `world`.
    static void Load(World& world, const std::string& adUnitId, const AdRequest& request,
                     AdLoadCallback<RewardedAd> callback);

    // Shows the ad once; `onUserEarnedReward` runs when the video has played to its end, before
    // the viewer closes it.
    void Show(std::function<void(const Reward&)> onUserEarnedReward);
    const Reward& GetRewardItem() const { return m_reward; }

    RewardedAd(AdRuntime& runtime, std::string adUnitId, ResponseInfo responseInfo);

private:
    Reward m_reward;
};

}  // namespace engine::ads
