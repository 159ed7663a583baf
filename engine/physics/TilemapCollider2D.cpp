/*
 * Turns a grid of solid cells into a short list of box shapes by greedy merging. The cells come
 * from a grid source on the same object or else from the collider's own rows. Everything that
 * reads shapes goes through Merge, which compares a version hash of its inputs with the one it
 * last used and recomputes only on a difference. The results sit in mutable fields so that const
 * readers can refresh them.
 */
#include "engine/physics/TilemapCollider2D.h"

#include <algorithm>
#include <bit>

#include "engine/core/CachedCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(TilemapCollider2D) {
    type.Field("rows", &TilemapCollider2D::rows, &TilemapCollider2D::SetRows)
        .Field("origin", &TilemapCollider2D::origin, &TilemapCollider2D::SetOrigin)
        .Field("cellSize", &TilemapCollider2D::cellSize, &TilemapCollider2D::SetCellSize)
        .Field("offset", &TilemapCollider2D::offset, &TilemapCollider2D::SetOffset)
        .Field("isTrigger", &TilemapCollider2D::isTrigger, &TilemapCollider2D::SetIsTrigger)
        .Field("material", &TilemapCollider2D::material, &TilemapCollider2D::SetMaterial);
}

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    // The shifted terms make the order of mixing matter, so swapping two inputs gives a different
    // hash.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t Bits(const glm::vec2& v) {
    // Packs the exact bit patterns, x in the upper 32 bits and y in the lower, so the smallest
    // change of either shows.
    return std::uint64_t{std::bit_cast<std::uint32_t>(v.x)} << 32 | std::bit_cast<std::uint32_t>(v.y);
}

}  // namespace

void TilemapCollider2D::SetRows(std::vector<std::string> newRows) {
    m_rows = std::move(newRows);
    // The counter stands in for hashing the strings; setting equal rows still counts as a change.
    ++m_rowsRevision;
    if (m_physics) m_physics->Rebuild(*this);
}

void TilemapCollider2D::SetOrigin(const glm::vec2& origin) {
    m_origin = origin;
    MarkChanged();
}

void TilemapCollider2D::SetCellSize(const glm::vec2& cellSize) {
    m_cellSize = cellSize;
    MarkChanged();
}

const TileGridSource* TilemapCollider2D::Source() const {
    const World* world = gameObject()->worldOrNull();
    // A null result is cached as well, so objects without a source are not searched again until
    // the hierarchy changes. Without a world the search runs on each call.
    if (world && m_sourceVersion == world->hierarchyVersion()) return m_source;
    m_sourceVersion = world ? world->hierarchyVersion() : 0;
    m_source = nullptr;
    for (const auto& c : gameObject()->components()) {
        if (c->IsDestroyed()) continue;
        if (const auto* source = CachedCast<const TileGridSource>(c.get())) {
            m_source = source;
            break;
        }
    }
    return m_source;
}

std::uint64_t TilemapCollider2D::shapeVersion() const {
    if (const TileGridSource* source = Source()) {
        // The address is mixed in so that swapping one source for another with the same revision
        // is noticed. The different seeds keep this case apart from own rows.
        return Mix(Mix(0x5eedull, reinterpret_cast<std::uintptr_t>(source)), source->gridRevision());
    }
    return Mix(Mix(Mix(0x0dadull, m_rowsRevision), Bits(m_origin)), Bits(m_cellSize));
}

void TilemapCollider2D::PrepareShapes() {
    Merge();
}

void TilemapCollider2D::Merge() const {
    const std::uint64_t version = shapeVersion();
    // The flag is needed because the stored version starts at 0, which says nothing about whether
    // a merge has run.
    if (m_mergedValid && version == m_mergedVersion) return;
    m_mergedValid = true;
    m_mergedVersion = version;
    m_merged.clear();

    const TileGridSource* source = Source();
    int width = 0, height = 0;
    if (source) {
        width = std::max(0, source->gridWidth());
        height = std::max(0, source->gridHeight());
        m_mergedOrigin = source->gridOrigin();
        m_mergedCellSize = source->gridCellSize();
    } else {
        height = static_cast<int>(m_rows.size());
        // Rows may differ in length: the longest sets the width, and solid() treats the cells
        // beyond a shorter row's end as empty.
        for (const std::string& row : m_rows) width = std::max(width, static_cast<int>(row.size()));
        m_mergedOrigin = m_origin;
        m_mergedCellSize = m_cellSize;
    }
    auto solid = [&](int x, int y) {
        if (source) return source->IsSolid(x, y);
        // Rows are stored top first while y counts upward: with a height of 3, y = 0 reads row 2.
        const std::string& row = m_rows[static_cast<std::size_t>(height - 1 - y)];
        return x < static_cast<int>(row.size()) && row[static_cast<std::size_t>(x)] == '#';
    };

    // Runs along x first (floors are long), then grown upward while the whole run repeats.
    std::vector<char> used(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    auto free = [&](int x, int y) { return !used[static_cast<std::size_t>(y * width + x)] && solid(x, y); };
    // Rows "#.." over "###" give (0, 0, 3, 1) and then (0, 1, 1, 1): the bottom run cannot grow
    // because the row above is not solid all along it.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!free(x, y)) continue;
            int w = 1;
            while (x + w < width && free(x + w, y)) ++w;
            int h = 1;
            for (; y + h < height; ++h) {
                bool full = true;
                for (int i = 0; i < w && full; ++i) full = free(x + i, y + h);
                if (!full) break;
            }
            for (int j = 0; j < h; ++j) {
                // Marks the whole rectangle, so no later run can overlap it.
                for (int i = 0; i < w; ++i) used[static_cast<std::size_t>((y + j) * width + x + i)] = 1;
            }
            m_merged.emplace_back(x, y, w, h);
        }
    }
}

const std::vector<glm::ivec4>& TilemapCollider2D::mergedCells() const {
    Merge();
    return m_merged;
}

int TilemapCollider2D::shapeCount() const {
    Merge();
    return static_cast<int>(m_merged.size());
}

LocalShape2D TilemapCollider2D::shape(int index) const {
    Merge();
    const glm::ivec4& r = m_merged[static_cast<std::size_t>(index)];
    LocalShape2D s;
    s.kind = LocalShape2D::Kind::Box;
    // Cells (2, 0, 4, 1) of size 0.5 give a half size of (1, 0.25) and, with no origin or offset,
    // a center of (2, 0.25). The absolute value keeps the half size positive for a negative cell
    // size, while the center keeps the sign. The index must be below shapeCount().
    s.halfSize = glm::abs(glm::vec2(r.z, r.w) * m_mergedCellSize) * 0.5f;
    s.center =
        offset() + m_mergedOrigin + (glm::vec2(r.x, r.y) + glm::vec2(r.z, r.w) * 0.5f) * m_mergedCellSize;
    return s;
}

}  // namespace engine
