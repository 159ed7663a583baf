/*
 * Keeps typed key-value settings in memory and saves them as a JSON file. The constructor loads
 * the file, the setters change the table and mark it dirty, and FlushIfDirty writes the whole
 * table when something changed. A file that cannot be used as a whole is moved aside before
 * anything is written in its place, while a single bad entry is only skipped. The file is written
 * by hand in Serialize and read through a JSON parser, so the two sides must agree on type names
 * and number forms.
 */
#include "engine/store/Preferences.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/NamedTable.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// "/entries/<key>" with the key escaped as a JSON pointer token.
std::string EntryPath(std::string_view key) {
    // Each character is escaped once, so the tilde of an inserted "~1" is not escaped again: the
    // key "a/b~c" gives "/entries/a~1b~0c".
    std::string path = "/entries/";
    for (const char c : key) {
        if (c == '~') {
            path += "~0";
        } else if (c == '/') {
            path += "~1";
        } else {
            path += c;
        }
    }
    return path;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The size test comes first, so a sequence cut off at the end of the text counts as malformed
    // and nothing is read past it.
    const auto inRange = [&](std::size_t k, unsigned lo, unsigned hi) {
        return k < text.size() && byte(k) >= lo && byte(k) <= hi;
    };
    const unsigned lead = byte(i);
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte has a narrower range after two leads: below 0xA0 after 0xE0 would be an
        // overlong form, and above 0x9F after 0xED would be a surrogate.
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
        // would pass U+10FFFF.
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Writes text as a quoted JSON string that is valid UTF-8 whatever bytes come in, since keys and
// values are plain byte strings to the store.
void AppendString(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    // The loop head has no increment because a multi-byte sequence advances by its own length and
    // skips the shared step at the bottom.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 0x0f];
        } else if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                // One bad byte becomes one U+FFFD and only that byte is skipped, so the next may
                // start a good character: 0xC3 followed by "A" gives U+FFFD and then "A". Such
                // text reads back changed.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void AppendInt(std::string& out, int value) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so to_chars cannot run out of
    // room. It adds no terminator, hence the append up to result.ptr.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The reader parses to double and narrows; for a very few floats the shortest float text narrows
    // to a neighbour, and then the double's own shortest text is exact.
    double parsed = 0.0;
    // This repeats what ReadFloatValue does at load, so the check covers the real round trip.
    std::from_chars(buffer, result.ptr, parsed);
    if (static_cast<float>(parsed) != value) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    }
    // Taken only after the possible rewrite above, as the length may have changed. The value 3 is
    // written as "3" and gets ".0" added, while "1e+20" already has an exponent and stays as it
    // is.
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out += text;
    // Keep the number a JSON float so the file reads as a float to a person too.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// The entry's value, or nullopt with `problem` set.
std::optional<PreferencesStore::Value> ReadIntValue(const Json& value, std::string& problem) {
    // The parser keeps non-negative integers unsigned, so each kind is range-checked on its own.
    constexpr auto INT_MIN_WIDE = static_cast<std::int64_t>(std::numeric_limits<int>::min());
    constexpr auto INT_MAX_WIDE = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // 2147483648 is refused by the first test and -2147483649 by the second. A number written as
    // 3.0 is a float to the parser and is refused too.
    if ((value.is_number_unsigned() && value.get<std::uint64_t>() <= INT_MAX_WIDE) ||
        (value.is_number_integer() && !value.is_number_unsigned() &&
         value.get<std::int64_t>() >= INT_MIN_WIDE)) {
        return PreferencesStore::Value(std::in_place_type<int>, value.get<int>());
    }
    problem = "expected \"value\" to be a 32-bit integer";
    return std::nullopt;
}

std::optional<PreferencesStore::Value> ReadFloatValue(const Json& value, std::string& problem) {
    if (value.is_number()) {
        // Any JSON number is accepted, so an integer 3 reads as 3.0. A double too large for a
        // float, such as 1e39, becomes infinity when narrowed and is refused by the finite check.
        const float f = static_cast<float>(value.get<double>());
        if (std::isfinite(f)) return PreferencesStore::Value(std::in_place_type<float>, f);
    }
    problem = "expected \"value\" to be a number within float range";
    return std::nullopt;
}

std::optional<PreferencesStore::Value> ReadStringValue(const Json& value, std::string& problem) {
    if (value.is_string()) return PreferencesStore::Value(value.get<std::string>());
    problem = "expected \"value\" to be a string";
    return std::nullopt;
}

// The entry types a file may hold, with the reader of each one's value.
struct EntryType {
    std::string_view name;
    std::optional<PreferencesStore::Value> (*read)(const Json& value, std::string& problem);
};
// Serialize writes these same names. A new type needs a row here, an alternative in Value and a
// branch there, or its entries are skipped at the next load.
constexpr EntryType ENTRY_TYPES[] = {
    {"int", ReadIntValue},
    {"float", ReadFloatValue},
    {"string", ReadStringValue},
};

// Checks the shape before the type's own reader runs, so a reader can count on the value being
// present. The problem text is set on each failing path and completes the log line in Load.
std::optional<PreferencesStore::Value> ReadEntry(const Json& entry, std::string& problem) {
    if (!entry.is_object()) {
        problem = "expected an object with \"type\" and \"value\"";
        return std::nullopt;
    }
    const auto type = entry.find("type");
    const auto value = entry.find("value");
    if (type == entry.end() || !type->is_string()) {
        problem = "expected \"type\" to be \"int\", \"float\" or \"string\"";
        return std::nullopt;
    }
    if (value == entry.end()) {
        problem = "missing \"value\"";
        return std::nullopt;
    }
    const auto& name = type->get_ref<const std::string&>();
    if (const EntryType* entryType = FindNamed(ENTRY_TYPES, name)) return entryType->read(*value, problem);
    problem = "unknown type \"" + name + "\" (expected \"int\", \"float\" or \"string\")";
    return std::nullopt;
}

}  // namespace

PreferencesStore::PreferencesStore() = default;

// The clock is kept as a pointer, so it must outlive the store. A read-only store loads the file
// like the other kind and differs only when it would write or move it.
PreferencesStore::PreferencesStore(const std::filesystem::path& dataDir, const Clock& clock, Access access)
    : m_file(dataDir / FILE_NAME), m_clock(&clock), m_readOnly(access == Access::ReadOnly) {
    Load();
}

// A read-only store reports an empty path, which is also what makes FlushIfDirty skip writing. The
// static gives the returned reference something lasting to point to.
const std::filesystem::path& PreferencesStore::File() const {
    static const std::filesystem::path none;
    return m_readOnly ? none : m_file;
}

PreferencesStore::~PreferencesStore() = default;

// There is no conversion between types: a key holding a float or string gives the default here,
// just like a missing key.
int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    }
    return std::string(defaultValue);
}

void PreferencesStore::SetInt(std::string_view key, int value) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_entries.emplace(std::string(key), value);
    } else if (const int* old = std::get_if<int>(&it->second); old && *old == value) {
        // Writing the same int again leaves the table clean and causes no save. An int 5 over a
        // stored float 5.0 does count as a change, because the entry's type is replaced.
        return;
    } else {
        it->second = value;
    }
    m_dirty = true;
}

void PreferencesStore::SetFloat(std::string_view key, float value) {
    // JSON has no form for NaN or infinity, and ReadFloatValue accepts finite values only. The
    // value stored earlier is kept.
    if (!std::isfinite(value)) {
        Log::Error("Prefs: SetFloat(\"{}\") ignored {}: only finite numbers can be saved", key, value);
        return;
    }
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_entries.emplace(std::string(key), value);
    } else if (const float* old = std::get_if<float>(&it->second);
               old && std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(value)) {
        // Compared by bits, so -0.0 written over 0.0 is saved although == calls them equal.
        return;
    } else {
        it->second = value;
    }
    m_dirty = true;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_entries.emplace(std::string(key), std::string(value));
    } else if (auto* old = std::get_if<std::string>(&it->second)) {
        if (*old == value) return;
        // The string is changed in place, so its buffer can be reused; the other branch replaces a
        // value of another type.
        old->assign(value);
    } else {
        it->second = std::string(value);
    }
    m_dirty = true;
}

bool PreferencesStore::HasKey(std::string_view key) const {
    return m_entries.find(key) != m_entries.end();
}

void PreferencesStore::DeleteKey(std::string_view key) {
    const auto it = m_entries.find(key);
    // Removing a key that is not there changes nothing, so no save is asked for.
    if (it == m_entries.end()) return;
    m_entries.erase(it);
    m_dirty = true;
}

void PreferencesStore::DeleteAll() {
    if (m_entries.empty()) return;
    m_entries.clear();
    m_dirty = true;
}

// True means nothing is left to write. On false the dirty flag stays set, so the next call tries
// again with whatever the table holds by then.
bool PreferencesStore::FlushIfDirty() {
    if (!m_dirty) return true;
    // Without a file to write, the changes live in memory only, and clearing the flag ends the
    // work for this round.
    if (File().empty()) {
        m_dirty = false;
        return true;
    }
    // An unusable file still in place is never overwritten; saving waits until it is moved or
    // gone.
    if (m_corruptFileInPlace && !RetryMoveAside()) return false;

    Serialize();
    std::string error;
    if (!DataDir::WriteAtomically(m_file, m_text, &error)) {
        // Only the first failure in a row is logged. Three failed saves followed by a good one
        // give one error line and one info line.
        if (!m_saveFailing) {
            Log::Error("Prefs: cannot save {}: {}; changes stay in memory and saving is retried",
                       m_file.string(), error);
        }
        m_saveFailing = true;
        return false;
    }
    if (m_saveFailing) Log::Info("Prefs: saved {} again", m_file.string());
    m_saveFailing = false;
    m_dirty = false;
    return true;
}

// Faults that make the whole file unusable go to MoveAside and leave the table empty. A missing
// file is no fault and gives no message.
void PreferencesStore::Load() {
    const DataDir::FileRead file = DataDir::ReadFile(m_file);
    if (file.status == DataDir::FileRead::Status::Missing) return;
    if (file.status == DataDir::FileRead::Status::Unreadable) {
        MoveAside(file.problem);
        return;
    }
    const std::string& text = file.text;

    std::string error;
    const std::optional<Json> parsed = JsonText::Parse(text, error);
    if (!parsed) {
        MoveAside(error);
        return;
    }
    const Json& root = *parsed;
    if (!root.is_object()) {
        MoveAside("expected an object at the top level");
        return;
    }
    const auto version = root.find("version");
    // The version must be the integer 1; a 1.0 is refused along with other numbers and a missing
    // field.
    if (version == root.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) {
        MoveAside("/version: expected 1");
        return;
    }
    const auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_object()) {
        MoveAside("/entries: expected an object");
        return;
    }

    std::string problem;
    for (const auto& [key, entry] : entries->items()) {
        if (auto value = ReadEntry(entry, problem)) {
            m_entries.emplace(key, std::move(*value));
        } else {
            // A skipped entry is absent from the table, so the next save writes the file without
            // it. Loading does not mark the store dirty, so until a change is made the file keeps
            // it.
            Log::Error("Prefs: {}: {}: {}; entry skipped", m_file.string(), EntryPath(key), problem);
        }
    }
}

void PreferencesStore::MoveAside(const std::string& problem) {
    const std::string original = m_file.string();
    // A read-only store must not touch the file, so it only reports the problem.
    if (m_readOnly) {
        Log::Error(
            "Prefs: {}: {}; started from defaults and left it as it is for the game that owns the folder",
            original, problem);
        return;
    }
    const std::string aside = DataDir::MoveAside(m_file, m_clock->NowUnixSeconds());
    if (!aside.empty()) {
        Log::Error("Prefs: {}: {}; moved it to {} and started from defaults", original, problem, aside);
        return;
    }
    // Read at once, since the logging below could change errno.
    const int err = errno;
    // From here on FlushIfDirty holds back each save until RetryMoveAside succeeds.
    m_corruptFileInPlace = true;
    Log::Error(
        "Prefs: {}: {}; started from defaults, but it could not be moved aside ({}) so nothing "
        "is saved until it can",
        original, problem, std::strerror(err));
}

bool PreferencesStore::RetryMoveAside() {
    const std::string original = m_file.string();
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link still counts as present. If the
    // status cannot be read, the file is also treated as present. Only a path that is truly gone
    // skips the move.
    if (std::filesystem::symlink_status(original, ec).type() != std::filesystem::file_type::not_found) {
        const std::string aside = DataDir::MoveAside(m_file, m_clock->NowUnixSeconds());
        if (aside.empty()) return false;
        Log::Info("Prefs: moved the unreadable {} to {}", original, aside);
    }
    m_corruptFileInPlace = false;
    return true;
}

// Fills m_text with the complete file. The buffer is a member, so clearing it lets its memory
// serve the next save. An entry looks like "lives": { "type": "int", "value": 3 }.
void PreferencesStore::Serialize() {
    m_text.clear();
    m_text += "{\n  \"version\": 1,\n  \"entries\": {";
    bool first = true;
    for (const auto& [key, value] : m_entries) {
        m_text += first ? "\n    " : ",\n    ";
        first = false;
        AppendString(m_text, key);
        m_text += ": { \"type\": ";
        if (const int* i = std::get_if<int>(&value)) {
            m_text += "\"int\", \"value\": ";
            AppendInt(m_text, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            m_text += "\"float\", \"value\": ";
            AppendFloat(m_text, *f);
        } else {
            // This branch relies on int, float and string being the only kinds of value; std::get
            // would throw for another one.
            m_text += "\"string\", \"value\": ";
            AppendString(m_text, std::get<std::string>(value));
        }
        m_text += " }";
    }
    // If first is still set there were no entries, and the braces close on the same line as
    // "entries": {}.
    m_text += first ? "}\n}\n" : "\n  }\n}\n";
}

// The store comes from the services and not from the world itself, so worlds sharing the same
// services share their preferences.
PreferencesStore& World::prefs() {
    return services().Get<PreferencesStore>();
}

}  // namespace engine
