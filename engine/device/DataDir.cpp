#include "engine/device/DataDir.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool IsDirectory(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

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

void SetError(std::string* error, std::string_view step, const std::string& path, int err) {
    if (error) *error = std::string(step) + " " + path + ": " + std::strerror(err);
}

}  // namespace

std::optional<std::filesystem::path> DataDir::Resolve(std::string_view explicitDir) {
    std::filesystem::path dir;
    if (!explicitDir.empty()) {
        dir = std::filesystem::path(explicitDir);
    } else if (const char* env = std::getenv("TRICKSTEP_DATA_DIR"); env && *env) {
        dir = std::filesystem::path(env);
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
    absolute = absolute.lexically_normal();
    if (!Create(absolute)) return std::nullopt;
    return absolute;
}

bool DataDir::Create(const std::filesystem::path& dir) {
    std::filesystem::path prefix;
    for (const auto& part : dir) {
        prefix /= part;
        if (part.empty() || part == prefix.root_path()) continue;
        const std::string path = prefix.string();
        if (IsDirectory(path.c_str()) || ::mkdir(path.c_str(), 0700) == 0) continue;
        const int mkdirErr = errno;
        if (mkdirErr == EEXIST && IsDirectory(path.c_str())) continue;
        const int err = mkdirErr == EEXIST ? ENOTDIR : mkdirErr;
        Log::Error("Data folder: cannot create {}: {}", path, std::strerror(err));
        return false;
    }
    return true;
}

bool DataDir::WriteAtomically(const std::filesystem::path& file, std::string_view contents,
                              std::string* error) {
    const std::string target = file.string();
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(error, "cannot create", temp, errno);
        return false;
    }
    bool ok = WriteAll(fd, contents);
    if (!ok) SetError(error, "cannot write", temp, errno);
    if (ok && ::fsync(fd) != 0) {
        SetError(error, "cannot sync", temp, errno);
        ok = false;
    }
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
    const int syncErr = errno;
    ::close(dirFd);
    if (!synced) {
        SetError(error, "cannot sync folder", folder, syncErr);
        return false;
    }
    return true;
}

}  // namespace engine
