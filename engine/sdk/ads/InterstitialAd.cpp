/*
 * Loads and shows interstitials on top of FullScreenAd, adding only their value, their layout and
 * the typed load callback.
 */
#include "engine/sdk/ads/InterstitialAd.h"

#include "engine/sdk/ads/AdRuntime.h"

namespace engine::ads {

namespace {
// In millionths of the currency: 12000 is 0.012 USD.
constexpr std::int64_t INTERSTITIAL_VALUE_MICROS = 12000;
}

InterstitialAd::InterstitialAd(AdRuntime& runtime, std::string adUnitId, ResponseInfo responseInfo)
    : FullScreenAd(runtime, std::move(adUnitId), std::move(responseInfo), INTERSTITIAL_VALUE_MICROS) {}

void InterstitialAd::Load(World& world, const std::string& adUnitId, const AdRequest&,
                          AdLoadCallback<InterstitialAd> callback) {
    AdRuntime& runtime = world.Own<AdRuntime>();
    RequestFill(
        runtime, adUnitId,
        [&runtime, adUnitId, callback](ResponseInfo info) {
            // The ad must be owned by a shared_ptr, because its events go through weak_from_this.
            // If the callback does not keep the pointer, the ad is gone when it returns.
            if (callback)
                callback(std::make_shared<InterstitialAd>(runtime, adUnitId, std::move(info)), nullptr);
        },
        [callback](const LoadAdError& error) {
            if (callback) callback(nullptr, &error);
        });
}

void InterstitialAd::Show() {
    Present(AdLayout::Closable, nullptr);
}

}  // namespace engine::ads
