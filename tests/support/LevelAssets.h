#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunGame.h"

namespace testing_support {

// A temporary copy of the game's assets (links to the real folders) whose level folder holds
// only the given templates, as Level_0.json, Level_1.json, ... in order.
class LevelAssets {
public:
    explicit LevelAssets(const std::vector<std::string>& levels);
    const std::filesystem::path& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

}  // namespace testing_support
