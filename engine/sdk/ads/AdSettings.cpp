/*
 * Reads the ad simulation's settings from the "simulation" object of a JSON file and from
 * key=value option strings. Both forms end in SetValue, which picks the field by key and hands the
 * value to a setter that checks it. Setters answer with an empty string on success or the reason
 * for refusal, and leave the field alone when they refuse. The file reader logs a bad entry and
 * goes on, while ApplyOptions rejects the whole string.
 */
#include "engine/sdk/ads/AdSettings.h"

#include <charconv>
#include <cmath>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace engine::ads {
namespace {

using nlohmann::json;

std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('\'');
    quoted.append(text);
    quoted.push_back('\'');
    return quoted;
}

std::string SetSeconds(float& out, const json& value) {
    // The type test comes first because get<double>() throws on a value such as a string. The
    // finite test matters for options, where SpecValue can read "inf" or "nan" as a number.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        return "expected a number of seconds, 0 or more";
    out = value.get<float>();
    return {};
}

std::string SetFill(float& out, const json& value) {
    // The words are shorthand for the ends of the range: always is 1 and never is 0, which
    // AdRuntime::DrawFill answers without drawing a random number.
    if (value == "always") {
        out = 1.0f;
    } else if (value == "never") {
        out = 0.0f;
    } else if (value.is_number() && value.get<double>() >= 0 && value.get<double>() <= 1) {
        out = value.get<float>();
    } else {
        return "expected always, never or a chance from 0 to 1";
    }
    return {};
}

std::string SetShow(bool& fails, const json& value) {
    if (value == "ok") {
        fails = false;
    } else if (value == "fail") {
        fails = true;
    } else {
        return "expected ok or fail";
    }
    return {};
}

std::string SetViewer(AdViewer& out, const json& value) {
    for (AdViewer v : {AdViewer::Watch, AdViewer::Skip, AdViewer::Close, AdViewer::User}) {
        // Compares with ViewerName, so the accepted words and the printed names cannot drift
        // apart; a new viewer has to be added to this list as well.
        if (value.is_string() && value.get<std::string>() == AdSimulation::ViewerName(v)) {
            out = v;
            return {};
        }
    }
    return "expected watch, skip, close or user";
}

std::string SetNetworkValue(NetworkSettings& network, std::string_view key, const json& value) {
    if (key == "fill") return SetFill(network.fillRate, value);
    if (key == "latency") return SetSeconds(network.latency, value);
    if (key == "show") return SetShow(network.showFails, value);
    return "unknown setting (expected fill, latency or show)";
}

// One key of either form: "fill" (both networks), "admob.fill", "viewer"...
std::string SetValue(AdSettings& settings, std::string_view key, const json& value) {
    if (key == "init_latency") return SetSeconds(settings.initLatency, value);
    if (key == "duration") return SetSeconds(settings.duration, value);
    if (key == "viewer") return SetViewer(settings.viewer, value);
    // Drops the six characters of the prefix, so "admob.fill" reaches SetNetworkValue as "fill".
    if (key.starts_with("admob.")) return SetNetworkValue(settings.admob, key.substr(6), value);
    if (key.starts_with("vireo.")) return SetNetworkValue(settings.vireo, key.substr(6), value);
    if (key == "fill" || key == "latency" || key == "show") {
        // Both networks check the value by the same rules, so a bad one is refused at the first
        // and neither is changed.
        if (std::string error = SetNetworkValue(settings.admob, key, value); !error.empty()) return error;
        return SetNetworkValue(settings.vireo, key, value);
    }
    return "unknown setting (expected fill, latency, show, init_latency, duration or viewer, "
           "with admob. or vireo. before fill, latency or show)";
}

// A options value: a number when it reads as one, else the word.
json SpecValue(std::string_view text) {
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be used up: "0.25" becomes a number, while "5s" stops at the s, stays
    // a word and is then refused by SetSeconds.
    if (ec == std::errc() && end == text.data() + text.size()) return number;
    return std::string(text);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

AdSimulation::AdSimulation(Services& services) : AdSimulation(services.assets()) {}

// A missing file or a file without a "simulation" entry is no error here: m_settings just keeps
// its defaults.
AdSimulation::AdSimulation(const AssetPaths& assets) {
    auto file = assets.ReadJson(SETTINGS_FILE, true);
    if (!file) return;
    if (!file->is_object()) {
        Log::Error("{}: expected an object; the ad simulation runs on its defaults", SETTINGS_FILE);
        return;
    }
    if (!file->contains("simulation")) return;
    ReadSettings((*file)["simulation"], SETTINGS_FILE, m_settings);
}

void AdSimulation::ReadSettings(const json& simulation, std::string_view file, AdSettings& out) {
    if (!simulation.is_object()) {
        Log::Error("{}: simulation: expected an object; the ad simulation runs on its defaults", file);
        return;
    }
    for (const auto& [key, value] : simulation.items()) {
        // Nested and dotted forms meet here: {"admob": {"fill": 0.5}} is applied as "admob.fill".
        // If "admob" holds something other than an object, it falls through to SetValue and is
        // logged as an unknown setting.
        if ((key == "admob" || key == "vireo") && value.is_object()) {
            for (const auto& [inner, v] : value.items()) {
                const std::string path = key + "." + inner;
                if (std::string error = SetValue(out, path, v); !error.empty())
                    Log::Error("{}: simulation.{}: {}; keeping the default", file, path, error);
            }
            continue;
        }
        if (std::string error = SetValue(out, key, value); !error.empty())
            Log::Error("{}: simulation.{}: {}; keeping the default", file, key, error);
    }
}

bool AdSimulation::ApplyOptions(std::string_view options, AdSettings& settings, std::string& error) {
    // Works on a copy that is stored only once every part has parsed, so "fill=never,viewer=bad"
    // leaves `settings` as it was, fill included.
    AdSettings changed = settings;
    std::string_view rest = options;
    if (Trim(rest).empty()) {
        error = "expected settings such as fill=never,viewer=skip";
        return false;
    }
    while (true) {
        // Parts apply from left to right and later ones win: "fill=never,admob.fill=1" leaves
        // admob at 1 and vireo at 0. With no comma left, substr takes the rest of the text.
        const std::size_t comma = rest.find(',');
        const std::string_view part = Trim(rest.substr(0, comma));
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos) {
            error = Quote(part) + ": expected key=value";
            return false;
        }
        const std::string_view key = Trim(part.substr(0, equals));
        const std::string_view value = Trim(part.substr(equals + 1));
        if (std::string problem = SetValue(changed, key, SpecValue(value)); !problem.empty()) {
            error = Quote(part) + ": " + problem;
            return false;
        }
        if (comma == std::string_view::npos) break;
        // After a trailing comma the rest is empty, and the next round refuses it as a part
        // without an equals sign.
        rest.remove_prefix(comma + 1);
    }
    settings = changed;
    return true;
}

// These words are also what SetViewer accepts, so changing one changes the settings format.
std::string_view AdSimulation::ViewerName(AdViewer viewer) {
    switch (viewer) {
        case AdViewer::Watch:
            return "watch";
        case AdViewer::Skip:
            return "skip";
        case AdViewer::Close:
            return "close";
        case AdViewer::User:
            return "user";
    }
    // Reached only by a value outside the enum.
    return "watch";
}

}  // namespace engine::ads
