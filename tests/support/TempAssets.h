#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Services.h"
#include "tests/support/RunGame.h"

namespace testing_support {

// A temporary assets folder with services of its own: a build list of the named scenes, each an
// empty scene holding one object "In <scene>", and whatever a test writes into it. A world made
// on services() reads its assets from here; nothing else does.
class TempAssets {
public:
    explicit TempAssets(const std::vector<std::string>& scenes);
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // A file under the folder (relative path, folders made as needed). Write before the services
    // read it: each asset is read once.
    void Write(const std::string& relative, const std::string& text) const;
    const std::filesystem::path& path() const { return m_dir.path(); }
    engine::Services& services() { return m_services; }

private:
    TempDir m_dir;
    engine::Services m_services{m_dir.path()};
};

}  // namespace testing_support
