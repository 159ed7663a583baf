#pragma once

#include <spdlog/fmt/fmt.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The debug log. Every line is remembered (so scripts and tests can read it even while the game
// has switched the log off); only an enabled log, or an error, is written out to stderr.
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    // The game's own switch; ignored while the log is forced on from the command line.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // --log: keep the log on whatever the game says, and echo every line to stderr.
    static void ForceOn(bool forced);
    // Errors reach stderr even with the log off, so a broken file is never silent.
    static void SetQuiet(bool quiet);

    static const std::deque<LogLine>& Lines();
    static bool Contains(std::string_view text);
    static std::size_t Count(std::string_view text);
    static void Clear();

    static void Write(LogLevel level, std::string_view text);

    static constexpr std::size_t MAX_KEPT_LINES = 20000;
};

}  // namespace engine
