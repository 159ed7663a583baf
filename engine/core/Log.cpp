/*
 * Keeps a bounded history of log lines in memory and copies some of them to stderr. All functions
 * share the one LogState that State() returns. Write first stores the line, then decides from the
 * flags and the level whether to echo it, so Contains and Count also see lines that were never
 * printed.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

struct LogState {
    bool enabled = true;
    bool forced = false;
    bool quiet = false;
    std::deque<LogLine> lines;
    std::shared_ptr<spdlog::logger> sink;

    // Made on the first echoed line and then kept, because spdlog refuses a second logger of the
    // same name.
    spdlog::logger& Sink() {
        if (!sink) {
            sink = spdlog::stderr_color_st("trickstep");
            sink->set_pattern("[%l] %v");
        }
        return *sink;
    }
};

// Process-wide on purpose: the log is the one sink every world, tool and test writes to, and
// lines written before any world exists (command-line errors) must be kept too.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::Enabled() { return State().forced || State().enabled; }
void Log::ForceOn(bool forced) { State().forced = forced; }
void Log::SetQuiet(bool quiet) { State().quiet = quiet; }

const std::deque<LogLine>& Log::Lines() { return State().lines; }

bool Log::Contains(std::string_view text) { return Count(text) > 0; }

std::size_t Log::Count(std::string_view text) {
    std::size_t n = 0;
    for (const auto& line : State().lines) {
        if (line.text.find(text) != std::string::npos) ++n;
    }
    return n;
}

void Log::Clear() { State().lines.clear(); }

void Log::Write(LogLevel level, std::string_view text) {
    auto& state = State();
    // Drops the oldest line first, so the history never passes MAX_KEPT_LINES.
    if (state.lines.size() >= MAX_KEPT_LINES) state.lines.pop_front();
    state.lines.push_back({level, std::string(text)});

    // Forcing echoes every level and wins over quiet; otherwise only errors are echoed, and quiet
    // stops those.
    const bool echo = state.forced || (level == LogLevel::Error && !state.quiet);
    if (!echo || !(Enabled() || level == LogLevel::Error)) return;
    switch (level) {
        // The text goes in as an argument, so braces inside it are not read as format fields.
        case LogLevel::Info: state.Sink().info("{}", text); break;
        case LogLevel::Warning: state.Sink().warn("{}", text); break;
        case LogLevel::Error: state.Sink().error("{}", text); break;
    }
}

}  // namespace engine
