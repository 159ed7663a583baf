/*
 * Finds and creates the folder for a run's data, and writes, reads and sets aside the files in it.
 * Resolve picks one folder from several sources and has Create make the missing levels.
 * WriteAtomically puts new contents in a temporary file and renames it over the target, so a
 * reader finds either the old or the new contents whole. ReadFile reports trouble in its result,
 * and MoveAside renames a file to a free name beside it. The functions share no state; they use
 * POSIX calls, and errno has to be picked up before another call changes it.
 */
#include "engine/device/DataDir.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

// stat follows links, so a link to a folder counts as a folder. A failed stat, whatever the cause,
// answers false.
bool IsDirectory(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take only part of the data, so it is repeated from where it stopped, also after a
// signal. On false, errno still holds the cause for the caller to report.
bool WriteAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// An XDG_DATA_HOME that is set but empty or relative counts as unset, as the XDG rules say: SDL
// would put the saves at the root of the file system or under the working folder. Then the
// folder is where SDL puts it without the variable, under $HOME/.local/share.
std::optional<std::filesystem::path> HomeDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // nullopt leaves the choice to SDL in Resolve: the variable is either not set or already
    // usable. An empty path is not absolute, so an empty value goes on to HOME.
    if (!xdg || std::filesystem::path(xdg).is_absolute()) return std::nullopt;
    const char* home = std::getenv("HOME");
    if (!home || !std::filesystem::path(home).is_absolute()) return std::nullopt;
    // The last two parts repeat the names Resolve passes to SDL_GetPrefPath; change them together,
    // or the saves will be looked for in two places.
    return std::filesystem::path(home) / ".local/share/trickstep/trickstep";
}

// The error number comes in by value, so building the strings here cannot disturb it. A null error
// means the caller wants no message.
void SetError(std::string* error, std::string_view step, const std::string& path, int err) {
    if (error) *error = std::string(step) + " " + path + ": " + std::strerror(err);
}

}  // namespace

// The first source that is given wins: the argument, TRICKSTEP_DATA_DIR if not empty, the HOME
// fallback, then SDL. A path returned is absolute and its folder exists; a failure is logged and
// answers nullopt, with no attempt at the next source.
std::optional<std::filesystem::path> DataDir::Resolve(std::string_view explicitDir) {
    std::filesystem::path dir;
    if (!explicitDir.empty()) {
        dir = std::filesystem::path(explicitDir);
    } else if (const char* env = std::getenv("TRICKSTEP_DATA_DIR"); env && *env) {
        dir = std::filesystem::path(env);
    } else if (auto home = HomeDataDir()) {
        dir = *home;
    } else {
        char* pref = SDL_GetPrefPath("trickstep", "trickstep");
        if (!pref) {
            Log::Error("Data folder: no per-user folder available ({})", SDL_GetError());
            return std::nullopt;
        }
        dir = std::filesystem::path(pref);
        SDL_free(pref);
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    if (ec) {
        Log::Error("Data folder: cannot resolve {}: {}", dir.string(), ec.message());
        return std::nullopt;
    }
    // Removes "." and ".." by text alone, without looking at the disk, so Create does not walk
    // through them: /a/x/../b becomes /a/b.
    absolute = absolute.lexically_normal();
    if (!Create(absolute)) return std::nullopt;
    return absolute;
}

// mkdir makes one level at a time, so the path is built up part by part: /a/b/c tries /a, /a/b,
// then /a/b/c. New folders are open to the owner only; existing ones keep their mode. Levels made
// before a failure stay.
bool DataDir::Create(const std::filesystem::path& dir) {
    std::filesystem::path prefix;
    for (const auto& part : dir) {
        prefix /= part;
        // A path that ends in a slash yields an empty last part, and the root needs no creating.
        if (part.empty() || part == prefix.root_path()) continue;
        const std::string path = prefix.string();
        if (IsDirectory(path.c_str()) || ::mkdir(path.c_str(), 0700) == 0) continue;
        const int mkdirErr = errno;
        // Another process may have made the folder between the check and mkdir, which is as good
        // as making it here.
        if (mkdirErr == EEXIST && IsDirectory(path.c_str())) continue;
        // What exists is not a folder, so "not a directory" explains the failure better than "file
        // exists".
        const int err = mkdirErr == EEXIST ? ENOTDIR : mkdirErr;
        Log::Error("Data folder: cannot create {}: {}", path, std::strerror(err));
        return false;
    }
    return true;
}

// The temporary file lies beside the target because rename cannot cross file systems. Up to the
// rename a failure leaves the target as it was; a false from the folder steps after it means the
// new contents are in place but may not survive a power cut.
bool DataDir::WriteAtomically(const std::filesystem::path& file, std::string_view contents,
                              std::string* error) {
    const std::string target = file.string();
    const std::string temp = target + ".tmp";
    // What a killed save left there goes first; a link planted there goes without its target
    // being touched, and a file made between the two is refused rather than written through.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        SetError(error, "cannot remove the old", temp, errno);
        return false;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(error, "cannot create", temp, errno);
        return false;
    }
    bool ok = WriteAll(fd, contents);
    if (!ok) SetError(error, "cannot write", temp, errno);
    // The data must reach the disk before the rename does, or a crash could leave the target's
    // name on an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        SetError(error, "cannot sync", temp, errno);
        ok = false;
    }
    // The descriptor is closed even after an earlier failure, but then the first error is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        SetError(error, "cannot close", temp, errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        SetError(error, "cannot rename over", target, errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }

    // The rename is only durable once the folder entry is on disk too.
    const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
    const std::string folder = parent.string();
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        SetError(error, "cannot open folder", folder, errno);
        return false;
    }
    // Some file systems cannot sync a folder (EINVAL); the data itself is already safe there.
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
    // Saved now because close may overwrite errno.
    const int syncErr = errno;
    ::close(dirFd);
    if (!synced) {
        SetError(error, "cannot sync folder", folder, syncErr);
        return false;
    }
    return true;
}

DataDir::FileRead DataDir::ReadFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileRead read;
    const std::string path = file.string();
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is not an error: the result goes back as constructed, with no problem
        // text.
        if (errno == ENOENT) return read;
        read.status = FileRead::Status::Unreadable;
        read.problem =
            errno == ELOOP ? "is a link" : std::string("cannot be opened: ") + std::strerror(errno);
        return read;
    }
    // Counts as unreadable until the whole read has succeeded; the branches below only need to
    // fill in the problem.
    read.status = FileRead::Status::Unreadable;
    struct stat st {};
    // Asking the open descriptor, not the path, makes the checks apply to the very file that is
    // read, even if the name is given to another one meanwhile.
    if (::fstat(fd, &st) != 0) {
        read.problem = std::string("cannot be read: ") + std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        read.problem = "is a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        read.problem = "is not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        read.problem = "is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // The size has passed the limit before memory is taken for it. Bytes added to the file
        // after this point are not read.
        read.text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (read.problem.empty() && done < read.text.size()) {
            const ssize_t n = ::read(fd, read.text.data() + done, read.text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) read.problem = std::string("cannot be read: ") + std::strerror(errno);
            // Zero means the file ended early, which leaves problem empty and still counts as
            // read.
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // A file cut short while it was read holds what was there.
        read.text.resize(done);
        if (read.problem.empty()) read.status = FileRead::Status::Read;
    }
    ::close(fd);
    return read;
}

// Renames within the same folder and returns the new bare file name, or an empty string if the
// rename fails. For "save" at 1700000000 the name is "save.corrupt-1700000000", then the same with
// "-2", "-3" and so on while names are taken.
std::string DataDir::MoveAside(const std::filesystem::path& file, std::int64_t unixSeconds) {
    const std::string original = file.string();
    const std::string base = original + ".corrupt-" + std::to_string(unixSeconds);
    const auto taken = [](const std::string& path) {
        struct stat st {};
        // lstat looks at the entry itself, so a link whose target is gone still counts as taken;
        // rename would replace it.
        return ::lstat(path.c_str(), &st) == 0;
    };
    std::string aside = base;
    for (int n = 2; taken(aside) && n < 10000; ++n) aside = base + "-" + std::to_string(n);
    if (std::rename(original.c_str(), aside.c_str()) != 0) return {};
    return std::filesystem::path(aside).filename().string();
}

}  // namespace engine
