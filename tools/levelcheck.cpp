// levelcheck: checks every level template and plays every level replay through the game.
//
//   levelcheck [--assets DIR] [--game FILE] [--skip-replays] [--replay FILE]...
//
// Level checks: each Resources/Prefabs/Levels/Level_N.json parses without errors, carries a
// LevelManagerNew at its root with a spawn point that stands in open air over ground, holds a
// Finish, keeps every piece inside the playable area (x -13..34, y -9..15: below the HUD band;
// tile maps may frame it up to the edges of the wide view), is closed (the space the character
// reaches from the spawn and from every portal, flood-filled at its size, neither leaves the view
// nor the playable area without crossing a death zone), and has a replay; the indices run 0..N-1 without
// holes, since the menu counts the templates. Replays: each Replays/Level_N.json runs in the headless game on
// a fresh data folder and must exit 0. One line per fault, naming the file; the exit code is 1 when anything
// failed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderable.h"
#include "engine/render/Tilemap.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Level/LevelArea.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Objects/Finish.h"
#include "game/Trap/Portal.h"
#include "tools/support/GameProcess.h"
#include "tools/support/LevelClosure.h"

namespace fs = std::filesystem;

namespace {

using game::LevelArea;

// Slack for float noise at the edges of the areas.
constexpr float SLACK = 1e-3f;
constexpr std::chrono::milliseconds REPLAY_TIMEOUT{120000};
const char* const LEVEL_FOLDER = "Prefabs/Levels";
const char* const PLAYER_TEMPLATE = "Prefabs/Player";
const std::string PLAY_AREA = "x -13..34, y -9..15";

int g_faults = 0;

void Fault(const std::string& file, const std::string& what) {
    ++g_faults;
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
}

std::string Vec(glm::vec2 v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

bool Inside(glm::vec2 lo, glm::vec2 hi, glm::vec2 areaMin = LevelArea::PLAY_MIN,
            glm::vec2 areaMax = LevelArea::PLAY_MAX) {
    return lo.x >= areaMin.x - SLACK && hi.x <= areaMax.x + SLACK && lo.y >= areaMin.y - SLACK &&
           hi.y <= areaMax.y + SLACK;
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

// The player template's collider and layer: the spawn test and the closure fill move it about.
std::optional<tools::PlayerShape> LoadPlayerShape(engine::Services& services) {
    engine::World world(services);
    const engine::PrefabHandle prefab = world.resources().Load(PLAYER_TEMPLATE);
    const std::unique_ptr<engine::GameObject> player = prefab ? prefab->Build(world) : nullptr;
    const auto* box = player ? player->GetComponent<engine::BoxCollider2D>() : nullptr;
    if (!box) return std::nullopt;
    const glm::vec2 scale(player->transform()->localScale());
    return tools::PlayerShape{box->size() * glm::abs(scale), box->offset() * scale, player->layer()};
}

// The spawn point when it stands in open air over ground inside the playable area.
std::optional<glm::vec2> CheckSpawn(const std::string& file, const game::LevelManagerNew& descriptor,
                                    const std::vector<engine::Tilemap*>& maps,
                                    const tools::PlayerShape& player) {
    const engine::Transform* spawn = descriptor.PlayerSpawnTransform.Get();
    if (!spawn) {
        Fault(file, "LevelManagerNew has no PlayerSpawnTransform");
        return std::nullopt;
    }
    const glm::vec2 at(spawn->position());
    if (!Inside(at, at)) {
        Fault(file, "the spawn point " + Vec(at) + " lies outside " + PLAY_AREA);
        return std::nullopt;
    }
    const glm::vec2 c = at + player.offset, h = player.size * 0.5f;
    for (glm::vec2 corner :
         {c - h, c + h, glm::vec2(c.x - h.x, c.y + h.y), glm::vec2(c.x + h.x, c.y - h.y)}) {
        if (SolidAt(maps, corner)) {
            Fault(file, "the player would spawn inside the ground at " + Vec(at));
            return std::nullopt;
        }
    }
    for (float y = c.y - h.y; y >= LevelArea::VIEW_MIN.y; y -= 0.5f) {
        if (SolidAt(maps, {c.x, y})) return at;
    }
    Fault(file, "there is no ground under the spawn point " + Vec(at));
    return std::nullopt;
}

// `from` names where the fill starts: the spawn, or a portal a teleport puts the character in.
void CheckClosure(engine::World& world, const std::string& file, glm::vec2 start, const std::string& from,
                  const tools::PlayerShape& player) {
    const tools::LevelClosure closure = tools::FillFromSpawn(world.physics(), start, player);
    if (closure.spawnBlocked) {
        Fault(file, from + " " + Vec(start) + " overlaps a wall or a hazard");
    } else if (closure.leak) {
        Fault(file, "the level is open: from " + from + " the character gets out of the view at " +
                        Vec(*closure.leak));
    } else if (closure.outsidePlay) {
        Fault(file, "the character can reach " + Vec(*closure.outsidePlay) + " from " + from + ", outside " +
                        PLAY_AREA + " (the HUD covers the band above y 15)");
    }
}

// Pieces keep to the playable area; tile maps may frame it up to the edges of the view.
void CheckBounds(const std::string& file, engine::GameObject& root) {
    Walk(root, [&](engine::GameObject& object) {
        const bool frame = object.GetComponent<engine::Tilemap>() != nullptr;
        const glm::vec2 areaMin = frame ? LevelArea::VIEW_MIN : LevelArea::PLAY_MIN;
        const glm::vec2 areaMax = frame ? LevelArea::VIEW_MAX : LevelArea::PLAY_MAX;
        const std::string area = frame ? "the view" : PLAY_AREA;
        const glm::vec2 p(object.transform()->position());
        if (!Inside(p, p, areaMin, areaMax)) {
            Fault(file, PathOf(object) + " at " + Vec(p) + " lies outside " + area);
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
            if (!Inside(lo, hi, areaMin, areaMax)) {
                Fault(file, PathOf(object) + " reaches " + Vec(lo) + " .. " + Vec(hi) + ", outside " + area);
                return;
            }
        }
    });
}

void CheckLevel(engine::Services& services, int index, const fs::path& file, const std::string& shown,
                const tools::PlayerShape& player) {
    const std::size_t mark = engine::Log::Lines().size();
    engine::World world(services);
    const engine::PrefabHandle prefab =
        world.resources().Load(fmt::format("{}/Level_{}", LEVEL_FOLDER, index));
    engine::GameObject* root =
        prefab ? engine::Instantiate(world, *prefab, nullptr, glm::vec3(0.0f)) : nullptr;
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
    std::vector<const engine::GameObject*> portals;
    int finishes = 0;
    Walk(*root, [&](engine::GameObject& object) {
        if (auto* map = object.GetComponent<engine::Tilemap>()) maps.push_back(map);
        if (object.GetComponent<game::Finish>()) ++finishes;
        if (object.GetComponent<game::Portal>()) portals.push_back(&object);
    });
    const std::optional<glm::vec2> spawn =
        descriptor ? CheckSpawn(shown, *descriptor, maps, player) : std::nullopt;
    if (finishes == 0) Fault(shown, "no Finish in the level");
    CheckBounds(shown, *root);
    if (spawn) CheckClosure(world, shown, *spawn, "the spawn", player);
    // A teleport puts the character where its portals stand: the space around each must be
    // closed as well, whether or not the fill from the spawn reaches it.
    for (const engine::GameObject* portal : portals) {
        CheckClosure(world, shown, glm::vec2(portal->transform()->position()),
                     "the portal " + PathOf(*portal), player);
    }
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
    engine::Services services(assetsDir.empty() ? engine::AssetPaths::Find() : fs::path(assetsDir));
    const fs::path assets = fs::absolute(services.assets().root());
    const fs::path game = gamePath.empty() ? tools::Sibling("trickstep") : fs::path(gamePath);

    int replaysRun = 0, levelsChecked = 0;
    if (onlyReplays.empty()) {
        const auto levels = Numbered(assets / "Resources" / LEVEL_FOLDER, "Level_");
        const auto replays = Numbered(assets / "Replays", "Level_");
        if (levels.empty())
            Fault((assets / "Resources" / LEVEL_FOLDER).string(), "no level templates Level_N.json");
        const std::optional<tools::PlayerShape> player = LoadPlayerShape(services);
        if (!player)
            Fault(fmt::format("Resources/{}.json", PLAYER_TEMPLATE),
                  "no player template with a BoxCollider2D to check the levels with");
        int expected = 0;
        for (const auto& [index, file] : levels) {
            const std::string shown = fs::relative(file, assets).string();
            for (; expected < index; ++expected)
                Fault(fmt::format("Resources/{}/Level_{}.json", LEVEL_FOLDER, expected),
                      "missing: the level indices must run 0..N-1, since the menu counts the templates");
            expected = index + 1;
            if (player) {
                CheckLevel(services, index, file, shown, *player);
                ++levelsChecked;
            }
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
