/*
 * Turns character and rarity numbers into text, and rarity text back into a number. Two tables
 * indexed by the enum value hold the names, and each lookup checks its range first, so a number
 * outside the enum never reads past a table. The display name is built from the enum name, so the
 * two cannot drift apart. The registrations at the end give the registry its own copy of the same
 * pairs.
 */
#include "game/Player/CharacterName.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/Registry.h"

namespace game {

namespace {

// The position is the enum value, so the order must follow CharacterName: index 10 is
// "Black_Pink". A list that is one name short still compiles, with an empty last entry.
constexpr std::array<std::string_view, CHARACTER_NAME_COUNT> NAMES = {
    "None",       "Spern_Guy",  "Poor_Guy",  "Rich_Guy",   "Asian_Guy", "Euro_Guy", "Lucifer",
    "Angry_Guy",  "Aquamen",    "Black_Guy", "Black_Pink", "Dirty_Guy", "Red_Guy",  "Vegetarian",
    "German_Guy", "France_Guy", "Vision",    "Jack",       "Nebula",    "Iron_Man", "White_Vision"};
constexpr std::array<std::string_view, CHARACTER_RARE_COUNT> RARES = {"Common", "Rare", "Epic"};

}  // namespace

std::string CharacterEnumName(CharacterName name) {
    const auto number = static_cast<std::int32_t>(name);
    // The number is signed, so a stored -1 stops at the first test instead of becoming a huge
    // index; 21 gives "21".
    if (number < 0 || number >= CHARACTER_NAME_COUNT) return std::to_string(number);
    return std::string(NAMES[static_cast<std::size_t>(number)]);
}

std::string CharacterDisplayName(CharacterName name) {
    std::string text = CharacterEnumName(name);
    // Decimal text has no underscore, so an unknown number passes through unchanged.
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

std::string CharacterRareName(CharacterRare rarity) {
    const auto number = static_cast<std::int32_t>(rarity);
    if (number < 0 || number >= CHARACTER_RARE_COUNT) return std::to_string(number);
    return std::string(RARES[static_cast<std::size_t>(number)]);
}

// The index of the match is the enum value: "Epic" is found at 2. On false, `out` keeps what the
// caller put there.
bool ParseCharacterRare(const std::string& text, CharacterRare& out) {
    for (std::size_t i = 0; i < RARES.size(); ++i) {
        if (RARES[i] == text) {
            out = static_cast<CharacterRare>(i);
            return true;
        }
    }
    return false;
}

// Nothing ties these pairs to NAMES, so a new character needs an entry in both as well as a higher
// count.
TRICKSTEP_REGISTER_ENUM(CharacterName, {{"None", CharacterName::None},
                                        {"Spern_Guy", CharacterName::Spern_Guy},
                                        {"Poor_Guy", CharacterName::Poor_Guy},
                                        {"Rich_Guy", CharacterName::Rich_Guy},
                                        {"Asian_Guy", CharacterName::Asian_Guy},
                                        {"Euro_Guy", CharacterName::Euro_Guy},
                                        {"Lucifer", CharacterName::Lucifer},
                                        {"Angry_Guy", CharacterName::Angry_Guy},
                                        {"Aquamen", CharacterName::Aquamen},
                                        {"Black_Guy", CharacterName::Black_Guy},
                                        {"Black_Pink", CharacterName::Black_Pink},
                                        {"Dirty_Guy", CharacterName::Dirty_Guy},
                                        {"Red_Guy", CharacterName::Red_Guy},
                                        {"Vegetarian", CharacterName::Vegetarian},
                                        {"German_Guy", CharacterName::German_Guy},
                                        {"France_Guy", CharacterName::France_Guy},
                                        {"Vision", CharacterName::Vision},
                                        {"Jack", CharacterName::Jack},
                                        {"Nebula", CharacterName::Nebula},
                                        {"Iron_Man", CharacterName::Iron_Man},
                                        {"White_Vision", CharacterName::White_Vision}});

TRICKSTEP_REGISTER_ENUM(CharacterRare, {{"Common", CharacterRare::Common},
                                        {"Rare", CharacterRare::Rare},
                                        {"Epic", CharacterRare::Epic}});

}  // namespace game
