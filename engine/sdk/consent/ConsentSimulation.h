#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class AssetPaths;
class Services;
}  // namespace engine

namespace engine::consent {

enum class Region { EEA, Other };

struct ConsentSettings {
    // Where the device is: in the EEA a consent form must be answered before ads are asked for.
    Region region = Region::Other;
    // Real seconds an update of the consent information, or the load of a form, takes.
    float latency = 0.2f;
    // Updates of the consent information fail (as with no network).
    bool requestFails = false;
};

// The settings of the offline consent SDK: the "simulation" object of Settings/Consent.json, then
// whatever scripts change. A service of the run, so they outlive its worlds; an update reads them
// when it happens.
//
//   { "simulation": { "region": "other", "latency": 0.2, "request": "ok" } }
//
// `region` is "eea" or "other", `request` "ok" or "fail".
class ConsentSimulation {
public:
    static constexpr const char* SETTINGS_FILE = "Settings/Consent.json";

    // Reads the file of `assets` over the built-in defaults. A missing file leaves the defaults;
    // a bad value gives one error line (file and key) and keeps its default.
    explicit ConsentSimulation(const AssetPaths& assets);
    explicit ConsentSimulation(Services& services);

    ConsentSettings& settings() { return m_settings; }

    // Reads a "simulation" object over `out`; each bad value gives one error line against
    // `file` and keeps what `out` had. Returns the number of bad values.
    static int ReadSettings(const nlohmann::json& simulation, std::string_view file, ConsentSettings& out);
    // One setting by key; empty when it was taken, else what was expected.
    static std::string Apply(std::string_view key, const nlohmann::json& value, ConsentSettings& out);

    static std::string_view RegionName(Region region);

private:
    ConsentSettings m_settings;
};

}  // namespace engine::consent
