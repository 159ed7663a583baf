#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Player/CharacterName.h"

namespace engine {
class Device;
class Random;
}  // namespace engine

namespace game {

// The player's wallet and unlocks, stored as one JSON text:
//   {"Id":"<device id>","Name":"Player_42","Level":0,"Coin":100,"LifeCount":3,"ListCharacterOpenned":[1]}
// Keys in exactly this order, no whitespace. A record without an Id is never saved.
struct UserData {
    static constexpr CharacterName STARTER_CHARACTER = CharacterName::Spern_Guy;
    static constexpr std::int32_t FRESH_COIN = 100;
    static constexpr std::int32_t FRESH_LIFE_COUNT = 3;
    static constexpr int PLAYER_NAME_NUMBERS = 10000;  // Player_0 .. Player_9999

    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::int32_t Level = 0;
    std::int32_t Coin = 0;
    std::int32_t LifeCount = 0;
    // Owned characters in the order they were added, without duplicates.
    std::vector<CharacterName> ListCharacterOpenned;

    // This device's id, a random "Player_<n>", level 0, 100 coins, 3 lives and the starter character.
    static UserData Fresh(engine::Device& device, engine::Random& random);

    bool HasCharacter(CharacterName character) const;
    // False (and no change) when the character is already owned.
    bool AddCharacter(CharacterName character);

    std::string ToJson() const;

    // Reads a stored record. Key names match in any letter case and unknown keys are ignored; a
    // missing or null key leaves its field at zero / absent, except that a record without
    // "ListCharacterOpenned" owns the starter character (every reader expects a set, and every
    // player owns that one). Duplicate characters are dropped. Wrong types, integers beyond
    // 32 bits or text that is not a JSON object answer nullopt with `error` saying what was wrong.
    static std::optional<UserData> FromJson(std::string_view text, std::string& error);

    bool operator==(const UserData&) const = default;
};

}  // namespace game
