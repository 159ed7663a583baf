/*
 * Keeps an axis-aligned box as centre and full size, deriving its corners on demand; points on the
 * edges count as inside.
 */
#pragma once

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box in world units.
struct Bounds2D {
    glm::vec2 center{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 extents() const { return size * 0.5f; }
    glm::vec2 min() const { return center - extents(); }
    glm::vec2 max() const { return center + extents(); }
    bool Contains(const glm::vec2& point) const {
        const glm::vec2 lo = min(), hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y;
    }
    // Corners (1, 2) and (5, 4) give centre (3, 3) and size (4, 2).
    static Bounds2D FromMinMax(const glm::vec2& lo, const glm::vec2& hi) {
        return {(lo + hi) * 0.5f, hi - lo};
    }
};

}  // namespace engine
