/*
 * Turns rows of text into a dense, row-major array of sprites, then edits, measures and draws that
 * array. The legend and rows are loaded first, Awake builds the grid from them through Rebuild,
 * and SetTile changes single cells afterwards, growing the grid when needed. Stored positions are
 * relative to m_min, and a zero m_size means there is no grid. Changes to tiles move m_version,
 * from which gridRevision tells the collider side when to read again.
 */
#include "engine/render/Tilemap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

bool FieldCodec<TileLegend>::Read(const nlohmann::json& value, TileLegend& out, LoadContext& ctx) {
    out.tiles.clear();
    if (!value.is_object()) {
        ctx.Error("expected {\"<character>\": \"<sprite name>\"}");
        return false;
    }
    // A bad entry is skipped and the loop goes on, so the valid ones are still stored although the
    // result is false.
    bool ok = true;
    for (const auto& [key, name] : value.items()) {
        auto scope = ctx.Key(key);
        // The size is in bytes, so a character that takes several bytes in UTF-8 is refused;
        // Rebuild looks rows up byte by byte.
        if (key.size() != 1) {
            ctx.Error("a legend key is one character");
            ok = false;
            continue;
        }
        Sprite sprite;
        if (!FieldCodec<Sprite>::Read(name, sprite, ctx)) {
            ok = false;
            continue;
        }
        out.tiles[key[0]] = sprite;
    }
    return ok;
}

void Tilemap::Awake() {
    // Rebuild starts by clearing the grid, so without rows it is skipped and tiles already placed
    // through SetTile survive.
    if (!rows.empty()) Rebuild();
}

void Tilemap::Rebuild() {
    m_cells.clear();
    m_size = {0, 0};
    m_count = 0;
    // One sprite per character, and the grid sized to its tiles once instead of growing per tile.
    std::array<Sprite, 256> byCharacter{};
    std::array<bool, 256> isTile{};
    for (const auto& [character, sprite] : legend.tiles) {
        // char may be signed: without the cast a byte above 127 could become a negative index.
        byCharacter[static_cast<unsigned char>(character)] = sprite;
        // A character whose sprite is not valid counts as empty, so it neither stretches the grid
        // nor adds to m_count.
        isTile[static_cast<unsigned char>(character)] = sprite.valid();
    }
    // The first and one past the last tile of each row.
    struct Span {
        std::size_t begin = 0, end = 0;
    };
    std::vector<Span> spans(rows.size());
    const glm::ivec2 top(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)));
    // Starts inside out, so the first row with tiles sets both corners. If no row has any, lo.x
    // stays above hi.x, which is the test for an empty map below.
    glm::ivec2 lo(std::numeric_limits<int>::max());
    glm::ivec2 hi(std::numeric_limits<int>::min());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        std::size_t begin = 0, end = row.size();
        while (begin < end && !isTile[static_cast<unsigned char>(row[begin])]) ++begin;
        while (end > begin && !isTile[static_cast<unsigned char>(row[end - 1])]) --end;
        if (begin == end) continue;
        spans[r] = {begin, end};
        // Rows run downwards while y points up. With origin (0, 0), "..#" above "##." gives cell
        // (2, 0) for the first row and cells (0, -1) to (1, -1) for the second, so lo is (0, -1),
        // hi is (2, 0) and the size is 3 by 2.
        const int y = top.y - static_cast<int>(r);
        lo = glm::min(lo, glm::ivec2(top.x + static_cast<int>(begin), y));
        hi = glm::max(hi, glm::ivec2(top.x + static_cast<int>(end) - 1, y));
    }
    if (lo.x > hi.x) {
        // An empty result is a change too: the tiles of the previous grid are gone.
        ++m_version;
        return;
    }
    m_min = lo;
    m_size = hi - lo + 1;
    m_cells.assign(static_cast<std::size_t>(m_size.x) * m_size.y, Sprite{});
    // Each cell is written once, as SetTile would: one tile and one version step each.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A row without tiles may lie outside the grid: only rows with some are placed.
        if (spans[r].begin == spans[r].end) continue;
        // Offsets count from the bottom-left cell. In the example above, the first row lands at y
        // = 0 - 0 + 1 = 1 and x = 0 + 2 - 0 = 2, which is index 1 * 3 + 2 = 5.
        const auto y = static_cast<std::size_t>(top.y - static_cast<int>(r) - m_min.y);
        const auto x = static_cast<std::size_t>(top.x + static_cast<int>(spans[r].begin) - m_min.x);
        Sprite* cell = m_cells.data() + y * static_cast<std::size_t>(m_size.x) + x;
        for (std::size_t c = spans[r].begin; c < spans[r].end; ++c, ++cell) {
            const auto character = static_cast<unsigned char>(rows[r][c]);
            // Gaps between tiles keep the empty sprite from the assign; the loop header still
            // moves the cell pointer past them.
            if (!isTile[character]) continue;
            *cell = byCharacter[character];
            ++m_count;
        }
    }
    // The extra step stands for the clearing, so three tiles move the version by four.
    m_version += m_count + 1;
}

// Returns -1 for a cell outside the grid. With a zero m_size that is every cell, so callers need
// no separate test for an empty map.
int Tilemap::Index(glm::ivec2 cell) const {
    const glm::ivec2 d = cell - m_min;
    if (d.x < 0 || d.y < 0 || d.x >= m_size.x || d.y >= m_size.y) return -1;
    return d.y * m_size.x + d.x;
}

// Reallocates to the rectangle that holds both the old grid and the cell, so one distant tile
// costs all the cells between. A 2 by 2 grid at (0, 0) grown to (3, -1) becomes 4 by 3 from (0,
// -1), and its old first cell moves from index 0 to 4.
void Tilemap::Grow(glm::ivec2 cell) {
    if (m_size.x == 0) {
        m_min = cell;
        m_size = {1, 1};
        m_cells.assign(1, Sprite{});
        return;
    }
    const glm::ivec2 lo = glm::min(m_min, cell);
    const glm::ivec2 hi = glm::max(m_min + m_size - 1, cell);
    const glm::ivec2 size = hi - lo + 1;
    std::vector<Sprite> cells(static_cast<std::size_t>(size.x) * size.y);
    for (int y = 0; y < m_size.y; ++y) {
        for (int x = 0; x < m_size.x; ++x) {
            const glm::ivec2 at = m_min + glm::ivec2(x, y) - lo;
            cells[static_cast<std::size_t>(at.y) * size.x + at.x] =
                m_cells[static_cast<std::size_t>(y) * m_size.x + x];
        }
    }
    m_cells.swap(cells);
    m_min = lo;
    m_size = size;
}

void Tilemap::SetTile(glm::ivec2 cell, Sprite sprite) {
    int index = Index(cell);
    if (index < 0) {
        // Clearing a cell outside the grid must not enlarge it.
        if (!sprite) return;
        Grow(cell);
        // Grow may have moved m_min and changed the row width, so the index has to be worked out
        // again.
        index = Index(cell);
    }
    Sprite& slot = m_cells[static_cast<std::size_t>(index)];
    // Writing the same sprite leaves the version alone, so readers of the revision see no change.
    if (slot == sprite) return;
    // The count moves only between empty and filled; swapping one tile for another keeps it.
    // Clearing does not shrink the rectangle.
    if (slot && !sprite) --m_count;
    if (!slot && sprite) ++m_count;
    slot = sprite;
    ++m_version;
}

Sprite Tilemap::GetTile(glm::ivec2 cell) const {
    const int index = Index(cell);
    return index < 0 ? Sprite{} : m_cells[static_cast<std::size_t>(index)];
}

void Tilemap::ClearAllTiles() {
    m_cells.clear();
    // m_min may keep its old value: with a zero size Index rejects each cell, and Grow sets m_min
    // afresh.
    m_size = {0, 0};
    m_count = 0;
    ++m_version;
}

void Tilemap::ForEachTile(const std::function<void(glm::ivec2, Sprite)>& fn) const {
    for (int y = 0; y < m_size.y; ++y) {
        for (int x = 0; x < m_size.x; ++x) {
            const Sprite s = m_cells[static_cast<std::size_t>(y) * m_size.x + x];
            if (s) fn(m_min + glm::ivec2(x, y), s);
        }
    }
}

glm::vec3 Tilemap::CellToLocal(glm::ivec2 cell) const {
    return {cell.x * cellSize.x, cell.y * cellSize.y, 0.0f};
}

glm::vec3 Tilemap::CellCenterWorld(glm::ivec2 cell) const {
    return transform()->TransformPoint(CellToLocal(cell) + glm::vec3(cellSize * 0.5f, 0.0f));
}

glm::ivec2 Tilemap::WorldToCell(const glm::vec3& world) const {
    const glm::vec3 local = transform()->InverseTransformPoint(world);
    // Floor, not a plain cast, which rounds towards zero: with a cell size of 1, local x -0.25
    // belongs to cell -1, not 0.
    return {static_cast<int>(std::floor(local.x / cellSize.x)),
            static_cast<int>(std::floor(local.y / cellSize.y))};
}

std::uint64_t Tilemap::gridRevision() const {
    // cellSize is a public field with no setter to count its changes, so they are noticed here,
    // when asked. A size changed and put back between two calls goes unseen.
    if (m_revisionCellSize != cellSize) {
        m_revisionCellSize = cellSize;
        ++m_revision;
    }
    return m_version + m_revision;
}

bool Tilemap::WorldBounds(glm::vec2& min, glm::vec2& max) const {
    if (m_count == 0 || color.a <= 0) return false;
    const glm::vec3 lo = CellToLocal(m_min);
    const glm::vec3 hi = CellToLocal(m_min + m_size);
    const glm::mat4& m = transform()->drawMatrix();
    min = glm::vec2(1e30f);
    max = glm::vec2(-1e30f);
    // Under rotation any of the four corners can be the extreme one, so two opposite corners would
    // not be enough.
    for (const glm::vec2 corner :
         {glm::vec2(lo), glm::vec2(hi), glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y)}) {
        const glm::vec2 p(m * glm::vec4(corner, 0.0f, 1.0f));
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return true;
}

void Tilemap::Draw(Renderer& renderer) {
    if (m_count == 0) return;
    const glm::mat4& m = transform()->drawMatrix();
    glm::mat3 model(1.0f);
    // Keeps the x axis, y axis and translation of the 4x4 matrix as a 2D affine transform; depth
    // is dropped.
    model[0] = {m[0][0], m[0][1], 0};
    model[1] = {m[1][0], m[1][1], 0};
    model[2] = {m[3][0], m[3][1], 1};
    const glm::mat3 toScreen = renderer.WorldToScreenMatrix() * model;

    // Only the cells inside the output: map the output's corners back into cells.
    const glm::mat3 toLocal = glm::inverse(toScreen);
    const glm::ivec2 out = renderer.OutputSize();
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec2 corner : {glm::vec2(0), glm::vec2(out), glm::vec2(0, out.y), glm::vec2(out.x, 0)}) {
        const glm::vec3 p = toLocal * glm::vec3(corner, 1.0f);
        lo = glm::min(lo, glm::vec2(p) / cellSize);
        hi = glm::max(hi, glm::vec2(p) / cellSize);
    }
    // Clamped to the grid so the index below stays in range. If the view misses the grid the range
    // is empty: cells 0 to 9 seen from 12 onwards give x0 = 12 and x1 = 9, and the loop does not
    // run.
    const int x0 = std::max(m_min.x, static_cast<int>(std::floor(lo.x)));
    const int y0 = std::max(m_min.y, static_cast<int>(std::floor(lo.y)));
    const int x1 = std::min(m_min.x + m_size.x - 1, static_cast<int>(std::floor(hi.x)));
    const int y1 = std::min(m_min.y + m_size.y - 1, static_cast<int>(std::floor(hi.y)));

    DrawStyle style;
    style.color = color;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Sprite s = m_cells[static_cast<std::size_t>(y - m_min.y) * m_size.x + (x - m_min.x)];
            if (!s) continue;
            // Top-left of the picture at the cell's top edge: world y points up.
            const RectF cell{x * cellSize.x, (y + 1) * cellSize.y, cellSize.x, -cellSize.y};
            renderer.DrawSprite(s, toScreen, cell, style);
        }
    }
}

TRICKSTEP_REGISTER_COMPONENT(Tilemap) {
    type.Field("legend", &Tilemap::legend)
        .Field("rows", &Tilemap::rows)
        .Field("origin", &Tilemap::origin)
        .Field("cellSize", &Tilemap::cellSize)
        .Field("color", &Tilemap::color)
        .Field("sortingLayer", &Tilemap::sortingLayer)
        .Field("sortingOrder", &Tilemap::sortingOrder);
}

}  // namespace engine
