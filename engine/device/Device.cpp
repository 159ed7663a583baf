#include "engine/device/Device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/device/DataDir.h"

namespace engine {
namespace {

struct DeviceState {
    std::string id;
    int targetFrameRate = Device::DEFAULT_FRAME_RATE;
    bool vsync = false;
    bool headless = false;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

std::string Trimmed(std::string text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

}  // namespace

std::string Device::NewUuid() {
    // Not the game's seeded generator: two devices started with the same --seed must still differ,
    // and making an id must not shift the game's random sequence.
    std::random_device source;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant

    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(HEX[bytes[i] >> 4]);
        text.push_back(HEX[bytes[i] & 0x0f]);
    }
    return text;
}

bool Device::IsUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

void Device::Open(const std::filesystem::path& dataDir) {
    auto& state = State();
    const std::filesystem::path file = dataDir / DEVICE_ID_FILE;

    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (exists) {
        std::ifstream in(file, std::ios::binary);
        std::string text(64, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        text = Trimmed(std::move(text));
        if (IsUuid(text)) {
            state.id = std::move(text);
            return;
        }
    }

    state.id = NewUuid();
    if (exists) {
        Log::Error("Device id: {} does not hold a UUID; made a new id {}", file.string(), state.id);
    } else {
        Log::Info("Device id: made {} in {}", state.id, file.string());
    }
    std::string error;
    if (!DataDir::WriteAtomically(file, state.id + "\n", &error)) {
        Log::Error("Device id: {}; the id lasts for this run only", error);
    }
}

const std::string& Device::DeviceId() {
    auto& state = State();
    if (state.id.empty()) state.id = NewUuid();
    return state.id;
}

bool Device::OpenURL(std::string_view url) {
    Log::Info("Open URL: {}", url);
    if (State().headless) return true;
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Error("Open URL: the system could not open {} ({})", text, SDL_GetError());
        return false;
    }
    return true;
}

void Device::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
}
int Device::TargetFrameRate() {
    return State().targetFrameRate;
}
void Device::SetVSync(bool on) {
    State().vsync = on;
}
bool Device::VSync() {
    return State().vsync;
}
void Device::SetHeadless(bool headless) {
    State().headless = headless;
}
bool Device::Headless() {
    return State().headless;
}

}  // namespace engine
