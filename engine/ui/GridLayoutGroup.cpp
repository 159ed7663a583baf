/*
 * Works out a grid of equal cells from the box size and the number of children. Columns decides
 * how many cells fit in a row, and both RowsHeight and Place build on it, so height and positions
 * agree when they are given the same width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

int GridLayoutGroup::Columns(float width) const {
    if (constraintCount > 0) return constraintCount;
    const float step = cellSize.x + spacing.x;
    if (step <= 0) return 1;
    // The last cell needs no spacing after it, so one spacing is added back: width 320, cells of
    // 100 and spacing 10 give 330 / 110 = 3 columns.
    return std::max(1, static_cast<int>(std::floor((width - padding.x + spacing.x) / step)));
}

float GridLayoutGroup::RowsHeight(int count, float width) const {
    const int columns = Columns(width);
    // Rounds up, so a partly filled row counts: 7 cells in 3 columns make 3 rows.
    const int rows = count > 0 ? (count + columns - 1) / columns : 0;
    const float rowsHeight = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0.0f;
    return 2 * padding.y + rowsHeight;
}

void GridLayoutGroup::Place(RectTransform& child, int index, int count, glm::vec2 size) const {
    const int columns = Columns(size.x);
    const int row = index / columns;
    const int column = index % columns;
    float left = padding.x;
    if (centerRows) {
        // The last row may be short and is centred by its own width; the left padding plays no
        // part then.
        const int inRow = std::min(columns, count - row * columns);
        const float rowWidth = inRow * cellSize.x + (inRow - 1) * spacing.x;
        left = (size.x - rowWidth) * 0.5f;
    }
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    child.sizeDelta = cellSize;
    child.anchoredPosition = {
        left + column * (cellSize.x + spacing.x) + child.pivot.x * cellSize.x,
        -(padding.y + row * (cellSize.y + spacing.y) + (1.0f - child.pivot.y) * cellSize.y)};
}

TRICKSTEP_REGISTER_COMPONENT(GridLayoutGroup) {
    type.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("padding", &GridLayoutGroup::padding)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Field("centerRows", &GridLayoutGroup::centerRows)
        .Field("fitHeightToRows", &GridLayoutGroup::fitHeightToRows);
}

}  // namespace engine
