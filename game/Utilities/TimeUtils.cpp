/*
 * Turns Unix seconds into calendar fields and parses stored seconds. Conversions clamp their input
 * first, then fill a std::tm in UTC or local time and copy it out.
 */
#include "game/Utilities/TimeUtils.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "engine/device/Clock.h"

namespace game {
namespace {

DateTime FromTm(std::int64_t unixSeconds, const std::tm& tm) {
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {unixSeconds, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Moments outside the clock's range read as its nearest end, so no conversion can fail.
std::time_t InRange(std::int64_t epoch) {
    return static_cast<std::time_t>(std::clamp<std::int64_t>(epoch, 0, TimeUtils::MAX_UNIX_SECONDS));
}

}  // namespace

DateTime TimeUtils::Epoch2sDateTime(std::int64_t epoch) {
    const std::time_t t = InRange(epoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return FromTm(t, tm);
}

DateTime TimeUtils::Epoch2sLocalDateTime(std::int64_t epoch) {
    const std::time_t t = InRange(epoch);
    std::tm tm{};
    // If the local conversion fails, the UTC fields stand in.
    if (localtime_r(&t, &tm) == nullptr) return Epoch2sDateTime(t);
    return FromTm(t, tm);
}

DateTime TimeUtils::LocalMidnight(std::int64_t epoch) {
    return Epoch2sLocalDateTime(engine::Clock::StartOfLocalDay(InRange(epoch)));
}

std::optional<std::int64_t> TimeUtils::ParseEpoch(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use: "12a" yields 12 with `ptr` short of
    // `end`, so it is refused. Empty or overflowing text sets `ec`.
    if (ec != std::errc{} || ptr != end || value < 0 || value > MAX_UNIX_SECONDS) return std::nullopt;
    return value;
}

}  // namespace game
