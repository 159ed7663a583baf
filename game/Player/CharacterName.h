#pragma once

#include <cstdint>
#include <string>

namespace game {

// The stored identity of a character: the user record keeps these numbers, so values never move.
enum class CharacterName : std::int32_t {
    None = 0,
    Spern_Guy = 1,
    Poor_Guy = 2,
    Rich_Guy = 3,
    Asian_Guy = 4,
    Euro_Guy = 5,
    Lucifer = 6,
    Angry_Guy = 7,
    Aquamen = 8,
    Black_Guy = 9,
    Black_Pink = 10,
    Dirty_Guy = 11,
    Red_Guy = 12,
    Vegetarian = 13,
    German_Guy = 14,
    France_Guy = 15,
    Vision = 16,
    Jack = 17,
    Nebula = 18,
    Iron_Man = 19,
    White_Vision = 20,
};
inline constexpr int CHARACTER_NAME_COUNT = 21;

// Indexes the selection menu's frame and background sprites; the daily bonus filters by it.
enum class CharacterRare : std::int32_t { Common = 0, Rare = 1, Epic = 2 };
inline constexpr int CHARACTER_RARE_COUNT = 3;

// The enum's own name ("Black_Pink"), as analytics sends it; a number outside the enum gives
// its decimal text.
std::string CharacterEnumName(CharacterName name);
// The enum name with every "_" as a space ("Black Pink").
std::string CharacterDisplayName(CharacterName name);
// The rarity's name ("Epic"); false for a name that is none, matching letter case exactly.
std::string CharacterRareName(CharacterRare rarity);
bool ParseCharacterRare(const std::string& text, CharacterRare& out);

}  // namespace game
