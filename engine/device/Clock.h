#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    auto operator<=>(const LocalDate&) const = default;
};

// The device wall clock of a run, in Unix milliseconds: a service (world().clock()). Everything
// that asks "what time is it" (daily rewards, analytics stamps, file names) reads it, so scripts
// and tests can move it.
//
// Windowed runs follow the system clock plus whatever offset SetTo/Advance introduced. Headless runs
// switch it to frame time: it then moves only by Tick(), so a run is reproducible frame for frame.
// Valid instants are 1970-01-01T00:00:00Z through 9999-12-31T23:59:59.999Z; requests that would
// leave that range are refused and the clock stays where it was.
class Clock {
public:
    static constexpr std::int64_t MIN_UNIX_MS = 0;
    static constexpr std::int64_t MAX_UNIX_MS = 253402300799999;

    std::int64_t NowUnixMs() const;
    std::int64_t NowUnixSeconds() const;

    bool SetTo(std::int64_t unixMs);
    // "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T) read as local time.
    bool SetTo(std::string_view isoLocal);
    bool Advance(std::chrono::milliseconds duration);

    // Frame time on: the clock stands still except for Tick(). Off: it follows the system clock again,
    // carrying on from where frame time left it.
    void UseFrameTime(bool on);
    bool UsesFrameTime() const { return m_frameTime; }
    // Real time that passed this frame; ignored unless frame time is on. Fractions of a microsecond
    // are carried over, so sixty ticks of 1/60 s add exactly one second.
    void Tick(double seconds);

    // One or more <integer><unit> parts, unit one of ms, s, m, h, d ("90m", "1h30m", "1500ms"),
    // optionally preceded by '-'. Anything else, or a span longer than the clock's whole range,
    // answers nullopt.
    static std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text);
    // Local time "YYYY-MM-DDTHH:MM:SS" to Unix ms; nullopt for malformed text or an impossible date.
    static std::optional<std::int64_t> ParseLocalTime(std::string_view isoLocal);

    static LocalDate LocalDateOf(std::int64_t unixSeconds);
    static bool SameLocalDay(std::int64_t unixSecondsA, std::int64_t unixSecondsB);
    // The first second (local midnight) of the local day holding unixSeconds.
    static std::int64_t StartOfLocalDay(std::int64_t unixSeconds);
    // The first second of the local day after the one holding unixSeconds (for "next reward in").
    static std::int64_t StartOfNextLocalDay(std::int64_t unixSeconds);

private:
    std::int64_t NowUs() const;

    bool m_frameTime = false;
    std::int64_t m_offsetUs = 0;    // system-clock mode: added to the system clock
    std::int64_t m_frameNowUs = 0;  // frame-time mode: the current instant
    double m_carryUs = 0.0;         // frame-time mode: sub-microsecond rest of the ticks so far
};

}  // namespace engine
