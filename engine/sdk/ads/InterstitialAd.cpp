#include "engine/sdk/ads/InterstitialAd.h"

namespace engine::ads {

namespace {
constexpr std::int64_t INTERSTITIAL_VALUE_MICROS = 12000;
}

InterstitialAd::InterstitialAd(std::string adUnitId, ResponseInfo responseInfo)
    : FullScreenAd(std::move(adUnitId), std::move(responseInfo), INTERSTITIAL_VALUE_MICROS) {}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&,
                          AdLoadCallback<InterstitialAd> callback) {
    RequestFill(
        adUnitId,
        [adUnitId, callback](ResponseInfo info) {
            if (callback) callback(std::make_shared<InterstitialAd>(adUnitId, std::move(info)), nullptr);
        },
        [callback](const LoadAdError& error) {
            if (callback) callback(nullptr, &error);
        });
}

void InterstitialAd::Show() {
    Present(AdLayout::Closable, nullptr);
}

}  // namespace engine::ads
