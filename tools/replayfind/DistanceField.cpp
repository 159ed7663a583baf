#include "tools/replayfind/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace replayfind {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
// A character standing a little inside a cell the map calls solid (against a wall, on a slope)
// is measured from the nearest open cell this many cells away.
constexpr int NEAREST_OPEN_CELLS = 3;

}  // namespace

DistanceField::DistanceField(const LevelMap& map, const std::vector<int>& targets)
    : m_map(&map), m_distance(static_cast<std::size_t>(map.width() * map.height()), INF) {
    const int w = map.width(), h = map.height();
    auto open = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && map.GroundAt(y * w + x) == LevelMap::Ground::Open;
    };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (int cell : targets) {
        m_distance[static_cast<std::size_t>(cell)] = 0.0f;
        queue.push({0.0f, cell});
    }
    // Walks the moves backwards from the targets: a move from `a` to `b` exists when both are
    // open, a diagonal does not cut a solid corner, and a rise ends within a jump of the ground.
    while (!queue.empty()) {
        const auto [distance, b] = queue.top();
        queue.pop();
        if (distance > m_distance[static_cast<std::size_t>(b)]) continue;
        const int bx = b % w, by = b / w;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const int ax = bx - dx, ay = by - dy;
                if (!open(ax, ay)) continue;
                if (dx && dy && (!open(ax + dx, ay) || !open(ax, ay + dy))) continue;
                if (dy > 0 && !map.WithinJump(b)) continue;
                const int a = ay * w + ax;
                const float next = distance + ((dx && dy) ? std::sqrt(2.0f) : 1.0f) * LevelMap::CELL;
                if (next < m_distance[static_cast<std::size_t>(a)]) {
                    m_distance[static_cast<std::size_t>(a)] = next;
                    queue.push({next, a});
                }
            }
        }
    }
}

float DistanceField::At(glm::vec2 point) const {
    const int center = m_map->CellAt(point);
    if (center < 0) return INF;
    const int w = m_map->width(), h = m_map->height();
    float best = m_distance[static_cast<std::size_t>(center)];
    if (best < INF) return best;
    for (int ring = 1; ring <= NEAREST_OPEN_CELLS; ++ring) {
        for (int dy = -ring; dy <= ring; ++dy) {
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
                const int x = center % w + dx, y = center / w + dy;
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const float d = m_distance[static_cast<std::size_t>(y * w + x)];
                if (d < INF) best = std::min(best, d + std::hypot(float(dx), float(dy)) * LevelMap::CELL);
            }
        }
        if (best < INF) return best;
    }
    return INF;
}

}  // namespace replayfind
