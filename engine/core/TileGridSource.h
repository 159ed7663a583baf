#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

// A grid of cells that TilemapCollider2D can read from a sibling component (the tile map a level
// draws implements it). Cell (0, 0) is the lower-left one, y grows upward; positions are in the
// object's local space.
class TileGridSource {
public:
    virtual int gridWidth() const = 0;
    virtual int gridHeight() const = 0;
    // Local position of the lower-left corner of cell (0, 0).
    virtual glm::vec2 gridOrigin() const = 0;
    virtual glm::vec2 gridCellSize() const = 0;
    virtual bool IsSolid(int x, int y) const = 0;
    // Changes whenever a cell, the origin or the cell size changes.
    virtual std::uint64_t gridRevision() const = 0;

protected:
    ~TileGridSource() = default;
};

}  // namespace engine
