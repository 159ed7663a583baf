#include "engine/sdk/ads/AdRuntime.h"

#include <exception>

#include "engine/core/AppPause.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::ads {
namespace {

// Fill draws have a generator of their own, so ad settings never shift the game's random
// sequence; a fixed seed keeps runs repeatable.
constexpr std::uint32_t FILL_SEED = 0x0ad5eedu;

}  // namespace

AdRuntime::AdRuntime(World& world)
    : m_owner(world),
      m_simulation(world.services().Get<AdSimulation>()),
      m_callbacks("Ad", world.time()),
      m_fillRandom(FILL_SEED) {}

AdRuntime::~AdRuntime() {
    // Callbacks may hold captures whose destructors reach back here; drop them first.
    m_callbacks.Clear();
    m_overlay.reset();
}

void AdRuntime::Post(double delay, std::function<void()> callback) {
    m_callbacks.Post(delay, std::move(callback));
}

bool AdRuntime::DrawFill(const NetworkSettings& network) {
    if (network.fillRate >= 1.0f) return true;
    if (network.fillRate <= 0.0f) return false;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_fillRandom) < network.fillRate;
}

std::string AdRuntime::NextResponseId() {
    return "offline-" + std::to_string(++m_responses);
}

void AdRuntime::ShowFullScreen(FullScreenRequest request) {
    m_request = std::move(request);
    m_overlayOpen = false;
    AdOverlayHandlers handlers;
    handlers.clicked = [this] {
        // Clicks come from inside the UI's event raise; the SDK reports them in its own turn.
        if (m_request.clicked) Post(0, m_request.clicked);
    };
    handlers.finished = [this] {
        if (m_request.finished) m_request.finished();
    };
    m_overlay = std::make_unique<AdOverlay>(m_owner, m_request.layout, m_request.title, settings().duration,
                                            std::move(handlers));
}

void AdRuntime::PollEvents() {
    const double now = m_owner.time().realtimeSinceStartup();
    m_callbacks.RunDue();
    TickOverlay(now);
}

void AdRuntime::TickOverlay(double now) {
    if (!m_overlay) return;
    if (!m_overlayOpen) {
        m_overlayOpen = true;
        m_overlay->Open(now);
        if (m_request.opened) Guarded(m_request.opened);
        AppPause::Set(m_owner, AppPause::Reason::FullScreenAd, true);
        return;
    }
    AdEnd end = AdEnd::Watched;
    bool closed = false;
    Guarded([&] { closed = m_overlay->Tick(now, settings().viewer, end); });
    if (!closed) return;
    // Cleared before anyone hears of it, so the close handlers may show the next ad at once.
    std::unique_ptr<AdOverlay> overlay = std::move(m_overlay);
    FullScreenRequest request = std::move(m_request);
    m_request = {};
    m_overlayOpen = false;
    overlay.reset();
    AppPause::Set(m_owner, AppPause::Reason::FullScreenAd, false);
    if (request.closed) Guarded([&] { request.closed(end); });
}

}  // namespace engine::ads
