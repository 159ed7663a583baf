#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Clock;

// One running game per data folder. The first holds DATA_DIR/instance.lock (an advisory lock that
// goes with its process, even a killed one); a second one finds it taken and keeps its saves in
// memory, since two games writing one prefs.json would undo each other's saves.
class DataDirLock {
public:
    enum class State {
        Held,       // this game owns the folder
        Taken,      // another running game does
        Unlockable  // the lock file cannot be made (a read-only folder); `problem` says why
    };

    // `clock` stamps the name of whatever is moved aside from under the lock file's name.
    DataDirLock(const std::filesystem::path& dataDir, const Clock& clock);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    static constexpr const char* FILE_NAME = "instance.lock";

    State state() const { return m_state; }
    const std::string& problem() const { return m_problem; }

private:
    int m_fd = -1;
    State m_state = State::Unlockable;
    std::string m_problem;
};

}  // namespace engine
