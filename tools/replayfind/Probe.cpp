/*
 * Turns one JSON dump of the game into a Probe, checking the required parts before reading them so
 * that a missing one gives an error text. ReadProbe goes through frame, player and user in turn,
 * then asks Completed whether the level is done.
 */
#include "tools/replayfind/Probe.h"

namespace replayfind {

using nlohmann::json;

namespace {

bool ReadVec2(const json& value, glm::vec2& out) {
    if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return false;
    out = {value[0].get<float>(), value[1].get<float>()};
    return true;
}

bool Completed(const json& dump, int level) {
    // The caller has already checked that dump is an object, which value() requires; a dump
    // without prefs acts like one with empty prefs.
    const json& prefs = dump.value("prefs", json::object());
    if (prefs.contains("LEVEL_REACHED") && prefs["LEVEL_REACHED"].is_number_integer() &&
        prefs["LEVEL_REACHED"].get<int>() > level)
        return true;
    for (const json& event : dump.value("analytics", json::array())) {
        if (event.is_object() && event.value("name", "") == "complete_level") return true;
    }
    return false;
}

}  // namespace

std::optional<Probe> ReadProbe(const json& dump, int level, std::string& error) {
    Probe probe;
    if (!dump.is_object() || !dump.contains("frame") || !dump["frame"].is_number_integer()) {
        error = "the dump has no frame";
        return std::nullopt;
    }
    probe.frame = dump["frame"].get<long>();
    // A missing player becomes a null value, which the object test refuses before value() is
    // called on it.
    const json& player = dump.contains("player") ? dump["player"] : json();
    if (!player.is_object() || !ReadVec2(player.value("position", json()), probe.position) ||
        !ReadVec2(player.value("velocity", json()), probe.velocity)) {
        error = "the dump has no player with a position and a velocity";
        return std::nullopt;
    }
    // Optional: when absent it reads as false and is no error.
    probe.canMove = player.value("canMove", false);
    const json& user = dump.contains("user") ? dump["user"] : json();
    // Required because the search takes a drop in lives as a death.
    if (!user.is_object() || !user.contains("LifeCount") || !user["LifeCount"].is_number_integer()) {
        error = "the dump has no user record with a LifeCount";
        return std::nullopt;
    }
    probe.lives = user["LifeCount"].get<int>();
    probe.completed = Completed(dump, level);
    return probe;
}

}  // namespace replayfind
