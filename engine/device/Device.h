#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Clock;

// Services the phone itself would give the game: who this device is, what the app is called, opening
// links, and the frame pacing settings the window and main loop read. One per run
// (world().device()).
class Device {
public:
    static constexpr std::string_view APPLICATION_ID = "io.trickstep.game";
    static constexpr int DEFAULT_FRAME_RATE = 60;
    static constexpr const char* DEVICE_ID_FILE = "device_id";

    // Reads DATA_DIR/device_id, or makes a new random UUID there when the file is missing or cannot
    // be read as one (logged either way; an unreadable file is first moved aside as
    // device_id.corrupt-<unix time of `clock`>). If the new id cannot be written it still serves
    // this run.
    void Open(const std::filesystem::path& dataDir, const Clock& clock);
    // The id from Open(); before any Open() (unit tests), an id made for this run only.
    const std::string& DeviceId();
    static std::string_view ApplicationId() { return APPLICATION_ID; }

    // Logs "Open URL: <url>"; outside headless runs it then hands the link to the system.
    bool OpenURL(std::string_view url) const;

    // Frames per second the main loop aims for; 0 or less means uncapped.
    void SetTargetFrameRate(int framesPerSecond) { m_targetFrameRate = framesPerSecond; }
    int TargetFrameRate() const { return m_targetFrameRate; }
    void SetVSync(bool on) { m_vsync = on; }
    bool VSync() const { return m_vsync; }
    void SetHeadless(bool headless) { m_headless = headless; }
    bool Headless() const { return m_headless; }

    // A fresh random version 4 UUID, lower-case "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
    static std::string NewUuid();
    static bool IsUuid(std::string_view text);

private:
    std::string m_id;
    int m_targetFrameRate = DEFAULT_FRAME_RATE;
    bool m_vsync = false;
    bool m_headless = false;
};

}  // namespace engine
