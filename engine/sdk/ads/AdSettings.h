#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class AssetPaths;
class Services;
}  // namespace engine

namespace engine::ads {

// Who sits in front of a full-screen ad: someone who watches it to the end and then closes it,
// someone who skips it (or closes an interstitial) as soon as it shows, someone who leaves it
// without any button (the back key), or nobody at all, so the real pointer decides.
enum class AdViewer { Watch, Skip, Close, User };

// How one offline network behaves.
struct NetworkSettings {
    // Chance that a load fills: 1 always, 0 never.
    float fillRate = 1.0f;
    // Real seconds a load takes.
    float latency = 0.5f;
    // Full-screen ads fail to open.
    bool showFails = false;
};

struct AdSettings {
    NetworkSettings admob;
    NetworkSettings vireo;
    // Real seconds an SDK takes to initialise.
    float initLatency = 0.2f;
    // Real seconds a full-screen house ad runs before it can be called watched.
    float duration = 5.0f;
    AdViewer viewer = AdViewer::Watch;
};

// The settings of the offline ad networks: the "simulation" object of Settings/Ads.json, then
// whatever --ads and the scripts' `ads` step change. A service of the run, so they outlive its
// worlds and a run keeps them from its command line to its end; a load or a show reads them when
// it happens.
//
// Keys (the same in the file and in a options): `fill` (always, never, or a chance 0..1),
// `latency` and `show` (ok, fail) for both networks, or for one as `admob.fill`,
// `vireo.latency` (an object per network in the file); `init_latency`, `duration` (seconds)
// and `viewer` (watch, skip, close, user).
class AdSimulation {
public:
    static constexpr const char* SETTINGS_FILE = "Settings/Ads.json";

    // Reads Settings/Ads.json of `assets` over the built-in defaults. A missing file leaves the
    // defaults; a bad value gives one error line (file and key) and keeps its default.
    explicit AdSimulation(const AssetPaths& assets);
    explicit AdSimulation(Services& services);

    AdSettings& settings() { return m_settings; }

    // Reads a "simulation" object over `out`, reporting bad values against `file`.
    static void ReadSettings(const nlohmann::json& simulation, std::string_view file, AdSettings& out);

    // "fill=never,viewer=skip,admob.latency=2". All or nothing: on a bad part the settings stay
    // as they were and `error` says which part and what was expected.
    bool ApplyOptions(std::string_view options, std::string& error) {
        return ApplyOptions(options, m_settings, error);
    }
    static bool ApplyOptions(std::string_view options, AdSettings& settings, std::string& error);

    static std::string_view ViewerName(AdViewer viewer);

private:
    AdSettings m_settings;
};

}  // namespace engine::ads
