/*
 * Keeps the id that names this device across runs and hands links to the system. Open adopts the
 * id stored in the data folder or makes a new one, and an unusable file is moved aside before
 * anything is written in its place. A failure on that path is logged and still leaves an id in
 * memory. Opening links is separate and depends only on the headless flag.
 */
#include "engine/device/Device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"

namespace engine {
namespace {

// A UUID and a newline; anything much larger is not a device id file.
constexpr std::size_t MAX_ID_FILE_BYTES = 4096;

std::string Trimmed(std::string text) {
    // Takes unsigned char because isspace is undefined for negative values, which a plain char can
    // hold.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

}  // namespace

Device& World::device() {
    return services().Get<Device>();
}

std::string Device::NewUuid() {
    // Not the game's seeded generator: two devices started with the same --seed must still differ,
    // and making an id must not shift the game's random sequence.
    std::random_device source;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    // The high half of the byte is replaced and the low half stays random: 0xb7 becomes 0x47.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    // Only the top two bits are fixed, so 0xe5 becomes 0xa5 and the digit written is 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant

    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // IsUuid checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(HEX[bytes[i] >> 4]);
        text.push_back(HEX[bytes[i] & 0x0f]);
    }
    return text;
}

// Checks the shape only: upper-case digits and other UUID versions pass, so an id made elsewhere
// is kept as it is.
bool Device::IsUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

void Device::Open(const std::filesystem::path& dataDir, const Clock& clock) {
    const std::filesystem::path file = dataDir / DEVICE_ID_FILE;

    const DataDir::FileRead read = DataDir::ReadFile(file, MAX_ID_FILE_BYTES);
    std::string problem = read.problem;
    if (read.status == DataDir::FileRead::Status::Read) {
        std::string text = Trimmed(read.text);
        if (IsUuid(text)) {
            m_id = std::move(text);
            return;
        }
        problem = "does not hold a UUID";
    }

    // Set before the file is touched, so the failures below still leave a usable id.
    m_id = NewUuid();
    if (read.status == DataDir::FileRead::Status::Missing) {
        Log::Info("Device id: made {} in {}", m_id, file.string());
    } else {
        // Kept, like every file the game cannot read: it may be the only record of the old id.
        const std::string aside = DataDir::MoveAside(file, clock.NowUnixSeconds());
        if (aside.empty()) {
            Log::Error(
                "Device id: {} {}, and it could not be moved aside ({}); the new id {} lasts for this run "
                "only",
                file.string(), problem, std::strerror(errno), m_id);
            // Returns without writing, since the rename in WriteAtomically would replace the very
            // file that could not be kept.
            return;
        }
        Log::Error("Device id: {} {}; moved it to {} and made a new id {}", file.string(), problem, aside,
                   m_id);
    }
    std::string error;
    if (!DataDir::WriteAtomically(file, m_id + "\n", &error)) {
        Log::Error("Device id: {}; the id lasts for this run only", error);
    }
}

// An id made here is not written to disk, and a later Open() replaces it.
const std::string& Device::DeviceId() {
    if (m_id.empty()) m_id = NewUuid();
    return m_id;
}

bool Device::OpenURL(std::string_view url) const {
    Log::Info("Open URL: {}", url);
    if (m_headless) return true;
    // A string_view need not end in a null character, which SDL_OpenURL needs.
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Error("Open URL: the system could not open {} ({})", text, SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
