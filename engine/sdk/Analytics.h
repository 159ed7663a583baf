#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Clock;
class Services;

struct AnalyticsEvent {
    std::int64_t t = 0;  // device clock, Unix milliseconds
    std::string name;
    nlohmann::json params = nlohmann::json::object();

    // {"t": ..., "name": ..., "params": {...}}
    nlohmann::ordered_json ToJson() const;
};

// What LogEvent throws when the sink cannot take an event.
class AnalyticsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The offline analytics SDK of a run, a service (world().analytics()). Events go to
// DATA_DIR/analytics.jsonl, one JSON object a line, written straight through (no buffering in the
// process), so a crash loses nothing already logged. The events of this run are also kept in
// memory for scripts and tests.
//
// Before any Open() (unit tests, a run without a data folder) events are only kept in memory.
class Analytics {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr std::size_t MAX_KEPT_EVENTS = 20000;

    // Events are stamped with `clock`, which must outlive the sink.
    explicit Analytics(const Clock& clock) : m_clock(clock) {}
    explicit Analytics(Services& services);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Appends to DATA_DIR/analytics.jsonl from now on. When the file cannot be opened this gives one
    // error line and answers false; every event then fails (and retries the file) until it opens.
    bool Open(const std::filesystem::path& dataDir);
    // Back to memory only; the events kept so far stay.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Stamps the event with the clock, appends its line and keeps it. Throws AnalyticsError
    // naming the file and the reason when the line cannot be written; the event is then not kept.
    // `params` must be a JSON object (null counts as none).
    void LogEvent(std::string_view name, const nlohmann::json& params = nullptr);

    // This run's events, oldest first (the last MAX_KEPT_EVENTS).
    const std::deque<AnalyticsEvent>& Events() const { return m_events; }
    bool Contains(std::string_view name) const;
    void ClearEvents() { m_events.clear(); }

private:
    bool OpenFile(std::string& error);
    void CloseFile();

    const Clock& m_clock;
    std::filesystem::path m_file;  // empty: memory only
    int m_fd = -1;
    // The file does not end in a newline (a crash or a failed write cut a line short): the next
    // line starts with one, so every complete event still sits on a line of its own.
    bool m_needsNewline = false;
    std::deque<AnalyticsEvent> m_events;
};

}  // namespace engine
