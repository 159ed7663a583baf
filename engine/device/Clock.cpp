/*
 * Tells a run what time it is and does the calendar arithmetic around that. Instants are held in
 * microseconds: with frame time off, NowUs adds an offset to the system clock; with it on, NowUs
 * returns a stored instant that Tick moves. NowUnixMs clamps that to the valid range, and
 * NowUnixSeconds builds on it. SetTo and Advance change whichever field the current mode reads,
 * and UseFrameTime converts one into the other so the time does not jump. The static helpers touch
 * none of this state; those for local dates follow the machine's time zone.
 */
#include "engine/device/Clock.h"

#include <cmath>
#include <ctime>

#include "engine/core/World.h"

namespace engine {
namespace {

constexpr std::int64_t US_PER_MS = 1000;

std::int64_t SystemNowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// C++ division cuts toward zero, so the quotient is lowered by one when there is a remainder and
// the signs differ: -1500 / 1000 gives -1 and becomes -2. Without this, times just before 1970
// would round up to 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1..12; ParseLocalTime tests that before it calls
// here.
int DaysInMonth(int year, int month) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// Reads exactly `width` decimal digits at text[pos].
std::optional<int> Digits(std::string_view text, std::size_t pos, std::size_t width) {
    int value = 0;
    // There is no bounds check: the caller must know that text holds pos + width characters.
    for (std::size_t i = pos; i < pos + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::tm LocalTm(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // If the conversion fails the answer is 1970-01-01 00:00:00; tm_year counts from 1900 and
    // tm_mon, left at 0, is January.
    if (localtime_r(&t, &tm) == nullptr) {
        tm = std::tm{};
        tm.tm_year = 70;
        tm.tm_mday = 1;
    }
    return tm;
}

}  // namespace

Clock& World::clock() {
    return services().Get<Clock>();
}

std::int64_t Clock::NowUs() const {
    return m_frameTime ? m_frameNowUs : SystemNowUs() + m_offsetUs;
}

std::int64_t Clock::NowUnixMs() const {
    const std::int64_t ms = FloorDiv(NowUs(), US_PER_MS);
    // The setters refuse instants out of range, but in system-clock mode the sum still moves with
    // the system clock and can drift past either end, so the reading is clamped as well.
    if (ms < MIN_UNIX_MS) return MIN_UNIX_MS;
    if (ms > MAX_UNIX_MS) return MAX_UNIX_MS;
    return ms;
}

std::int64_t Clock::NowUnixSeconds() const {
    return NowUnixMs() / 1000;
}

bool Clock::SetTo(std::int64_t unixMs) {
    if (unixMs < MIN_UNIX_MS || unixMs > MAX_UNIX_MS) return false;
    if (m_frameTime) {
        m_frameNowUs = unixMs * US_PER_MS;
        // The leftover fraction belongs to the old instant; kept, it would shift the ticks after
        // the new one.
        m_carryUs = 0.0;
    } else {
        m_offsetUs = unixMs * US_PER_MS - SystemNowUs();
    }
    return true;
}

bool Clock::SetTo(std::string_view isoLocal) {
    const auto unixMs = ParseLocalTime(isoLocal);
    return unixMs && SetTo(*unixMs);
}

bool Clock::Advance(std::chrono::milliseconds duration) {
    const std::int64_t now = NowUnixMs();
    const std::int64_t d = duration.count();
    // Comparing with the room left on each side avoids computing now + d, which could overflow for
    // a huge duration. At now = 1000, d = -1001 is below 0 - 1000 and is refused.
    if (d > MAX_UNIX_MS - now || d < MIN_UNIX_MS - now) return false;
    (m_frameTime ? m_frameNowUs : m_offsetUs) += d * US_PER_MS;
    return true;
}

void Clock::UseFrameTime(bool on) {
    // Switching on twice must not reach the code below, which would take the instant from the
    // system clock again and lose the ticks made so far.
    if (on == m_frameTime) return;
    if (on) {
        m_frameNowUs = SystemNowUs() + m_offsetUs;
        m_carryUs = 0.0;
    } else {
        // The offset is chosen so that system clock plus offset equals the last frame instant;
        // time then runs on from there.
        m_offsetUs = m_frameNowUs - SystemNowUs();
    }
    m_frameTime = on;
}

void Clock::Tick(double seconds) {
    if (!m_frameTime || !std::isfinite(seconds) || seconds <= 0.0) return;
    const double limitUs = static_cast<double>(MAX_UNIX_MS * US_PER_MS - m_frameNowUs);
    const double totalUs = seconds * 1e6 + m_carryUs;
    // The limit is tested while the sum is still a double, because converting a value too large
    // for int64 is undefined. A tick that reaches the end parks the clock on the last valid
    // millisecond.
    if (totalUs >= limitUs) {
        m_frameNowUs = MAX_UNIX_MS * US_PER_MS;
        m_carryUs = 0.0;
        return;
    }
    // Rounding to nearest (not down) keeps the carry within half a microsecond either way, so a
    // whole number of seconds built from 1/60 s ticks lands exactly on the second.
    const double wholeUs = std::nearbyint(totalUs);
    m_frameNowUs += static_cast<std::int64_t>(wholeUs);
    // The carry may be negative. Ticks of 1/60 s are 16666.67 us: the first adds 16667 and carries
    // -0.33, the second adds 16666 and carries 0.33, the third adds 16667 and carries about 0,
    // which makes 50000 us in three ticks.
    m_carryUs = totalUs - wholeUs;
}

// Sums the parts from left to right and applies the sign to the whole: "-1h30m" is -(3600000 +
// 1800000) = -5400000 ms. Units may repeat and come in any order.
std::optional<std::chrono::milliseconds> Clock::ParseDuration(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;

    std::int64_t totalMs = 0;
    while (!text.empty()) {
        std::int64_t number = 0;
        std::size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            number = number * 10 + (text[digits] - '0');
            // Tested after each digit, so number stays small enough for the next multiplication by
            // ten and a long run of digits cannot overflow.
            if (number > MAX_UNIX_MS) return std::nullopt;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        text.remove_prefix(digits);

        std::int64_t unitMs = 0;
        // "ms" has to be tried before 'm': otherwise "1500ms" would read as 1500 minutes and then
        // fail on the "s" left over.
        if (text.starts_with("ms")) {
            unitMs = 1;
            text.remove_prefix(2);
        } else if (!text.empty()) {
            switch (text.front()) {
                case 's':
                    unitMs = 1000;
                    break;
                case 'm':
                    unitMs = 60 * 1000;
                    break;
                case 'h':
                    unitMs = 60 * 60 * 1000;
                    break;
                case 'd':
                    unitMs = 24 * 60 * 60 * 1000;
                    break;
                default:
                    return std::nullopt;
            }
            text.remove_prefix(1);
        }
        // Digits at the end of the text without a unit, as in "90", are refused.
        if (unitMs == 0) return std::nullopt;
        // Dividing the room left by the unit checks the range without forming a product that might
        // overflow.
        if (number > (MAX_UNIX_MS - totalMs) / unitMs) return std::nullopt;
        totalMs += number * unitMs;
    }
    return std::chrono::milliseconds(negative ? -totalMs : totalMs);
}

std::optional<std::int64_t> Clock::ParseLocalTime(std::string_view iso) {
    // YYYY-MM-DDTHH:MM:SS
    if (iso.size() != 19 || iso[4] != '-' || iso[7] != '-' || (iso[10] != 'T' && iso[10] != ' ') ||
        iso[13] != ':' || iso[16] != ':') {
        return std::nullopt;
    }
    const auto year = Digits(iso, 0, 4);
    const auto month = Digits(iso, 5, 2);
    const auto day = Digits(iso, 8, 2);
    const auto hour = Digits(iso, 11, 2);
    const auto minute = Digits(iso, 14, 2);
    const auto second = Digits(iso, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The order matters: the month is known to be 1..12 by the time DaysInMonth uses it as an
    // index.
    if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }

    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    tm.tm_isdst = -1;  // let the zone rules decide whether summer time applies
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;  // also the only valid answer before 1970
    const std::int64_t unixMs = static_cast<std::int64_t>(t) * 1000;
    // A local time early on 1970-01-01 can fall before the epoch: midnight in a zone two hours
    // ahead of UTC is -7200000 ms and is refused.
    if (unixMs < MIN_UNIX_MS || unixMs > MAX_UNIX_MS) return std::nullopt;
    return unixMs;
}

LocalDate Clock::LocalDateOf(std::int64_t unixSeconds) {
    const std::tm tm = LocalTm(unixSeconds);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

bool Clock::SameLocalDay(std::int64_t unixSecondsA, std::int64_t unixSecondsB) {
    return LocalDateOf(unixSecondsA) == LocalDateOf(unixSecondsB);
}

namespace {

// Works on calendar fields instead of adding 86400 seconds, so days of 23 or 25 hours around a
// summer time change come out right. mktime normalises the day, turning January 32 into February
// 1, and tm_isdst = -1 makes it look up the zone rules for the new date.
std::int64_t LocalMidnight(std::tm tm, int daysAhead) {
    tm.tm_mday += daysAhead;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace

std::int64_t Clock::StartOfLocalDay(std::int64_t unixSeconds) {
    return LocalMidnight(LocalTm(unixSeconds), 0);
}

std::int64_t Clock::StartOfNextLocalDay(std::int64_t unixSeconds) {
    return LocalMidnight(LocalTm(unixSeconds), 1);
}

}  // namespace engine
