#pragma once

#include <array>
#include <string>

namespace engine {
class Services;
class World;
}  // namespace engine

namespace game {

// The ad build settings. The identifiers differ per build and are read once per run (a service
// of the run, built on its assets folder) from the "identifiers" object of Settings/Ads.json
// (keys named as the accessors); a missing or bad value gives one error line and the built-in
// test identifier.
class GameAdConfig {
public:
    static constexpr const char* SETTINGS_FILE = "Settings/Ads.json";

    explicit GameAdConfig(engine::Services& services);
    // The identifiers of the run `world` belongs to.
    static const GameAdConfig& Of(engine::World& world);

    // The second network: game id (digits) and placements.
    const std::string& ID_VIREO() const;
    const std::string& INTER_VIREO() const;
    const std::string& VIDEO_VIREO() const;
    // The second network has no banner here; the placement is kept with the others.
    const std::string& BANNER_VIREO() const;

    // AdMob: application id and ad units.
    const std::string& ID_ADMOB() const;
    const std::string& BANNER_ADMOB() const;
    const std::string& INTER_ADMOB() const;
    const std::string& VIDEO_ADMOB() const;
    // No app-open ads are shown; the unit is kept with the others.
    const std::string& OPEN_AD_ADMOB() const;
    // The build's test device, added to AdMob's test device list.
    const std::string& TEST_DEVICE_ADMOB() const;

    static constexpr int MAX_REQUEST_BANNER = 5;
    // Real seconds between banner retries.
    static constexpr float TIME_RELOAD_BANNER = 15.0f;
    // Interstitial and video loads are not retried; these are the build's unused retry settings.
    static constexpr int MAX_REQUEST_INTER = 5;
    static constexpr float TIME_RELOAD_INTER = 15.0f;
    static constexpr int MAX_REQUEST_VIDEO = 5;
    static constexpr float TIME_RELOAD_VIDEO = 600.0f;
    // Game-clock seconds between two interstitials.
    static constexpr float MIN_TIME_SHOW_NEXT_AD = 60.0f;
    // Level loads of the play scene between two interstitials.
    static constexpr int FREQUENCY_SHOW_INTER_AFTER_LOADING_GAME_SCENE = 4;

    static constexpr const char* ADMOB = "admob";
    static constexpr const char* VIREO = "vireo";

private:
    static constexpr std::size_t IDENTIFIER_COUNT = 10;
    std::array<std::string, IDENTIFIER_COUNT> m_values;
};

}  // namespace game
