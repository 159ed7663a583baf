/*
 * Translates between a Key, its control name and its SDL scancode. One constant table in enum
 * order answers key lookups by index and name lookups by a linear scan, and a reverse table built
 * from it on first use turns scancodes into keys. Input outside the tables gives Key::None, an
 * empty name or SDL_SCANCODE_UNKNOWN.
 */
#include "engine/input/Key.h"

#include <array>

namespace engine {

namespace {

struct KeyInfo {
    std::string_view name;
    SDL_Scancode scancode;
};

// Row 0 stands for Key::None, so a key's value is its row index: Key::C is 3 and reads the row
// named "c".
constexpr std::array<KeyInfo, KEY_COUNT> KEYS = {{{"", SDL_SCANCODE_UNKNOWN},
#define TRICKSTEP_KEY_INFO(id, name, scancode) {name, scancode},
                                                  TRICKSTEP_KEYS(TRICKSTEP_KEY_INFO)
#undef TRICKSTEP_KEY_INFO
}};

// Scancodes run up to SDL_NUM_SCANCODES; a flat table keeps the event path a single lookup.
const std::array<Key, SDL_NUM_SCANCODES>& ScancodeTable() {
    static const std::array<Key, SDL_NUM_SCANCODES> table = [] {
        // Zero-filled, so a scancode that no row lists reads as Key::None.
        std::array<Key, SDL_NUM_SCANCODES> t{};
        for (std::size_t i = 1; i < KEYS.size(); ++i) t[KEYS[i].scancode] = static_cast<Key>(i);
        return t;
    }();
    return table;
}

}  // namespace

std::string_view KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < KEYS.size() ? KEYS[index].name : std::string_view{};
}

Key KeyFromName(std::string_view name) {
    if (name.empty()) return Key::None;
    for (std::size_t i = 1; i < KEYS.size(); ++i) {
        if (KEYS[i].name == name) return static_cast<Key>(i);
    }
    return Key::None;
}

Key KeyFromScancode(SDL_Scancode scancode) {
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return Key::None;
    return ScancodeTable()[scancode];
}

SDL_Scancode ScancodeOf(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < KEYS.size() ? KEYS[index].scancode : SDL_SCANCODE_UNKNOWN;
}

}  // namespace engine
