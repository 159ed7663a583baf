#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/TileGridSource.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace engine {

// Which sprite each character of a tile map's rows stands for: {"#": "TileGround", "=": "TileIce"}.
struct TileLegend {
    std::map<char, Sprite> tiles;
};

template <>
struct FieldCodec<TileLegend> {
    static bool Read(const nlohmann::json& value, TileLegend& out, LoadContext& ctx);
};

// A grid of tile sprites on the object's local plane. Cell (x, y) covers local
// [x, x + 1) * cellSize.x by [y, y + 1) * cellSize.y. In data, `rows` are strings read top row
// first, with `origin` the cell of the first row's first character; characters not in the
// legend (' ', '.') are empty cells.
//
// A TilemapCollider2D on the same object reads this grid (every tile is solid) through
// TileGridSource; the revision moves whenever a tile or the cell size changes.
class Tilemap : public Renderable, public TileGridSource {
public:
    TileLegend legend;
    std::vector<std::string> rows;
    glm::vec2 origin{0.0f, 0.0f};
    glm::vec2 cellSize{1.0f, 1.0f};
    Color color = Color::White();

    void Awake() override;

    // Rebuilds the grid from `legend`, `rows` and `origin`.
    void Rebuild();
    void SetTile(glm::ivec2 cell, Sprite sprite);  // an empty sprite clears the cell
    Sprite GetTile(glm::ivec2 cell) const;
    bool HasTile(glm::ivec2 cell) const { return GetTile(cell).valid(); }
    void ClearAllTiles();
    std::size_t tileCount() const { return m_count; }

    // The smallest cell rectangle holding every tile: cells min .. min + size - 1.
    glm::ivec2 cellMin() const { return m_min; }
    glm::ivec2 cellCount() const { return m_size; }
    void ForEachTile(const std::function<void(glm::ivec2 cell, Sprite sprite)>& fn) const;

    glm::vec3 CellToLocal(glm::ivec2 cell) const;  // the cell's bottom-left corner
    glm::vec3 CellCenterWorld(glm::ivec2 cell) const;
    glm::ivec2 WorldToCell(const glm::vec3& world) const;
    std::uint64_t version() const { return m_version; }

    void Draw(Renderer& renderer) override;
    bool WorldBounds(glm::vec2& min, glm::vec2& max) const override;

    // TileGridSource: grid cell (0, 0) is cellMin().
    int gridWidth() const override { return m_size.x; }
    int gridHeight() const override { return m_size.y; }
    glm::vec2 gridOrigin() const override { return glm::vec2(CellToLocal(m_min)); }
    glm::vec2 gridCellSize() const override { return cellSize; }
    bool IsSolid(int x, int y) const override { return HasTile(m_min + glm::ivec2(x, y)); }
    std::uint64_t gridRevision() const override;

private:
    int Index(glm::ivec2 cell) const;
    void Grow(glm::ivec2 cell);

    std::vector<Sprite> m_cells;  // row-major from m_min
    glm::ivec2 m_min{0, 0};
    glm::ivec2 m_size{0, 0};
    std::size_t m_count = 0;
    std::uint64_t m_version = 0;
    mutable std::uint64_t m_revision = 0;
    mutable glm::vec2 m_revisionCellSize{1.0f, 1.0f};
};

}  // namespace engine
