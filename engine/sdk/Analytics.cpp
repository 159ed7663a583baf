#include "engine/sdk/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"

namespace engine {
namespace {

struct SinkState {
    std::filesystem::path file;  // empty: memory only
    int fd = -1;
    // The file does not end in a newline (a crash or a failed write cut a line short): the next line
    // starts with one, so every complete event still sits on a line of its own.
    bool needsNewline = false;
    std::deque<AnalyticsEvent> events;
};

SinkState& State() {
    static SinkState state;
    return state;
}

// Text that is not valid UTF-8 gets U+FFFD, so the file and every dump of the events always parse.
nlohmann::json Sanitized(const nlohmann::json& value) {
    return nlohmann::json::parse(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void CloseFile(SinkState& state) {
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
}

bool OpenFile(SinkState& state, std::string& error) {
    const std::string path = state.file.string();
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    char last = '\n';
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        ::pread(fd, &last, 1, st.st_size - 1) != 1) {
        last = '\n';
    }
    state.needsNewline = last != '\n';
    state.fd = fd;
    return true;
}

// Bytes written before an error, or all of them.
std::size_t WriteAll(int fd, std::string_view text, int& err) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return done;
        }
        if (n == 0) {
            err = EIO;
            return done;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

nlohmann::ordered_json AnalyticsEvent::ToJson() const {
    nlohmann::ordered_json line;
    line["t"] = t;
    line["name"] = name;
    line["params"] = params;
    return line;
}

bool Analytics::Open(const std::filesystem::path& dataDir) {
    auto& state = State();
    CloseFile(state);
    state.file = dataDir / FILE_NAME;
    std::string error;
    if (OpenFile(state, error)) return true;
    Log::Error("Analytics: {}; events fail until it can be opened", error);
    return false;
}

void Analytics::Close() {
    auto& state = State();
    CloseFile(state);
    state.file.clear();
    state.needsNewline = false;
}

bool Analytics::IsOpen() {
    return State().fd >= 0;
}

void Analytics::LogEvent(std::string_view name, const nlohmann::json& params) {
    if (!params.is_null() && !params.is_object()) {
        throw AnalyticsError("event parameters must be an object, got " + params.dump());
    }
    auto& state = State();
    AnalyticsEvent event;
    event.t = Clock::NowUnixMs();
    event.name = Sanitized(nlohmann::json(name)).get<std::string>();
    if (!params.is_null()) event.params = Sanitized(params);

    if (!state.file.empty()) {
        std::string error;
        if (state.fd < 0 && !OpenFile(state, error)) throw AnalyticsError(error);
        std::string line = state.needsNewline ? "\n" : "";
        line += event.ToJson().dump();
        line += '\n';
        int err = 0;
        const std::size_t written = WriteAll(state.fd, line, err);
        if (written < line.size()) {
            if (written > 0) state.needsNewline = true;
            throw AnalyticsError("cannot write " + state.file.string() + ": " + std::strerror(err));
        }
        state.needsNewline = false;
    }

    state.events.push_back(std::move(event));
    if (state.events.size() > MAX_KEPT_EVENTS) state.events.pop_front();
}

const std::deque<AnalyticsEvent>& Analytics::Events() {
    return State().events;
}

bool Analytics::Contains(std::string_view name) {
    for (const auto& event : State().events) {
        if (event.name == name) return true;
    }
    return false;
}

void Analytics::ClearEvents() {
    State().events.clear();
}

}  // namespace engine
