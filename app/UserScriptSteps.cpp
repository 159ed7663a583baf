/*
 * Lets a run script test the stored user record and the analytics events logged so far, and adds
 * both to its dump. Each condition pairs a checker of the script's value with an evaluator, and
 * both return an empty string for success or a message otherwise. The evaluators index and convert
 * the value without testing it again, so they rely on it having passed its checker. The user
 * record is read afresh each time, through the runner's world at that moment.
 */
#include "app/UserScriptSteps.h"

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>

#include "app/ScriptSteps.h"
#include "engine/core/Services.h"
#include "engine/sdk/Analytics.h"
#include "game/Manager/UserManager.h"

namespace app {

using nlohmann::json;

namespace {

// Used only to word the unknown-field message. The branches of CheckUser decide what is accepted,
// so a new field belongs in both.
constexpr std::array<std::string_view, 6> USER_FIELDS = {"Id",   "Name",      "Level",
                                                         "Coin", "LifeCount", "ListCharacterOpenned"};

// The unsigned case is compared as unsigned because 18446744073709551615 read as int64 would turn
// into -1 and pass. A float such as 3.0 is refused even though its value is whole.
bool IsInt32(const json& value) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    const auto v = value.get<std::int64_t>();
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// An empty object is refused because it would compare nothing and so hold for whatever record is
// loaded.
std::string CheckUser(const json& value) {
    if (!value.is_object() || value.empty()) return "expected an object of user record fields";
    for (const auto& [key, want] : value.items()) {
        if (key == "Id" || key == "Name") {
            if (!want.is_string() && !want.is_null()) return "'" + key + "' must be a string or null";
        } else if (key == "Level" || key == "Coin" || key == "LifeCount") {
            if (!IsInt32(want)) return "'" + key + "' must be a 32-bit integer";
        } else if (key == "ListCharacterOpenned") {
            if (!want.is_array()) return "'ListCharacterOpenned' must be a list of character numbers";
            for (const auto& item : want) {
                if (!IsInt32(item)) return "'ListCharacterOpenned' must be a list of character numbers";
            }
        } else {
            std::string known;
            for (const auto field : USER_FIELDS) known += (known.empty() ? "" : ", ") + std::string(field);
            return "unknown user record field '" + key + "' (known: " + known + ")";
        }
    }
    return {};
}

// The live record as it would be stored, or null without a UserManager.
json UserJson(engine::World& world) {
    const game::UserManager* manager = game::UserManager::Instance(world);
    if (!manager) return nullptr;
    return json::parse(manager->userData().ToJson());
}

// Looks only at the fields the script names and collects every mismatch: with 5 coins stored, an
// expected Coin of 10 gives "Coin is 5, expected 10".
std::string EvaluateUser(engine::World& world, const json& expected) {
    const json have = UserJson(world);
    if (have.is_null()) return "no UserManager in the loaded scenes";
    std::string problems;
    for (const auto& [key, want] : expected.items()) {
        // Arrays match only in the same order, so [1, 2] differs from a stored [2, 1]. at() throws
        // on a key the record lacks.
        if (have.at(key) == want) continue;
        problems +=
            (problems.empty() ? "" : ", ") + key + " is " + have.at(key).dump() + ", expected " + want.dump();
    }
    return problems;
}

// An empty list is refused because, with no name to miss, it would hold at once.
std::string CheckEventNames(const json& value) {
    if (value.is_string()) return {};
    if (value.is_array() && !value.empty()) {
        for (const auto& v : value) {
            if (!v.is_string()) return "expected an event name or a list of event names";
        }
        return {};
    }
    return "expected an event name or a list of event names";
}

// All the names must have been sent, in whatever order. Wanting a and b when only b was sent gives
// "no analytics event 'a' (sent: b)".
std::string EvaluateEvents(const engine::Analytics& analytics, const json& value) {
    const std::vector<std::string> names = value.is_string()
                                               ? std::vector<std::string>{value.get<std::string>()}
                                               : value.get<std::vector<std::string>>();
    std::string missing;
    for (const auto& name : names) {
        if (analytics.Contains(name)) continue;
        missing += (missing.empty() ? "'" : ", '") + name + "'";
    }
    if (missing.empty()) return {};
    // The set names a repeated event once and sorts the list.
    std::set<std::string_view> distinct;
    for (const auto& event : analytics.Events()) distinct.insert(event.name);
    std::string sent;
    for (const auto name : distinct) sent += (sent.empty() ? "" : ", ") + std::string(name);
    return "no analytics event " + missing + " (sent: " + (sent.empty() ? "none" : sent) + ")";
}

json AnalyticsJson(const engine::Analytics& analytics) {
    // Starts as an array so that a run without events dumps [] and not null.
    json events = json::array();
    for (const auto& event : analytics.Events()) events.push_back(json::parse(event.ToJson().dump()));
    return events;
}

}  // namespace

// The callbacks keep references to the runner and the analytics service, so both must outlive
// their last call.
void AddUserScriptSteps(ScriptRunner& runner, engine::Services& services) {
    const engine::Analytics& analytics = services.Get<engine::Analytics>();
    runner.AddCondition(
        "user", {CheckUser, [&runner](const json& value) { return EvaluateUser(runner.world(), value); }});
    runner.AddCondition("analytics_contains", {CheckEventNames, [&analytics](const json& value) {
                                                   return EvaluateEvents(analytics, value);
                                               }});
    runner.AddDumpSection("user", [&runner] { return UserJson(runner.world()); });
    runner.AddDumpSection("analytics", [&analytics] { return AnalyticsJson(analytics); });
}

}  // namespace app
