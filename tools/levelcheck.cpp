// levelcheck: checks every level template and plays every level replay through the game.
//
//   levelcheck [--assets DIR] [--game FILE] [--skip-replays] [--replay FILE]...
//
// Level checks: each Resources/Prefabs/Levels/Level_N.json parses without errors, carries a
// LevelManagerNew at its root with a spawn point that stands in open air over ground, holds a
// Finish, keeps every piece inside the play camera's wide view (x -13..34, y -9..17), and has a
// replay; the indices run 0..N-1 without holes, since the menu counts the templates. Replays:
// each Replays/Level_N.json runs in the headless game on a fresh data folder and must exit 0.
// One line per fault, naming the file; the exit code is 1 when anything failed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderable.h"
#include "engine/render/Tilemap.h"
#include "engine/core/AssetPaths.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Objects/Finish.h"
#include "tools/support/GameProcess.h"

namespace fs = std::filesystem;

namespace {

// The playable area of the fixed wide camera, with a little slack for float noise.
constexpr float MIN_X = -13.0f, MAX_X = 34.0f, MIN_Y = -9.0f, MAX_Y = 17.0f;
constexpr float SLACK = 1e-3f;
// The player's collider, to test that the spawn point is open air.
constexpr float PLAYER_HALF_W = 0.35f, PLAYER_HALF_H = 0.4f;
constexpr std::chrono::milliseconds REPLAY_TIMEOUT{120000};
const char* const LEVEL_FOLDER = "Prefabs/Levels";

int g_faults = 0;

void Fault(const std::string& file, const std::string& what) {
    ++g_faults;
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
}

std::string Vec(glm::vec2 v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

bool Inside(glm::vec2 lo, glm::vec2 hi) {
    return lo.x >= MIN_X - SLACK && hi.x <= MAX_X + SLACK && lo.y >= MIN_Y - SLACK && hi.y <= MAX_Y + SLACK;
}

// Files named <prefix>N.json in `folder`, by N.
std::map<int, fs::path> Numbered(const fs::path& folder, const std::string& prefix) {
    std::map<int, fs::path> found;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return found;
    const std::regex pattern(prefix + "([0-9]+)\\.json");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::smatch m;
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && std::regex_match(name, m, pattern))
            found[std::stoi(m[1])] = entry.path();
    }
    return found;
}

void Walk(engine::GameObject& object, const std::function<void(engine::GameObject&)>& fn) {
    fn(object);
    engine::Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) Walk(*t->GetChild(i)->gameObject(), fn);
}

std::string PathOf(const engine::GameObject& object) {
    std::string path;
    for (const engine::Transform* t = object.transform(); t; t = t->parent())
        path = "/" + t->gameObject()->name + path;
    return path;
}

bool SolidAt(const std::vector<engine::Tilemap*>& maps, glm::vec2 point) {
    for (const engine::Tilemap* map : maps) {
        if (map->HasTile(map->WorldToCell(glm::vec3(point, 0.0f)))) return true;
    }
    return false;
}

void CheckSpawn(const std::string& file, const game::LevelManagerNew& descriptor,
                const std::vector<engine::Tilemap*>& maps) {
    const engine::Transform* spawn = descriptor.PlayerSpawnTransform.Get();
    if (!spawn) {
        Fault(file, "LevelManagerNew has no PlayerSpawnTransform");
        return;
    }
    const glm::vec2 at(spawn->position());
    if (!Inside(at, at)) {
        Fault(file, "the spawn point " + Vec(at) + " lies outside x -13..34, y -9..17");
        return;
    }
    const glm::vec2 h(PLAYER_HALF_W, PLAYER_HALF_H);
    for (glm::vec2 corner :
         {at - h, at + h, glm::vec2(at.x - h.x, at.y + h.y), glm::vec2(at.x + h.x, at.y - h.y)}) {
        if (SolidAt(maps, corner)) {
            Fault(file, "the player would spawn inside the ground at " + Vec(at));
            return;
        }
    }
    for (float y = at.y - h.y; y >= MIN_Y - 1.0f; y -= 0.5f) {
        if (SolidAt(maps, {at.x, y})) return;
    }
    Fault(file, "there is no ground under the spawn point " + Vec(at));
}

void CheckBounds(const std::string& file, engine::GameObject& root) {
    Walk(root, [&](engine::GameObject& object) {
        const glm::vec2 p(object.transform()->position());
        if (!Inside(p, p)) {
            Fault(file, PathOf(object) + " at " + Vec(p) + " lies outside x -13..34, y -9..17");
            return;
        }
        for (const auto& component : object.components()) {
            glm::vec2 lo, hi;
            if (const auto* collider = dynamic_cast<const engine::Collider2D*>(component.get())) {
                if (collider->shapeCount() == 0) continue;
                const engine::Bounds2D b = collider->bounds();
                lo = b.min();
                hi = b.max();
            } else if (const auto* drawn = dynamic_cast<const engine::Renderable*>(component.get())) {
                if (!drawn->WorldBounds(lo, hi)) continue;
            } else {
                continue;
            }
            if (!Inside(lo, hi)) {
                Fault(file, PathOf(object) + " reaches " + Vec(lo) + " .. " + Vec(hi) +
                                ", outside x -13..34, y -9..17");
                return;
            }
        }
    });
}

void CheckLevel(int index, const fs::path& file, const std::string& shown) {
    const std::size_t mark = engine::Log::Lines().size();
    engine::World world;
    const engine::PrefabHandle prefab =
        engine::Resources::Load(fmt::format("{}/Level_{}", LEVEL_FOLDER, index));
    engine::GameObject* root = prefab ? engine::Instantiate(*prefab, nullptr, glm::vec3(0.0f)) : nullptr;
    const auto& lines = engine::Log::Lines();
    int loadErrors = 0;
    for (std::size_t i = mark; i < lines.size(); ++i) {
        if (lines[i].level != engine::LogLevel::Error) continue;
        ++loadErrors;
        // Loader lines already begin with the file they are about.
        const std::string& text = lines[i].text;
        if (text.find(file.filename().string()) != std::string::npos ||
            text.find(".json") != std::string::npos) {
            ++g_faults;
            std::fprintf(stderr, "%s\n", text.c_str());
        } else {
            Fault(shown, text);
        }
    }
    if (!root) {
        if (loadErrors == 0) Fault(shown, "the template could not be loaded");
        return;
    }
    const auto* descriptor = root->GetComponent<game::LevelManagerNew>();
    if (!descriptor) Fault(shown, "no LevelManagerNew on the root object " + root->name);
    std::vector<engine::Tilemap*> maps;
    int finishes = 0;
    Walk(*root, [&](engine::GameObject& object) {
        if (auto* map = object.GetComponent<engine::Tilemap>()) maps.push_back(map);
        if (object.GetComponent<game::Finish>()) ++finishes;
    });
    if (descriptor) CheckSpawn(shown, *descriptor, maps);
    if (finishes == 0) Fault(shown, "no Finish in the level");
    CheckBounds(shown, *root);
}

// Runs one replay in the headless game on a fresh data folder; true when it exits 0.
bool RunReplay(const fs::path& game, const fs::path& assets, const fs::path& script,
               const std::string& shown) {
    const tools::ScratchDir data("levelcheck");
    if (!data.ok()) {
        Fault(shown, data.error());
        return false;
    }
    const fs::path log = data.path() / "output.txt";
    const tools::ProcessOutcome outcome =
        tools::RunProcess(tools::ScriptedGameRun(game, assets, data.path(), fs::absolute(script)),
                          data.path(), log, REPLAY_TIMEOUT);
    if (outcome.ok()) return true;
    std::string why = tools::Describe(outcome, REPLAY_TIMEOUT);
    if (outcome.kind == tools::ProcessOutcome::Kind::NotStarted) why += " (" + game.string() + ")";
    Fault(shown, "the replay failed: " + why);
    std::fprintf(stderr, "%s", tools::Tail(log, 12).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli("Checks the level templates and plays the level replays through the game.");
    std::string assetsDir, gamePath;
    std::vector<std::string> onlyReplays;
    bool skipReplays = false;
    cli.add_option("--assets", assetsDir, "the assets folder (default: found as the game finds it)");
    cli.add_option("--game", gamePath, "the game executable (default: trickstep beside levelcheck)");
    cli.add_option("--replay", onlyReplays,
                   "play only this replay file (repeatable); skips the level checks");
    cli.add_flag("--skip-replays", skipReplays, "only check the level templates");
    CLI11_PARSE(cli, argc, argv);

    engine::Log::SetQuiet(true);
    if (!assetsDir.empty()) engine::AssetPaths::SetRoot(assetsDir);
    const fs::path assets = fs::absolute(engine::AssetPaths::Root());
    const fs::path game = gamePath.empty() ? tools::Sibling("trickstep") : fs::path(gamePath);

    int replaysRun = 0, levelsChecked = 0;
    if (onlyReplays.empty()) {
        const auto levels = Numbered(assets / "Resources" / LEVEL_FOLDER, "Level_");
        const auto replays = Numbered(assets / "Replays", "Level_");
        if (levels.empty())
            Fault((assets / "Resources" / LEVEL_FOLDER).string(), "no level templates Level_N.json");
        int expected = 0;
        for (const auto& [index, file] : levels) {
            const std::string shown = fs::relative(file, assets).string();
            for (; expected < index; ++expected)
                Fault(fmt::format("Resources/{}/Level_{}.json", LEVEL_FOLDER, expected),
                      "missing: the level indices must run 0..N-1, since the menu counts the templates");
            expected = index + 1;
            CheckLevel(index, file, shown);
            ++levelsChecked;
            if (!replays.count(index)) Fault(shown, fmt::format("no replay Replays/Level_{}.json", index));
        }
        for (const auto& [index, file] : replays) {
            if (!levels.count(index))
                Fault(fs::relative(file, assets).string(),
                      fmt::format("no level template Level_{}.json", index));
        }
        if (!skipReplays) {
            for (const auto& [index, file] : replays) {
                RunReplay(game, assets, file, fs::relative(file, assets).string());
                ++replaysRun;
            }
        }
    } else {
        for (const auto& file : onlyReplays) {
            if (!fs::is_regular_file(file)) {
                Fault(file, "no such replay file");
                continue;
            }
            RunReplay(game, assets, file, file);
            ++replaysRun;
        }
    }
    std::printf("levelcheck: %d level(s) checked, %d replay(s) run, %d fault(s)\n", levelsChecked, replaysRun,
                g_faults);
    return g_faults == 0 ? 0 : 1;
}
