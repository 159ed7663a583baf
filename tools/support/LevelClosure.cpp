/*
 * Checks whether a level is closed by flood-filling the positions the player's collider can take,
 * starting at the spawn. FillFromSpawn prepares the physics settings and hands over to Fill, which
 * lays a grid over the view, walks it breadth first and asks the physics world at each new cell
 * whether something blocks. The fill stops at the first step off the grid, while leaving the
 * playable area is only noted on the way. The world must stay unchanged during a run, because
 * verdicts on its colliders are remembered.
 */
#include "tools/support/LevelClosure.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Level/LevelArea.h"
#include "game/Objects/DeathZone.h"
#include "game/Utilities/Constants.h"

namespace tools {

namespace {

using game::LevelArea;

// The fill moves the character in steps of STEP with a collider SLACK smaller than its own (for
// walls and edges alike), so a passage the character just fits through leaves a band of free
// positions wider than a step: the fill never misses a way out, at the price of seeing a few too
// narrow to use.
constexpr float STEP = 0.1f;
// Must stay larger than STEP. A 0.7 wide player in a 0.7 wide gap is probed at 0.55, which leaves
// a free band of 0.15, and a grid line every 0.1 has to fall inside it.
constexpr float SLACK = 0.15f;

// A collider without a body counts as static. Among triggers only an enabled death zone blocks,
// and the trap tag is tested before the effector, so a one-way platform tagged as a trap still
// blocks.
bool Blocks(const engine::Collider2D& collider) {
    const engine::Rigidbody2D* body = collider.attachedRigidbody();
    if (body && body->bodyType != engine::RigidbodyType2D::Static) return false;
    const engine::GameObject* object = collider.gameObject();
    if (collider.isTrigger()) {
        const auto* zone = object->GetComponent<game::DeathZone>();
        return zone && zone->enabled();
    }
    if (object->CompareTag(game::Constants::TAG_TRAP)) return true;
    const auto* effector = object->GetComponent<engine::PlatformEffector2D>();
    return !(effector && effector->enabled() && effector->useOneWay);
}

// Edges are inclusive: a box that just touches the limit is still within.
bool Within(glm::vec2 center, glm::vec2 half, glm::vec2 lo, glm::vec2 hi) {
    return center.x - half.x >= lo.x && center.x + half.x <= hi.x && center.y - half.y >= lo.y &&
           center.y + half.y <= hi.y;
}

class Fill {
public:
    // The default 0.7 x 0.8 player gives a 0.55 x 0.65 probe. The lower bound of STEP keeps a very
    // small player from getting an empty or negative box.
    Fill(engine::Physics2D& physics, glm::vec2 spawn, const PlayerShape& player)
        : m_physics(physics),
          m_spawn(spawn),
          m_player(player),
          m_probe(glm::max(player.size - SLACK, glm::vec2(STEP))),
          m_half(m_probe * 0.5f),
          m_mask(physics.settings().GetLayerCollisionMask(player.layer)) {
        // Grid cell (i, j) is the position spawn + STEP * (i, j); the grid holds every position
        // whose collider stays inside the view.
        const glm::vec2 lo = (LevelArea::VIEW_MIN + m_half - player.offset - spawn) / STEP;
        const glm::vec2 hi = (LevelArea::VIEW_MAX - m_half - player.offset - spawn) / STEP;
        // Rounding inwards keeps the grid inside the view, and the + 1 counts both ends: limits of
        // -9.5 and 9.5 give cells -9 to 9, 19 in all.
        m_min = glm::ivec2(glm::ceil(lo));
        m_size = glm::ivec2(glm::floor(hi)) - m_min + 1;
    }

    LevelClosure Run() {
        LevelClosure result;
        // Has to come first: a spawn inside the view is what puts cell (0, 0) on the grid, and the
        // indexing below relies on that.
        if (!Within(Center({0, 0}), m_half, LevelArea::VIEW_MIN, LevelArea::VIEW_MAX)) {
            result.leak = m_spawn;
            return result;
        }
        if (BlockedAt({0, 0})) {
            result.spawnBlocked = true;
            return result;
        }
        m_seen.assign(static_cast<std::size_t>(m_size.x) * m_size.y, 0);
        std::vector<glm::ivec2> queue{{0, 0}};
        m_seen[Index({0, 0})] = 1;
        // Goes by index because push_back may move the queue's storage; `cell` is a copy for the
        // same reason.
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const glm::ivec2 cell = queue[next];
            // Keeps only the first such position and goes on filling, since a leak may still turn
            // up.
            if (!result.outsidePlay &&
                !Within(Center(cell), m_half, LevelArea::PLAY_MIN, LevelArea::PLAY_MAX)) {
                result.outsidePlay = Position(cell);
            }
            for (glm::ivec2 step :
                 {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
                const glm::ivec2 to = cell + step;
                if (!OnGrid(to)) {
                    result.leak = Position(to);
                    return result;
                }
                std::uint8_t& seen = m_seen[Index(to)];
                if (seen) continue;
                // Marked before the test, so blocked cells are remembered too and no cell is
                // queried or queued twice.
                seen = 1;
                if (!BlockedAt(to)) queue.push_back(to);
            }
        }
        return result;
    }

private:
    glm::vec2 Position(glm::ivec2 cell) const { return m_spawn + glm::vec2(cell) * STEP; }
    glm::vec2 Center(glm::ivec2 cell) const { return Position(cell) + m_player.offset; }
    bool OnGrid(glm::ivec2 cell) const {
        const glm::ivec2 at = cell - m_min;
        return at.x >= 0 && at.y >= 0 && at.x < m_size.x && at.y < m_size.y;
    }
    // Row by row from m_min, for cells that pass OnGrid only. With m_min (-9, -4) and 19 columns,
    // cell (0, 0) is 4 * 19 + 9 = 85.
    std::size_t Index(glm::ivec2 cell) const {
        const glm::ivec2 at = cell - m_min;
        return static_cast<std::size_t>(at.y) * m_size.x + at.x;
    }

    bool BlockedAt(glm::ivec2 cell) {
        m_physics.OverlapBoxAll(Center(cell), m_probe, 0.0f, m_hits, m_mask);
        for (const engine::Collider2D* hit : m_hits) {
            // The `false` is a placeholder: Blocks runs once for each collider, when it is first
            // hit, and later cells reuse the stored verdict.
            auto [known, added] = m_blocks.try_emplace(hit, false);
            if (added) known->second = Blocks(*hit);
            if (known->second) return true;
        }
        return false;
    }

    engine::Physics2D& m_physics;
    glm::vec2 m_spawn;
    PlayerShape m_player;
    // Declared before m_half, which is initialised from it; members are initialised in declaration
    // order.
    glm::vec2 m_probe;
    glm::vec2 m_half;
    engine::LayerMask m_mask;
    glm::ivec2 m_min{0};
    glm::ivec2 m_size{0};
    std::vector<std::uint8_t> m_seen;
    std::vector<engine::Collider2D*> m_hits;
    std::unordered_map<const engine::Collider2D*, bool> m_blocks;
};

}  // namespace

LevelClosure FillFromSpawn(engine::Physics2D& physics, glm::vec2 spawn, const PlayerShape& player) {
    // Death zones are triggers: the fill must see them whatever the project's setting.
    engine::PhysicsSettings& settings = physics.settings();
    // The setting belongs to the caller's world, so it is put back after the fill; until then
    // other queries on that world would see triggers as well.
    const bool hitTriggers = settings.queriesHitTriggers();
    settings.SetQueriesHitTriggers(true);
    LevelClosure result = Fill(physics, spawn, player).Run();
    settings.SetQueriesHitTriggers(hitTriggers);
    return result;
}

}  // namespace tools
