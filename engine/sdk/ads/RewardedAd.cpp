/*
 * Loads and shows rewarded ads on top of FullScreenAd, adding their value, the skippable layout
 * and the reward handed over when the video finishes.
 */
#include "engine/sdk/ads/RewardedAd.h"

#include "engine/sdk/ads/AdRuntime.h"

namespace engine::ads {

namespace {
constexpr std::int64_t REWARDED_VALUE_MICROS = 30000;
}

RewardedAd::RewardedAd(AdRuntime& runtime, std::string adUnitId, ResponseInfo responseInfo)
    : FullScreenAd(runtime, std::move(adUnitId), std::move(responseInfo), REWARDED_VALUE_MICROS) {}

void RewardedAd::Load(World& world, const std::string& adUnitId, const AdRequest&,
                      AdLoadCallback<RewardedAd> callback) {
    AdRuntime& runtime = world.Own<AdRuntime>();
    RequestFill(
        runtime, adUnitId,
        [&runtime, adUnitId, callback](ResponseInfo info) {
            // The callback receives the ad and a null error, or a null ad and an error that
            // belongs to the running task, so it must copy what it wants to keep.
            if (callback) callback(std::make_shared<RewardedAd>(runtime, adUnitId, std::move(info)), nullptr);
        },
        [callback](const LoadAdError& error) {
            if (callback) callback(nullptr, &error);
        });
}

void RewardedAd::Show(std::function<void(const Reward&)> onUserEarnedReward) {
    // The reward is copied into the closure, which therefore needs no pointer to the ad.
    Present(AdLayout::Skippable, [reward = m_reward, onUserEarnedReward = std::move(onUserEarnedReward)] {
        if (onUserEarnedReward) onUserEarnedReward(reward);
    });
}

}  // namespace engine::ads
