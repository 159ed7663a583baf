#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

int GridLayoutGroup::Columns(float width) const {
    if (constraintCount > 0) return constraintCount;
    const float step = cellSize.x + spacing.x;
    if (step <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor((width - padding.x + spacing.x) / step)));
}

GridLayoutGroup::Fit GridLayoutGroup::FitCells(int count, glm::vec2 size) const {
    Fit fit{Columns(size.x), 1.0f};
    if (!shrinkToFit || count <= 0) return fit;
    // The scale at which `columns` cells per row fit both the width and the height.
    auto scaleFor = [&](int columns) {
        const int rows = (count + columns - 1) / columns;
        const float width = columns * cellSize.x + (columns - 1) * spacing.x;
        const float height = rows * cellSize.y + (rows - 1) * spacing.y;
        const float byWidth = width > 0 ? (size.x - padding.x) / width : 1.0f;
        const float byHeight = height > 0 ? (size.y - padding.y) / height : 1.0f;
        return std::min({1.0f, byWidth, byHeight});
    };
    fit.scale = scaleFor(fit.columns);
    for (int columns = fit.columns + 1; fit.scale < 1.0f && columns <= count; ++columns) {
        const float scale = scaleFor(columns);
        if (scale > fit.scale) fit = {columns, scale};
    }
    fit.scale = std::max(fit.scale, 0.0f);
    return fit;
}

void GridLayoutGroup::Place(RectTransform& child, int index, int count, glm::vec2 size, const Fit& fit) const {
    const glm::vec2 cell = cellSize * fit.scale;
    const glm::vec2 gap = spacing * fit.scale;
    const int row = index / fit.columns;
    const int column = index % fit.columns;
    float left = padding.x;
    if (centerRows) {
        const int inRow = std::min(fit.columns, count - row * fit.columns);
        const float rowWidth = inRow * cell.x + (inRow - 1) * gap.x;
        left = (size.x - rowWidth) * 0.5f;
    }
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    // A shrunken cell keeps its size and is scaled down whole, labels included.
    child.sizeDelta = cellSize;
    if (shrinkToFit) {
        Transform& t = *child.transform();
        const glm::vec3 scale{fit.scale, fit.scale, t.localScale().z};
        if (t.localScale() != scale) t.SetLocalScale(scale);
    }
    child.anchoredPosition = {left + column * (cell.x + gap.x) + child.pivot.x * cell.x,
                              -(padding.y + row * (cell.y + gap.y) + (1.0f - child.pivot.y) * cell.y)};
}

TRICKSTEP_REGISTER_COMPONENT(GridLayoutGroup) {
    type.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("padding", &GridLayoutGroup::padding)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Field("centerRows", &GridLayoutGroup::centerRows)
        .Field("shrinkToFit", &GridLayoutGroup::shrinkToFit);
}

}  // namespace engine
