#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/device/Clock.h"

namespace game {

// A moment as a calendar date and time of day, either in UTC or in the device's local time, with
// the Unix seconds it stands for (so storing it back loses nothing).
struct DateTime {
    std::int64_t unixSeconds = 0;
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool SameDate(const DateTime& other) const {
        return year == other.year && month == other.month && day == other.day;
    }
};

// Conversions between Unix seconds and calendar moments, for the daily rewards.
struct TimeUtils {
    // The newest moment the device clock can show (9999-12-31T23:59:59Z).
    static constexpr std::int64_t MAX_UNIX_SECONDS = engine::Clock::MAX_UNIX_MS / 1000;

    // 1970-01-01 00:00:00 UTC plus `epoch` seconds, as a UTC date-time.
    static DateTime Epoch2sDateTime(std::int64_t epoch);
    // The same moment in the device's local time.
    static DateTime Epoch2sLocalDateTime(std::int64_t epoch);
    // The first second of the local day holding `epoch`, in local time.
    static DateTime LocalMidnight(std::int64_t epoch);
    // Stored decimal Unix seconds ("0" on a fresh install). Text that is not a whole number in
    // 0..MAX_UNIX_SECONDS answers nullopt.
    static std::optional<std::int64_t> ParseEpoch(std::string_view text);
};

}  // namespace game
