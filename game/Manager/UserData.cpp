/*
 * Turns a player record into compact JSON and back, and builds the record a new player begins
 * with. Reading goes from FromJson, which parses the text and insists on an object, to FromObject,
 * which walks the keys and puts the numbers it wants through ReadInt. The caller gets either a
 * finished record or nullopt with an error text, so a half-read record does not get out. ToJson
 * writes an absent string as null, and the reader turns null back into absent.
 */
#include "game/Manager/UserData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

// The size test must come first, because std::equal reads as many characters from b as a has.
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, and a plain char from a
               // non-ASCII key can be negative, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Leaves `out` untouched when it answers false, so a rejected value never ends up in a field as a
// truncated number.
bool ReadInt(const Json& value, std::int32_t& out) {
    constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
    constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_integer()) {
        // Unsigned values need their own branch: read as int64, a number above the int64 range
        // would wrap to a negative one and could pass the range test. 4294967297 stops here
        // instead of becoming 1.
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(MAX)) return false;
            out = static_cast<std::int32_t>(v);
            return true;
        }
        const auto v = value.get<std::int64_t>();
        if (v < MIN || v > MAX) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    // 5.0 is a whole number written by another tool; 5.5 is not a count of anything.
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // NaN fails the first test because it is unequal to itself, and infinity fails the range
        // test, so the cast below only sees values that fit. 1e3 is stored as a float and comes
        // out as 1000.
        if (v != std::floor(v) || v < MIN || v > MAX) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

// Quotes the offending value in the message; the replace handler keeps invalid UTF-8 in it from
// throwing while the error is being built.
std::string Problem(std::string_view key, std::string_view expected, const Json& got) {
    return std::string(key) + ": expected " + std::string(expected) + ", got " +
           got.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<UserData> FromObject(const Json& root, std::string& error) {
    UserData data;
    bool hasList = false;
    // Keys are taken in stored order, so of two spellings of one key, such as "coin" and "Coin",
    // the later one wins.
    for (const auto& [key, value] : root.items()) {
        if (SameKey(key, "Id") || SameKey(key, "Name")) {
            auto& field = SameKey(key, "Id") ? data.Id : data.Name;
            if (value.is_null()) {
                field.reset();
            } else if (value.is_string()) {
                field = value.get<std::string>();
            } else {
                error = Problem(key, "a string", value);
                return std::nullopt;
            }
        } else if (SameKey(key, "Level") || SameKey(key, "Coin") || SameKey(key, "LifeCount")) {
            auto& field = SameKey(key, "Level")  ? data.Level
                          : SameKey(key, "Coin") ? data.Coin
                                                 : data.LifeCount;
            if (value.is_null()) {
                field = 0;
            } else if (!ReadInt(value, field)) {
                error = Problem(key, "a 32-bit integer", value);
                return std::nullopt;
            }
        } else if (SameKey(key, "ListCharacterOpenned")) {
            // Cleared first so that a second spelling of this key replaces the earlier list and
            // does not add to it.
            data.ListCharacterOpenned.clear();
            // Only null counts as no list. An empty array sets the flag and stays empty.
            hasList = !value.is_null();
            if (value.is_null()) continue;
            if (!value.is_array()) {
                error = Problem(key, "a list of character numbers", value);
                return std::nullopt;
            }
            for (const auto& item : value) {
                std::int32_t number = 0;
                if (!ReadInt(item, number)) {
                    error = Problem(key, "a list of character numbers", value);
                    return std::nullopt;
                }
                // Going through AddCharacter keeps the first occurrence of each number: [3,1,3]
                // becomes 3, 1.
                data.AddCharacter(static_cast<CharacterName>(number));
            }
        }
    }
    if (!hasList) data.ListCharacterOpenned = {UserData::STARTER_CHARACTER};
    return data;
}

}  // namespace

UserData UserData::Fresh(engine::Device& device, engine::Random& random) {
    UserData data;
    data.Id = device.DeviceId();
    data.Name = "Player_" + std::to_string(random.Range(0, PLAYER_NAME_NUMBERS));
    data.Level = 0;
    data.Coin = FRESH_COIN;
    data.LifeCount = FRESH_LIFE_COUNT;
    data.ListCharacterOpenned = {STARTER_CHARACTER};
    return data;
}

bool UserData::HasCharacter(CharacterName character) const {
    return std::find(ListCharacterOpenned.begin(), ListCharacterOpenned.end(), character) !=
           ListCharacterOpenned.end();
}

bool UserData::AddCharacter(CharacterName character) {
    if (HasCharacter(character)) return false;
    ListCharacterOpenned.push_back(character);
    return true;
}

std::string UserData::ToJson() const {
    // The ordered JSON type keeps keys as they are inserted, so the order of these assignments is
    // the order in the stored text.
    Json record;
    record["Id"] = Id ? Json(*Id) : Json(nullptr);
    record["Name"] = Name ? Json(*Name) : Json(nullptr);
    record["Level"] = Level;
    record["Coin"] = Coin;
    record["LifeCount"] = LifeCount;
    Json list = Json::array();
    for (const CharacterName character : ListCharacterOpenned)
        list.push_back(static_cast<std::int32_t>(character));
    record["ListCharacterOpenned"] = std::move(list);
    // Invalid UTF-8 in Id or Name is written as the replacement character; the default handler
    // would throw and the save would fail.
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<UserData> UserData::FromJson(std::string_view text, std::string& error) {
    const std::optional<Json> parsed = engine::JsonText::Parse<Json>(text, error);
    if (!parsed) return std::nullopt;
    if (!parsed->is_object()) {
        error = "expected a JSON object, got " + std::string(parsed->type_name());
        return std::nullopt;
    }
    // Whatever the library throws while reading is one more way for a record to be unreadable.
    try {
        return FromObject(*parsed, error);
    } catch (const std::exception& e) {
        error = engine::JsonText::Message(e);
    }
    return std::nullopt;
}

}  // namespace game
