#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct GameRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs a program of the build folder (build/levelcheck) with the arguments and waits for it.
GameRun RunBuilt(const std::string& program, const std::vector<std::string>& arguments);
// Runs build/trickstep with the arguments (asset folder from the source tree) and waits for it.
GameRun RunTrickstep(const std::vector<std::string>& arguments);

// A fresh folder under the system temp dir, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path& file, const std::string& text);
std::string ReadFile(const std::filesystem::path& file);

}  // namespace testing_support
