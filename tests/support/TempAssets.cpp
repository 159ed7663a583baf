/*
 * Fills a temporary assets folder with one JSON file for each scene name and a list that points to
 * them.
 */
#include "tests/support/TempAssets.h"

#include <nlohmann/json.hpp>

namespace testing_support {

TempAssets::TempAssets(const std::vector<std::string>& scenes) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& scene : scenes) {
        const std::string file = "Scenes/" + scene + ".json";
        // The listed path is relative to the assets folder: scene Menu gives Scenes/Menu.json, the
        // same path the file is written to.
        list.push_back({{"name", scene}, {"file", file}});
        Write(file, nlohmann::json{{"name", scene}, {"children", {{{"name", "In " + scene}}}}}.dump());
    }
    Write("Settings/Scenes.json", nlohmann::json{{"scenes", list}}.dump());
}

void TempAssets::Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = m_dir.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, text);
}

}  // namespace testing_support
