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

// The offline analytics SDK. Events go to DATA_DIR/analytics.jsonl, one JSON object a line,
// written straight through (no buffering in the process), so a crash loses nothing already
// logged. The events of this run are also kept in memory for scripts and tests.
//
// Before any Open() (unit tests, a run without a data folder) events are only kept in memory.
class Analytics {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr std::size_t MAX_KEPT_EVENTS = 20000;

    // Appends to DATA_DIR/analytics.jsonl from now on. When the file cannot be opened this gives one
    // error line and answers false; every event then fails (and retries the file) until it opens.
    static bool Open(const std::filesystem::path& dataDir);
    // Back to memory only; the events kept so far stay.
    static void Close();
    static bool IsOpen();

    // Stamps the event with the device clock, appends its line and keeps it. Throws AnalyticsError
    // naming the file and the reason when the line cannot be written; the event is then not kept.
    // `params` must be a JSON object (null counts as none).
    static void LogEvent(std::string_view name, const nlohmann::json& params = nullptr);

    // This run's events, oldest first (the last MAX_KEPT_EVENTS).
    static const std::deque<AnalyticsEvent>& Events();
    static bool Contains(std::string_view name);
    static void ClearEvents();
};

}  // namespace engine
