#pragma once

#include <glm/glm.hpp>

#include "engine/ui/UIBehaviour.h"

namespace engine {

class RectTransform;

// Lays the active children out in a grid of equal cells, row by row from the top-left corner of
// this box: each child's anchors, pivot offset and size (and with shrinkToFit its scale) are set
// by the grid at every layout pass, so a list filled at run time (a level list) needs no positions of its
// own.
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
    // When the rows would run past the bottom of the box, the cells (scaled whole, through their
    // transforms) and the spacing shrink, and rows grow longer than constraintCount if that keeps
    // the cells bigger, so a list that keeps growing stays inside its box.
    bool shrinkToFit = false;

    // How `count` cells fill a box of `size`: cells per row and the factor on cells and spacing.
    struct Fit {
        int columns = 1;
        float scale = 1.0f;
    };
    Fit FitCells(int count, glm::vec2 size) const;
    // Places child number `index` of `count` active children as `fit` says.
    void Place(RectTransform& child, int index, int count, glm::vec2 size, const Fit& fit) const;

    UIRole role() const override { return UIRole::LayoutGroup; }

private:
    int Columns(float width) const;
};

}  // namespace engine
