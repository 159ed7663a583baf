#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "tools/replayfind/LevelMap.h"

namespace replayfind {

// How far the character still has to travel to a target, in units: the shortest way through
// open cells, where a step up is allowed only within a jump of some ground. So a finish above a
// wall the character cannot climb is measured the long way round, and the way into a pit that
// has no way out measures nothing.
class DistanceField {
public:
    DistanceField(const LevelMap& map, const std::vector<int>& targets);

    // The distance from `point`, or +infinity where no way is known (inside the ground, shut in).
    float At(glm::vec2 point) const;

private:
    const LevelMap* m_map;
    std::vector<float> m_distance;
};

}  // namespace replayfind
