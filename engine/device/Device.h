#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Services the phone itself would give the game: who this device is, what the app is called, opening
// links, and the frame pacing settings the window and main loop read.
class Device {
public:
    static constexpr std::string_view APPLICATION_ID = "io.trickstep.game";
    static constexpr int DEFAULT_FRAME_RATE = 60;
    static constexpr const char* DEVICE_ID_FILE = "device_id";

    // Reads DATA_DIR/device_id, or makes a new random UUID there when the file is missing or does not
    // hold one (logged either way). If the new id cannot be written it still serves this run.
    static void Open(const std::filesystem::path& dataDir);
    // The id from Open(); before any Open() (unit tests), an id made for this process only.
    static const std::string& DeviceId();
    static std::string_view ApplicationId() { return APPLICATION_ID; }

    // Logs "Open URL: <url>"; outside headless runs it then hands the link to the system.
    static bool OpenURL(std::string_view url);

    // Frames per second the main loop aims for; 0 or less means uncapped.
    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();
    static void SetVSync(bool on);
    static bool VSync();
    static void SetHeadless(bool headless);
    static bool Headless();

    // A fresh random version 4 UUID, lower-case "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
    static std::string NewUuid();
    static bool IsUuid(std::string_view text);
};

}  // namespace engine
