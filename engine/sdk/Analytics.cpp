#include "engine/sdk/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"

namespace engine {
namespace {

// Text that is not valid UTF-8 gets U+FFFD, so the file and every dump of the events always parse.
nlohmann::json Sanitized(const nlohmann::json& value) {
    return nlohmann::json::parse(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The file opened for appending without following a link, or -1 with `problem` set ("is a link",
// "is not a regular file") when the name holds something else, or `error` when it cannot be opened.
int OpenRegular(const std::string& path, std::string& problem, std::string& error) {
    // O_NONBLOCK: a FIFO in its place must not hold up the game.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ELOOP) {
            problem = "is a link";
        } else if (errno == EISDIR) {
            problem = "is a folder, not a file";
        } else {
            error = "cannot open " + path + ": " + std::strerror(errno);
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "is not a regular file";
        return -1;
    }
    return fd;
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

Analytics::Analytics(Services& services) : Analytics(services.Get<Clock>()) {}

Analytics::~Analytics() {
    CloseFile();
}

Analytics& World::analytics() {
    return services().Get<Analytics>();
}

void Analytics::CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool Analytics::OpenFile(std::string& error) {
    const std::string path = m_file.string();
    std::string problem;
    int fd = OpenRegular(path, problem, error);
    if (fd < 0 && !problem.empty()) {
        // Whatever holds the name goes aside, as a file that cannot be read does; the events go to
        // a file of their own, never through a link to another.
        const std::string aside = DataDir::MoveAside(m_file, m_clock.NowUnixSeconds());
        if (aside.empty()) {
            error = path + " " + problem + " and cannot be moved aside: " + std::strerror(errno);
            return false;
        }
        Log::Error("Analytics: {} {}; moved it to {} and started a new one", path, problem, aside);
        problem.clear();
        fd = OpenRegular(path, problem, error);
        if (fd < 0 && !problem.empty()) error = path + " " + problem;
    }
    if (fd < 0) return false;
    struct stat st {};
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
    m_needsNewline = last != '\n';
    m_fd = fd;
    return true;
}

bool Analytics::Open(const std::filesystem::path& dataDir) {
    CloseFile();
    m_file = dataDir / FILE_NAME;
    std::string error;
    if (OpenFile(error)) return true;
    Log::Error("Analytics: {}; events fail until it can be opened", error);
    return false;
}

void Analytics::Close() {
    CloseFile();
    m_file.clear();
    m_needsNewline = false;
}

void Analytics::LogEvent(std::string_view name, const nlohmann::json& params) {
    if (!params.is_null() && !params.is_object()) {
        throw AnalyticsError("event parameters must be an object, got " + params.dump());
    }
    AnalyticsEvent event;
    event.t = m_clock.NowUnixMs();
    event.name = Sanitized(nlohmann::json(name)).get<std::string>();
    if (!params.is_null()) event.params = Sanitized(params);

    if (!m_file.empty()) {
        std::string error;
        if (m_fd < 0 && !OpenFile(error)) throw AnalyticsError(error);
        std::string line = m_needsNewline ? "\n" : "";
        line += event.ToJson().dump();
        line += '\n';
        int err = 0;
        const std::size_t written = WriteAll(m_fd, line, err);
        if (written < line.size()) {
            if (written > 0) m_needsNewline = true;
            throw AnalyticsError("cannot write " + m_file.string() + ": " + std::strerror(err));
        }
        m_needsNewline = false;
    }

    m_events.push_back(std::move(event));
    if (m_events.size() > MAX_KEPT_EVENTS) m_events.pop_front();
}

bool Analytics::Contains(std::string_view name) const {
    for (const auto& event : m_events) {
        if (event.name == name) return true;
    }
    return false;
}

}  // namespace engine
