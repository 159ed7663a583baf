#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/sdk/SdkCallbacks.h"
#include "engine/sdk/ads/AdOverlay.h"
#include "engine/sdk/ads/AdSettings.h"
#include "engine/sdk/ads/AdTypes.h"

namespace engine::ads {

// What the first network keeps for a run.
struct MobileAdsState {
    bool initialized = false;
    RequestConfiguration configuration;
    bool iOSAppPauseOnBackground = false;
};

// What the second network keeps for a run.
struct VireoState {
    bool initialized = false;
    bool testMode = false;
    std::string gameId;
    std::vector<std::string> loaded;  // placements with an ad ready
};

// What a full-screen ad asks of the runtime. Every handler runs on the main loop.
struct FullScreenRequest {
    AdLayout layout = AdLayout::Closable;
    std::string title;
    std::function<void()> opened;       // the overlay is up and the app was paused
    std::function<void()> clicked;      // the ad itself was clicked
    std::function<void()> finished;     // the countdown ran out
    std::function<void(AdEnd)> closed;  // the overlay is gone and the app was resumed
};

// The offline ad networks of one world: their state, the queue that delivers every SDK callback
// on the main loop, and the one full-screen ad that may be up. It takes its turn when platform
// events are polled (step 1 of the frame), on real time: loads, initialisation and the
// countdown go on while the game clock stands still, as they would on a phone. A world makes
// its runtime on first use (world.Own<AdRuntime>()), on the run's ad settings.
//
// Showing a full-screen ad pauses the app (AppPause's FullScreenAd reason) once the overlay is
// up, and closing it resumes the app, unless it is paused for another reason too, before the SDK
// reports the close.
class AdRuntime final : public Subsystem {
public:
    explicit AdRuntime(World& world);
    ~AdRuntime() override;
    AdRuntime(const AdRuntime&) = delete;
    AdRuntime& operator=(const AdRuntime&) = delete;

    // Runs `callback` in a later turn, once `delay` real seconds have passed (0: the next turn).
    // Callbacks run in the order they fall due, posting order breaking ties; one that throws is
    // logged and the others still run.
    void Post(double delay, std::function<void()> callback);
    std::size_t pendingCount() const { return m_callbacks.size(); }

    // True with the network's fill chance.
    bool DrawFill(const NetworkSettings& network);
    std::string NextResponseId();

    // An ad is up, or was asked for and opens in the next turn.
    bool FullScreenBusy() const { return m_overlay != nullptr; }
    // The overlay of the ad that is up (null while none is, or before it opened).
    AdOverlay* overlay() const { return m_overlayOpen ? m_overlay.get() : nullptr; }
    // Opens the ad in the next turn. The caller checks FullScreenBusy() first.
    void ShowFullScreen(FullScreenRequest request);

    MobileAdsState& mobile() { return m_mobile; }
    VireoState& vireo() { return m_vireo; }
    AdSettings& settings() const { return m_simulation.settings(); }
    World& owner() const { return m_owner; }

    void PollEvents() override;

private:
    void TickOverlay(double now);
    void Guarded(const std::function<void()>& callback) const { m_callbacks.Guarded(callback); }

    World& m_owner;
    AdSimulation& m_simulation;
    SdkCallbacks m_callbacks;
    std::uint64_t m_responses = 0;
    std::mt19937 m_fillRandom;

    std::unique_ptr<AdOverlay> m_overlay;
    FullScreenRequest m_request;
    bool m_overlayOpen = false;

    MobileAdsState m_mobile;
    VireoState m_vireo;
};

}  // namespace engine::ads
