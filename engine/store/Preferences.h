#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Clock;

// Typed key/value settings and progress kept in DATA_DIR/prefs.json:
//
//   { "version": 1, "entries": { "LEVEL_REACHED": { "type": "int", "value": 3 },
//                                "MusicVolume": { "type": "float", "value": 0.5 } } }
//
// Writes apply in memory at once and mark the store dirty; FlushIfDirty() (end of a frame that
// changed something, app pause, quit) replaces the file atomically, so a crash at any moment leaves
// the last complete save. Destroying a dirty store drops what was not flushed.
//
// Fallbacks, each with one error line naming the file:
// - a file that cannot be read (a link, a special file, more than 16 MiB), does not parse or has
//   the wrong shape (not an object, "version" not 1, "entries" not an object) is renamed to
//   prefs.json.corrupt-<unix time> (with "-2", "-3"... if that name is taken) and the store starts
//   empty. It is never deleted: if it cannot be moved aside, saving is refused until it can;
// - an entry that is not { "type": "int"|"float"|"string", "value": <matching value> } (ints must fit
//   32 bits, floats must be finite) is skipped and the rest loads; the next save leaves it out;
// - a save that fails keeps everything in memory and dirty, so the next flush tries again; the error
//   is logged when saving starts failing, not again on every retry;
// - SetFloat with NaN or infinity is ignored (JSON cannot hold it).
// Floats are written as the shortest text that reads back as the same float. Text that is not valid
// UTF-8 is written with U+FFFD in place of the bad bytes, so the file always parses.
class PreferencesStore {
public:
    using Value = std::variant<int, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    static constexpr const char* FILE_NAME = "prefs.json";

    // ReadOnly: the store starts with what the file holds and then lives in memory; the file is
    // never written nor moved aside (another running game owns the folder).
    enum class Access { ReadWrite, ReadOnly };

    // A store that lives only in memory; flushing it just clears the dirty mark.
    PreferencesStore();
    // The store of DATA_DIR/prefs.json, loaded now (a missing file is an empty store). The run's
    // clock, which must outlive it, stamps the name of a corrupt file it puts aside.
    PreferencesStore(const std::filesystem::path& dataDir, const Clock& clock,
                     Access access = Access::ReadWrite);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // A missing key, or one holding another type, answers the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Setting a key to another type replaces it. Setting the value it already holds changes nothing
    // and does not dirty the store.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const Entries& All() const { return m_entries; }
    bool Dirty() const { return m_dirty; }
    // The file saves go to; empty for a store that never writes one (in memory, or read-only).
    const std::filesystem::path& File() const;

    // Saves when something changed since the last save. True when the file is now up to date.
    // A clean store returns at once without touching the heap.
    bool FlushIfDirty();

private:
    void Load();
    void MoveAside(const std::string& problem);
    bool RetryMoveAside();
    void Serialize();

    std::filesystem::path m_file;
    const Clock* m_clock = nullptr;
    Entries m_entries;
    std::string m_text;  // reused between saves
    bool m_dirty = false;
    bool m_saveFailing = false;
    bool m_corruptFileInPlace = false;
    bool m_readOnly = false;
};

}  // namespace engine
