#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/sdk/ads/AdOverlay.h"
#include "engine/sdk/ads/AdTypes.h"

namespace engine::ads {

class AdRuntime;

// An interstitial or rewarded ad of the first network, loaded and ready to show once. Its
// events are plain callbacks the owner sets; they run on the main loop and stop for good once
// the ad is destroyed (the owner may destroy it from inside one of them).
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;

    // Loaded, not shown yet and not destroyed.
    bool CanShowAd() const { return !m_shown && !m_destroyed; }
    const ResponseInfo& GetResponseInfo() const { return m_responseInfo; }
    const std::string& adUnitId() const { return m_adUnitId; }
    void Destroy() { m_destroyed = true; }
    bool IsDestroyed() const { return m_destroyed; }

protected:
    // An ad of `runtime`'s world, which it must not outlive.
    FullScreenAd(AdRuntime& runtime, std::string adUnitId, ResponseInfo responseInfo,
                 std::int64_t valueMicros);
    // Opens the overlay, or reports why it cannot open through OnAdFullScreenContentFailed.
    void Present(AdLayout layout, std::function<void()> finished);

    // Calls one of the owner's handlers unless the ad was destroyed.
    template <typename Handler, typename... Args>
    static void Fire(const std::weak_ptr<FullScreenAd>& weak, Handler FullScreenAd::*handler,
                     Args&&... args) {
        std::shared_ptr<FullScreenAd> ad = weak.lock();
        if (!ad || ad->m_destroyed) return;
        Handler copy = (*ad).*handler;  // the handler may replace itself or destroy the ad
        if (copy) copy(std::forward<Args>(args)...);
    }

    // A load of `adUnitId` in `runtime`'s world that ends after the network's latency: `filled`
    // with the response of a fill, or `failed` with the error.
    static void RequestFill(AdRuntime& runtime, const std::string& adUnitId,
                            std::function<void(ResponseInfo)> filled,
                            std::function<void(const LoadAdError&)> failed);

private:
    void FailLater(int code, std::string message);

    AdRuntime& m_runtime;
    std::string m_adUnitId;
    ResponseInfo m_responseInfo;
    std::int64_t m_valueMicros;
    bool m_shown = false;
    bool m_destroyed = false;
};

// What a load reports: the ad, or null and the error.
template <typename Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, const LoadAdError* error)>;

}  // namespace engine::ads
