/*
 * Defines the set of analytics events and maps each one to its text, in a form that can also be
 * evaluated at compile time.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// The analytics events the game sends; an event's name is the text of its value.
enum class EVENT_TRACKING : std::int32_t {
    restart_level = 0,
    complete_level = 1,
    skip_level = 2,
    buy_skin = 3,
    choose_skin = 4,
    ads_skip_level = 5,
    ads_x3_complete_reward = 6,
    ads_daily_reward = 7,
    ads_x3_checkin_reward = 8,
};

// The returned views point at string literals, so they stay valid for the whole run. With no
// default case, compilers that warn about unhandled enumerators can point out an event added
// without its text.
constexpr std::string_view ToString(EVENT_TRACKING event) {
    switch (event) {
        case EVENT_TRACKING::restart_level:
            return "restart_level";
        case EVENT_TRACKING::complete_level:
            return "complete_level";
        case EVENT_TRACKING::skip_level:
            return "skip_level";
        case EVENT_TRACKING::buy_skin:
            return "buy_skin";
        case EVENT_TRACKING::choose_skin:
            return "choose_skin";
        case EVENT_TRACKING::ads_skip_level:
            return "ads_skip_level";
        case EVENT_TRACKING::ads_x3_complete_reward:
            return "ads_x3_complete_reward";
        case EVENT_TRACKING::ads_daily_reward:
            return "ads_daily_reward";
        case EVENT_TRACKING::ads_x3_checkin_reward:
            return "ads_x3_checkin_reward";
    }
    // Reached only for a value outside the enumerators, such as one cast from 9; the result is
    // then an empty view.
    return {};
}

}  // namespace game
