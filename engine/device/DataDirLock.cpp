/*
 * Claims a data folder for one running game through a non-blocking exclusive flock. The
 * constructor does all the work: it opens the file, moves an unusable one aside and tries once
 * more, then locks. The open descriptor is the claim, so it stays open until the destructor closes
 * it.
 */
#include "engine/device/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"

namespace engine {
namespace {

// The lock file, opened without following a link; -1 with errno set.
int OpenLockFile(const std::string& path) {
    // O_CLOEXEC matters for the lock too: a program started by the game would otherwise inherit
    // the descriptor and keep the flock after the game has gone.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close(), which may change errno; the constructor takes EINVAL as a sign to
        // move the file aside.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

DataDirLock::DataDirLock(const std::filesystem::path& dataDir, const Clock& clock) {
    const std::filesystem::path file = dataDir / FILE_NAME;
    const std::string path = file.string();
    m_fd = OpenLockFile(path);
    if (m_fd < 0 && (errno == ELOOP || errno == EINVAL || errno == EISDIR)) {
        // A link or a special file in its place goes aside like any file the game cannot use.
        const std::string aside = DataDir::MoveAside(file, clock.NowUnixSeconds());
        if (!aside.empty()) {
            Log::Error("Data folder: {} is not a plain file; moved it to {}", path, aside);
            m_fd = OpenLockFile(path);
        }
    }
    if (m_fd < 0) {
        m_problem = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Held;
        return;
    }
    // Saved before close() can overwrite it.
    const int err = errno;
    ::close(m_fd);
    m_fd = -1;
    if (err == EWOULDBLOCK) {
        m_state = State::Taken;
    } else {
        m_problem = "cannot lock " + path + ": " + std::strerror(err);
    }
}

DataDirLock::~DataDirLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace engine
