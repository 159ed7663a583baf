#pragma once

#include <string>

namespace game {

// The ad build settings. The identifiers differ per build and are read once from the
// "identifiers" object of Settings/Ads.json (keys named as the accessors); a missing or bad
// value gives one error line and the built-in test identifier.
class GameAdConfig {
public:
    static constexpr const char* SETTINGS_FILE = "Settings/Ads.json";

    // The second network: game id (digits) and placements.
    static const std::string& ID_VIREO();
    static const std::string& INTER_VIREO();
    static const std::string& VIDEO_VIREO();
    // The second network has no banner here; the placement is kept with the others.
    static const std::string& BANNER_VIREO();

    // AdMob: application id and ad units.
    static const std::string& ID_ADMOB();
    static const std::string& BANNER_ADMOB();
    static const std::string& INTER_ADMOB();
    static const std::string& VIDEO_ADMOB();
    // No app-open ads are shown; the unit is kept with the others.
    static const std::string& OPEN_AD_ADMOB();
    // The build's test device, added to AdMob's test device list.
    static const std::string& TEST_DEVICE_ADMOB();

    // Reads the file again (tests, or after the assets folder changed).
    static void Reload();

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
};

}  // namespace game
