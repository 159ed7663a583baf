#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Time;

// What an offline SDK hands back to the game: callbacks that come due at a real time and run on
// the main loop in the SDK's own turn, in due order (then in the order posted). One that throws
// is logged with the SDK's name and the others still run.
class SdkCallbacks {
public:
    // Due times are read on `time`, the clock of the world the SDK runs in.
    SdkCallbacks(const char* sdkName, const Time& time) : m_sdkName(sdkName), m_time(time) {}

    // Runs `callback` in a later turn, once `delay` real seconds have passed (0: the next turn).
    void Post(double delay, std::function<void()> callback);
    // Runs what is due now and was posted before this turn began: a callback posting with no
    // delay runs in the next turn.
    void RunDue();
    void Clear() { m_pending.clear(); }
    std::size_t size() const { return m_pending.size(); }

    // Runs one SDK callback, turning an exception into one error line.
    void Guarded(const std::function<void()>& callback) const;

private:
    struct Pending {
        double due = 0;
        std::uint64_t order = 0;
        std::function<void()> callback;
    };

    const char* m_sdkName;
    const Time& m_time;
    std::vector<Pending> m_pending;
    std::uint64_t m_nextOrder = 0;
};

}  // namespace engine
