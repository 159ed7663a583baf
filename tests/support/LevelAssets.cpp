#include "tests/support/LevelAssets.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Links every entry of `real` into `copy`, except `skip`, which becomes a folder of its own.
void LinkAllBut(const fs::path& real, const fs::path& copy, const std::string& skip) {
    fs::create_directories(copy / skip);
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() != skip) fs::create_symlink(entry.path(), copy / entry.path().filename());
    }
}

}  // namespace

LevelAssets::LevelAssets(const std::vector<std::string>& levels) {
    const fs::path real = fs::path(TRICKSTEP_SOURCE_DIR) / "assets";
    LinkAllBut(real, m_dir.path(), "Resources");
    LinkAllBut(real / "Resources", m_dir / "Resources", "Prefabs");
    LinkAllBut(real / "Resources" / "Prefabs", m_dir / "Resources" / "Prefabs", "Levels");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        WriteFile(m_dir / ("Resources/Prefabs/Levels/Level_" + std::to_string(i) + ".json"), levels[i]);
    }
}

}  // namespace testing_support
