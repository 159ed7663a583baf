#pragma once

#include <string>
#include <vector>

#include "engine/core/TileGridSource.h"
#include "engine/physics/Collider2D.h"

namespace engine {

// The solid cells of a tile grid as a few rectangles (runs of cells merged across and then down).
//
// The cells come from a TileGridSource component on the same object when there is one; otherwise
// from the collider's own `rows`: one string per row, the top row first, where '#' is a solid
// cell and any other character an empty one; cell (0, 0) is the first character of the last
// row, its lower-left corner at `origin`. Own rows set at run time rebuild the shape at once.
class TilemapCollider2D final : public Collider2D {
public:
    const std::vector<std::string>& rows() const { return m_rows; }
    void SetRows(std::vector<std::string> newRows);
    glm::vec2 origin() const { return m_origin; }
    void SetOrigin(const glm::vec2& origin);
    glm::vec2 cellSize() const { return m_cellSize; }
    void SetCellSize(const glm::vec2& cellSize);

    int shapeCount() const override;
    LocalShape2D shape(int index) const override;
    // The merged rectangles as cell ranges: x, y, width, height.
    const std::vector<glm::ivec4>& mergedCells() const;

protected:
    std::uint64_t shapeVersion() const override;
    void PrepareShapes() override;
    bool shapeFollowsOthers() const override { return Source() != nullptr; }

private:
    const TileGridSource* Source() const;
    void Merge() const;

    std::vector<std::string> m_rows;
    glm::vec2 m_origin{0.0f};
    glm::vec2 m_cellSize{1.0f, 1.0f};
    std::uint64_t m_rowsRevision = 1;
    // The grid source found at hierarchy version m_sourceVersion: the physics step asks for it
    // every step, and it only changes when components come or go.
    mutable const TileGridSource* m_source = nullptr;
    mutable std::uint64_t m_sourceVersion = 0;
    mutable std::uint64_t m_mergedVersion = 0;
    mutable bool m_mergedValid = false;
    mutable std::vector<glm::ivec4> m_merged;
    mutable glm::vec2 m_mergedOrigin{0.0f};
    mutable glm::vec2 m_mergedCellSize{1.0f};
};

}  // namespace engine
