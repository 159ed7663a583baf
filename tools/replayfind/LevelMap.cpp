/*
 * Maps one level onto a grid by building its template in a temporary world and asking the physics
 * what a character-sized box would hit at each cell centre. Load does the building: it finds the
 * spawn and finish, classes the cells, gathers those touching the finish, and calls
 * MeasureJumpReach last because that reads the filled grid. The map keeps values and no pointers
 * into the world, which ends with Load. The other methods look up cells, numbered row by row from
 * the bottom left.
 */
#include "tools/replayfind/LevelMap.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Level/LevelArea.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Objects/DeathZone.h"
#include "game/Objects/Finish.h"

namespace replayfind {

namespace {

// The playable area, where every piece of a level sits.
constexpr glm::vec2 VIEW_MIN = game::LevelArea::PLAY_MIN;
constexpr glm::vec2 VIEW_MAX = game::LevelArea::PLAY_MAX;
// The character's box, and a slightly smaller one for "fits here", so a cell beside a wall
// still counts as open where the character can stand against it.
constexpr glm::vec2 PLAYER_SIZE{0.7f, 0.8f};
// Each side is 0.05 short of the real box: a centre 0.32 from a wall still fits, as half of 0.6 is
// 0.30, where half of 0.7 would be 0.35.
constexpr glm::vec2 FIT_SIZE{0.6f, 0.7f};
// Rise of a ground jump and an air jump over the lowest open cell, in cells; and how far to the
// side the ground may be (a jump starts from a ledge beside the cell).
constexpr int JUMP_REACH_CELLS = 15;
constexpr int JUMP_REACH_SIDE_CELLS = 4;

bool Deadly(const engine::GameObject& object) {
    return object.CompareTag("Trap") || object.GetComponent<game::DeathZone>();
}

// Enemies patrol away from where they start and die to a stomp or the sword: the way on may
// lead through them, so they neither block nor kill in the map.
bool Enemy(const engine::GameObject& object) {
    return object.CompareTag("Enemy");
}

bool Overlap(const engine::Bounds2D& a, glm::vec2 center, glm::vec2 size) {
    const glm::vec2 lo = center - size * 0.5f, hi = center + size * 0.5f;
    return a.min().x < hi.x && a.max().x > lo.x && a.min().y < hi.y && a.max().y > lo.y;
}

void Walk(engine::GameObject& object, std::vector<engine::GameObject*>& out) {
    out.push_back(&object);
    engine::Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) Walk(*t->GetChild(i)->gameObject(), out);
}

}  // namespace

std::optional<LevelMap> LevelMap::Load(engine::Services& services, int level, std::string& error) {
    const std::string path = fmt::format("Prefabs/Levels/Level_{}", level);
    const std::string file = engine::Resources::FileOf(path);
    const std::size_t mark = engine::Log::Lines().size();
    engine::World world(services);
    const engine::PrefabHandle prefab = world.resources().Load(path);
    engine::GameObject* root =
        prefab ? engine::Instantiate(world, *prefab, nullptr, glm::vec3(0.0f)) : nullptr;
    // An error logged while loading rejects the level even when a root object came out. This runs
    // before the null check so that the logged reason wins over the general message below.
    for (std::size_t i = mark; i < engine::Log::Lines().size(); ++i) {
        if (engine::Log::Lines()[i].level != engine::LogLevel::Error) continue;
        error = engine::Log::Lines()[i].text;
        return std::nullopt;
    }
    if (!root) {
        error = file + ": the template could not be loaded";
        return std::nullopt;
    }
    const auto* descriptor = root->GetComponent<game::LevelManagerNew>();
    const engine::Transform* spawn = descriptor ? descriptor->PlayerSpawnTransform.Get() : nullptr;
    // A spawn implies a descriptor, which is why descriptor is used without a check further down.
    if (!spawn) {
        error = file + ": no LevelManagerNew with a PlayerSpawnTransform on the root object";
        return std::nullopt;
    }
    std::vector<engine::GameObject*> objects;
    Walk(*root, objects);
    const engine::Collider2D* finish = nullptr;
    for (engine::GameObject* object : objects) {
        if (object->GetComponent<game::Finish>()) finish = object->GetComponent<engine::Collider2D>();
        if (finish) break;
    }
    if (!finish) {
        error = file + ": no Finish with a collider in the level";
        return std::nullopt;
    }

    LevelMap map;
    map.m_rootName = root->name;
    map.m_hasEnemies =
        std::any_of(objects.begin(), objects.end(), [](const engine::GameObject* o) { return Enemy(*o); });
    map.m_spawn = glm::vec2(spawn->position());
    const engine::Bounds2D finishBounds = finish->bounds();
    map.m_finishCenter = finishBounds.center;
    map.m_width = static_cast<int>(std::round((VIEW_MAX.x - VIEW_MIN.x) / CELL));
    map.m_height = static_cast<int>(std::round((VIEW_MAX.y - VIEW_MIN.y) / CELL));
    map.m_ground.assign(static_cast<std::size_t>(map.m_width * map.m_height), Ground::Open);

    const int playerLayer = services.Get<engine::Layers>().NameToLayer("Player");
    const engine::LayerMask blocksPlayer = world.physics().settings().GetLayerCollisionMask(playerLayer);
    std::vector<engine::Collider2D*> hits;
    for (int cell = 0; cell < map.m_width * map.m_height; ++cell) {
        const glm::vec2 center = map.CenterOf(cell);
        // Asks for all layers, because something deadly counts even on a layer that does not block
        // the character; blocking is decided per hit below.
        world.physics().OverlapBoxAll(center, FIT_SIZE, 0.0f, hits, engine::LayerMask::Everything());
        Ground ground = Ground::Open;
        for (const engine::Collider2D* hit : hits) {
            const engine::GameObject& object = *hit->gameObject();
            if (Enemy(object)) continue;
            // Deadly beats solid whatever the order of the hits: this ends the loop, while a solid
            // hit lets it go on looking. Triggers count here, but not as walls.
            if (Deadly(object)) {
                ground = Ground::Deadly;
                break;
            }
            if (!hit->isTrigger() && blocksPlayer.Contains(object.layer())) ground = Ground::Solid;
        }
        map.m_ground[static_cast<std::size_t>(cell)] = ground;
        // The full box is used here, not the smaller fitting one, because this asks whether a
        // character centred in the cell touches the finish.
        if (ground == Ground::Open && Overlap(finishBounds, center, PLAYER_SIZE))
            map.m_finishCells.push_back(cell);
    }
    if (map.m_finishCells.empty()) {
        error = file + fmt::format(": the finish at ({:.2f}, {:.2f}) has no open place beside it",
                                   finishBounds.center.x, finishBounds.center.y);
        return std::nullopt;
    }
    map.MeasureJumpReach(descriptor->isFliping);
    return map;
}

// Works in two passes: the first walks up each column counting cells since the last solid one, the
// second gives a cell the lowest count among its row neighbours. With solid at row 3 across the
// window, row 4 counts 0, row 19 counts 15 and is in reach, and row 20 counts 16 and is not.
void LevelMap::MeasureJumpReach(bool gravityFlips) {
    if (gravityFlips) {
        m_withinJump.assign(m_ground.size(), 1);
        return;
    }
    // Open cells above the nearest solid cell below, per column; a fall to the bottom of the view
    // has no ground.
    constexpr int NO_GROUND = 1 << 20;
    std::vector<int> aboveGround(m_ground.size(), NO_GROUND);
    for (int x = 0; x < m_width; ++x) {
        int run = NO_GROUND;
        for (int y = 0; y < m_height; ++y) {
            const int cell = y * m_width + x;
            if (m_ground[static_cast<std::size_t>(cell)] == Ground::Solid) {
                // The next cell up adds one and so starts at 0. Solid cells themselves keep
                // NO_GROUND and lend nothing to their neighbours.
                run = -1;
                continue;
            }
            if (run != NO_GROUND) ++run;
            aboveGround[static_cast<std::size_t>(cell)] = run;
        }
    }
    m_withinJump.assign(m_ground.size(), 0);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            int lowest = NO_GROUND;
            for (int dx = -JUMP_REACH_SIDE_CELLS; dx <= JUMP_REACH_SIDE_CELLS; ++dx) {
                const int nx = x + dx;
                if (nx >= 0 && nx < m_width)
                    lowest = std::min(lowest, aboveGround[static_cast<std::size_t>(y * m_width + nx)]);
            }
            m_withinJump[static_cast<std::size_t>(y * m_width + x)] = lowest <= JUMP_REACH_CELLS;
        }
    }
}

int LevelMap::CellAt(glm::vec2 point) const {
    // Floor and not a plain cast: a point 0.1 left of the map gives -0.4, which floors to -1 and
    // is refused, while a cast would turn it into column 0.
    const int x = static_cast<int>(std::floor((point.x - VIEW_MIN.x) / CELL));
    const int y = static_cast<int>(std::floor((point.y - VIEW_MIN.y) / CELL));
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return -1;
    return y * m_width + x;
}

// Undoes the numbering of CellAt and adds half a cell; with a width of 100, cell 205 is column 5
// of row 2. The number is not range-checked.
glm::vec2 LevelMap::CenterOf(int cell) const {
    return VIEW_MIN +
           glm::vec2(static_cast<float>(cell % m_width) + 0.5f, static_cast<float>(cell / m_width) + 0.5f) *
               CELL;
}

// Scans a square of cells around the one holding the point, then keeps open ones whose centre is
// within the radius. A point outside the map gives an empty list, even if the circle would reach
// inside.
std::vector<int> LevelMap::OpenCellsNear(glm::vec2 point, float radius) const {
    std::vector<int> cells;
    // A radius of 0.5 gives 2 + 1 = 3 cells each way; the extra one covers a point lying off its
    // cell's centre.
    const int reach = static_cast<int>(std::ceil(radius / CELL)) + 1;
    const int center = CellAt(point);
    if (center < 0) return cells;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int x = center % m_width + dx, y = center / m_width + dy;
            if (x < 0 || y < 0 || x >= m_width || y >= m_height) continue;
            const int cell = y * m_width + x;
            if (m_ground[static_cast<std::size_t>(cell)] == Ground::Open &&
                glm::distance(CenterOf(cell), point) <= radius)
                cells.push_back(cell);
        }
    }
    return cells;
}

}  // namespace replayfind
