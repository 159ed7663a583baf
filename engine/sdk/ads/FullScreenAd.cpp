/*
 * Carries the load and show steps shared by the full-screen ads of this network. RequestFill
 * answers a load after the latency, and Present turns one show into a FullScreenRequest for the
 * AdRuntime. Its callbacks hold the ad weakly and check for destruction, so the owner may drop or
 * destroy it at any moment.
 */
#include "engine/sdk/ads/FullScreenAd.h"

#include "engine/sdk/ads/AdRuntime.h"
#include "engine/sdk/ads/MobileAds.h"

namespace engine::ads {

FullScreenAd::FullScreenAd(AdRuntime& runtime, std::string adUnitId, ResponseInfo responseInfo,
                           std::int64_t valueMicros)
    : m_runtime(runtime),
      m_adUnitId(std::move(adUnitId)),
      m_responseInfo(std::move(responseInfo)),
      m_valueMicros(valueMicros) {}

void FullScreenAd::RequestFill(AdRuntime& runtime, const std::string& adUnitId,
                               std::function<void(ResponseInfo)> filled,
                               std::function<void(const LoadAdError&)> failed) {
    runtime.Post(runtime.settings().admob.latency,
                 [&runtime, adUnitId, filled = std::move(filled), failed = std::move(failed)] {
                     LoadAdError error;
                     // Exactly one of the two callbacks runs, and both outcomes take a new
                     // response id.
                     if (!MobileAds::LoadFails(runtime.owner(), adUnitId, error)) {
                         ResponseInfo info;
                         info.responseId = runtime.NextResponseId();
                         filled(std::move(info));
                         return;
                     }
                     error.responseInfo.responseId = runtime.NextResponseId();
                     failed(error);
                 });
}

// Posts the error with a delay of 0, so the handler is not called from inside Present.
void FullScreenAd::FailLater(int code, std::string message) {
    AdError error;
    error.code = code;
    error.message = std::move(message);
    m_runtime.Post(0, [weak = weak_from_this(), error] {
        Fire(weak, &FullScreenAd::OnAdFullScreenContentFailed, error);
    });
}

void FullScreenAd::Present(AdLayout layout, std::function<void()> finished) {
    if (m_destroyed) return;
    AdRuntime& runtime = m_runtime;
    // Tested before the busy check, so showing an ad again while it is still up reports it as
    // reused.
    if (m_shown) return FailLater(ERROR_CODE_AD_REUSED, "The ad has already been shown.");
    if (runtime.FullScreenBusy())
        return FailLater(ERROR_CODE_APP_NOT_FOREGROUND, "Another full-screen ad is showing.");
    // Set only after the busy check, so an ad refused because of another one can still be shown
    // later. A simulated show failure below does use the ad up.
    m_shown = true;
    if (runtime.settings().admob.showFails)
        return FailLater(ERROR_CODE_INTERNAL, "The ad could not be presented.");

    const std::weak_ptr<FullScreenAd> weak = weak_from_this();
    FullScreenRequest request;
    request.layout = layout;
    request.title = MobileAds::AdTitle(runtime.owner());
    // Each event checks the ad anew: if the opened handler destroys it, the impression and paid
    // events are dropped.
    request.opened = [weak, value = AdValue{m_valueMicros, "USD"}] {
        Fire(weak, &FullScreenAd::OnAdFullScreenContentOpened);
        Fire(weak, &FullScreenAd::OnAdImpressionRecorded);
        Fire(weak, &FullScreenAd::OnAdPaid, value);
    };
    request.clicked = [weak] { Fire(weak, &FullScreenAd::OnAdClicked); };
    // The lock keeps the ad alive while finished runs; a null finished is skipped.
    request.finished = [weak, finished = std::move(finished)] {
        std::shared_ptr<FullScreenAd> ad = weak.lock();
        if (ad && !ad->m_destroyed && finished) finished();
    };
    request.closed = [weak](AdEnd) { Fire(weak, &FullScreenAd::OnAdFullScreenContentClosed); };
    runtime.ShowFullScreen(std::move(request));
}

}  // namespace engine::ads
