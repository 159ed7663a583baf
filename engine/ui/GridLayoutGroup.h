#pragma once

#include <glm/glm.hpp>

#include "engine/ui/UIBehaviour.h"

namespace engine {

class RectTransform;

// Lays the active children out in a grid of equal cells, row by row from the top-left corner of
// this box: each child's anchors, pivot offset and size are set by the grid at every layout pass,
// so a list filled at run time (a level list) needs no positions of its own.
class GridLayoutGroup final : public UIBehaviour {
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    // Left and top margin inside the box.
    glm::vec2 padding{0.0f, 0.0f};
    // Cells per row; 0 fits as many as the box is wide (at least one).
    int constraintCount = 0;
    // Each row sits in the middle of the box instead of at its left edge.
    bool centerRows = false;
    // The box's height follows its rows (the top padding, the rows, as much again below), so a
    // list of any length is the content of a scroll view.
    bool fitHeightToRows = false;

    // Cells per row in a box `width` wide.
    int Columns(float width) const;
    // The height `count` cells take in a box `width` wide.
    float RowsHeight(int count, float width) const;
    // Places child number `index` of `count` active children in a box of `size`.
    void Place(RectTransform& child, int index, int count, glm::vec2 size) const;

    UIRole role() const override { return UIRole::LayoutGroup; }
};

}  // namespace engine
