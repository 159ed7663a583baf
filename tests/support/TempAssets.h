#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunGame.h"

namespace testing_support {

// A temporary assets folder the game reads instead of assets/ while it lives: a build list of
// the named scenes, each an empty scene holding one object "In <scene>", and whatever a test
// writes into it. Cached templates are dropped on the way in and out.
class TempAssets {
public:
    explicit TempAssets(const std::vector<std::string>& scenes);
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // A file under the folder (relative path, folders made as needed).
    void Write(const std::string& relative, const std::string& text) const;
    const std::filesystem::path& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

}  // namespace testing_support
