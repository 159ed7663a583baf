/*
 * Keeps callbacks with a due time and a posting number, and runs the due ones when the owner calls
 * RunDue. Every callback goes through Guarded, so one that throws cannot stop the rest of the
 * turn.
 */
#include "engine/sdk/SdkCallbacks.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Slack in seconds: a callback due at 1.3 still runs when the clock reads 1.2999995.
constexpr double DUE_EPSILON = 1e-6;
}

void SdkCallbacks::Post(double delay, std::function<void()> callback) {
    m_pending.push_back(
        {m_time.realtimeSinceStartup() + (delay > 0 ? delay : 0), m_nextOrder++, std::move(callback)});
}

void SdkCallbacks::RunDue() {
    const double now = m_time.realtimeSinceStartup();
    const std::uint64_t limit = m_nextOrder;
    while (true) {
        std::size_t best = m_pending.size();
        for (std::size_t i = 0; i < m_pending.size(); ++i) {
            const Pending& p = m_pending[i];
            if (p.order >= limit || p.due > now + DUE_EPSILON) continue;
            if (best == m_pending.size() || p.due < m_pending[best].due ||
                (p.due == m_pending[best].due && p.order < m_pending[best].order)) {
                best = i;
            }
        }
        if (best == m_pending.size()) return;
        // Taken out of the queue before it runs, because the callback may Post or Clear and so
        // move or empty m_pending; the scan then starts afresh.
        std::function<void()> callback = std::move(m_pending[best].callback);
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(best));
        Guarded(callback);
    }
}

void SdkCallbacks::Guarded(const std::function<void()>& callback) const {
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error("{} SDK callback threw: {}", m_sdkName, e.what());
    } catch (...) {
        Log::Error("{} SDK callback threw an unknown exception", m_sdkName);
    }
}

}  // namespace engine
