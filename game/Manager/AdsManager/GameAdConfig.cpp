/*
 * Supplies the ad identifiers of a run. The constructor fills every slot with a built-in test
 * value, then overwrites those for which the settings file holds a usable string, and each
 * accessor returns one slot. The Id enum, the ENTRIES table and m_values share one order, so an
 * identifier has to be added at the same position in the enum and the table.
 */
#include "game/Manager/AdsManager/GameAdConfig.h"

#include <array>
#include <optional>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"

namespace game {
namespace {

// The values index ENTRIES and m_values, from ID_VIREO at 0 to TEST_DEVICE_ADMOB at 9, which makes
// ID_COUNT 10. It has to stay last to remain the count.
enum Id {
    ID_VIREO,
    INTER_VIREO,
    VIDEO_VIREO,
    BANNER_VIREO,
    ID_ADMOB,
    BANNER_ADMOB,
    INTER_ADMOB,
    VIDEO_ADMOB,
    OPEN_AD_ADMOB,
    TEST_DEVICE_ADMOB,
    ID_COUNT
};

struct Entry {
    const char* key;
    const char* fallback;
};

// Test identifiers: what a build without its own file runs on.
constexpr std::array<Entry, ID_COUNT> ENTRIES{{
    {"ID_VIREO", "5123456"},
    {"INTER_VIREO", "Interstitial_Android"},
    {"VIDEO_VIREO", "Rewarded_Android"},
    {"BANNER_VIREO", "Banner_Android"},
    {"ID_ADMOB", "ca-app-pub-0000000000000000~0000000001"},
    {"BANNER_ADMOB", "ca-app-pub-0000000000000000/1000000001"},
    {"INTER_ADMOB", "ca-app-pub-0000000000000000/1000000002"},
    {"VIDEO_ADMOB", "ca-app-pub-0000000000000000/1000000003"},
    {"OPEN_AD_ADMOB", "ca-app-pub-0000000000000000/1000000004"},
    {"TEST_DEVICE_ADMOB", "00000000000000000000000000000000"},
}};

}  // namespace

GameAdConfig::GameAdConfig(engine::Services& services) {
    // Stops the build when the enum and the header's count differ. It does not catch a missing
    // ENTRIES row, which would leave null pointers in the table.
    static_assert(ID_COUNT == IDENTIFIER_COUNT);
    // Defaults go in first, so both early returns below leave a complete set.
    for (std::size_t i = 0; i < ID_COUNT; ++i) m_values[i] = ENTRIES[i].fallback;

    std::optional<nlohmann::json> file = services.assets().ReadJson(SETTINGS_FILE);
    if (!file) return;
    if (!file->is_object() || !file->contains("identifiers") || !(*file)["identifiers"].is_object()) {
        engine::Log::Error(
            "{}: identifiers: expected an object of ad identifiers; using the test identifiers",
            SETTINGS_FILE);
        return;
    }
    const nlohmann::json& table = (*file)["identifiers"];
    for (std::size_t i = 0; i < ID_COUNT; ++i) {
        // Each key is judged alone, so one bad value leaves the others in use. A lookup with find
        // also copes with a missing key, which operator[] on a const json does not.
        const auto it = table.find(ENTRIES[i].key);
        if (it != table.end() && it->is_string() && !it->get<std::string>().empty()) {
            m_values[i] = it->get<std::string>();
        } else {
            engine::Log::Error("{}: identifiers.{}: expected a non-empty string; using the test identifier",
                               SETTINGS_FILE, ENTRIES[i].key);
        }
    }
}

const GameAdConfig& GameAdConfig::Of(engine::World& world) {
    return world.services().Get<GameAdConfig>();
}

const std::string& GameAdConfig::ID_VIREO() const {
    // The Id:: prefix is needed here and below: inside the class, the bare name means the
    // accessor, not the enumerator.
    return m_values[Id::ID_VIREO];
}
const std::string& GameAdConfig::INTER_VIREO() const {
    return m_values[Id::INTER_VIREO];
}
const std::string& GameAdConfig::VIDEO_VIREO() const {
    return m_values[Id::VIDEO_VIREO];
}
const std::string& GameAdConfig::BANNER_VIREO() const {
    return m_values[Id::BANNER_VIREO];
}
const std::string& GameAdConfig::ID_ADMOB() const {
    return m_values[Id::ID_ADMOB];
}
const std::string& GameAdConfig::BANNER_ADMOB() const {
    return m_values[Id::BANNER_ADMOB];
}
const std::string& GameAdConfig::INTER_ADMOB() const {
    return m_values[Id::INTER_ADMOB];
}
const std::string& GameAdConfig::VIDEO_ADMOB() const {
    return m_values[Id::VIDEO_ADMOB];
}
const std::string& GameAdConfig::OPEN_AD_ADMOB() const {
    return m_values[Id::OPEN_AD_ADMOB];
}
const std::string& GameAdConfig::TEST_DEVICE_ADMOB() const {
    return m_values[Id::TEST_DEVICE_ADMOB];
}

}  // namespace game
