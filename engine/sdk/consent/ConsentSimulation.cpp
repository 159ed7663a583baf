/*
 * Fills the consent settings from JSON, one key at a time, so that one bad value never costs the
 * others. The constructor finds the "simulation" object and passes it to ReadSettings, which calls
 * Apply for each entry and logs what it refuses. Both work on a settings object given by the
 * caller, so they can also be used apart from the file.
 */
#include "engine/sdk/consent/ConsentSimulation.h"

#include <cmath>
#include <optional>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace engine::consent {

ConsentSimulation::ConsentSimulation(Services& services) : ConsentSimulation(services.assets()) {}

ConsentSimulation::ConsentSimulation(const AssetPaths& assets) {
    std::optional<nlohmann::json> file = assets.ReadJson(SETTINGS_FILE, true);
    if (!file) return;
    const auto simulation = file->is_object() ? file->find("simulation") : file->end();
    // A root that is not an object, such as an array, ends here with the same error as a missing
    // "simulation" key.
    if (!file->is_object() || simulation == file->end()) {
        Log::Error("{}: simulation: expected an object of consent settings; using the defaults",
                   SETTINGS_FILE);
        return;
    }
    ReadSettings(*simulation, SETTINGS_FILE, m_settings);
}

// Starting from the defaults, {"region": "eea", "latency": -1} sets the region, logs one error,
// keeps the latency at 0.2 and returns 1. A value that is no object at all counts as one bad
// value.
int ConsentSimulation::ReadSettings(const nlohmann::json& simulation, std::string_view file,
                                    ConsentSettings& out) {
    if (!simulation.is_object()) {
        Log::Error("{}: simulation: expected an object of consent settings; using the defaults", file);
        return 1;
    }
    int bad = 0;
    for (const auto& [key, value] : simulation.items()) {
        if (std::string error = Apply(key, value, out); !error.empty()) {
            Log::Error("{}: simulation.{}: {}; keeping the value it had", file, key, error);
            ++bad;
        }
    }
    return bad;
}

// Writes to out only after the value has passed its check, so an error leaves the setting as it
// was.
std::string ConsentSimulation::Apply(std::string_view key, const nlohmann::json& value,
                                     ConsentSettings& out) {
    if (key == "region") {
        // A JSON value that is not a string compares unequal to both words and so reaches the
        // error; matching is case-sensitive.
        if (value == "eea") {
            out.region = Region::EEA;
        } else if (value == "other") {
            out.region = Region::Other;
        } else {
            return "expected eea or other";
        }
    } else if (key == "latency") {
        // The type test must come first, because get<double> throws on a string. Zero is allowed
        // and means the next turn.
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
            return "expected a number of seconds, 0 or more";
        out.latency = value.get<float>();
    } else if (key == "request") {
        if (value == "ok") {
            out.requestFails = false;
        } else if (value == "fail") {
            out.requestFails = true;
        } else {
            return "expected ok or fail";
        }
    } else {
        return "unknown setting (expected region, latency or request)";
    }
    return {};
}

std::string_view ConsentSimulation::RegionName(Region region) {
    return region == Region::EEA ? "eea" : "other";
}

}  // namespace engine::consent
