#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/replayfind/GameRunner.h"
#include "tools/replayfind/Slice.h"

namespace replayfind {

// Plays a plan as the replay it becomes and tells whether it still does what was asked: the
// replay passes (the finish is reached and expected), and with a route, dumps after every slice
// show the character passing each waypoint in order on the way. Safe from several threads.
class ReplayCheck {
public:
    ReplayCheck(const GameRunner& runner, int level, std::string levelObject, std::vector<glm::vec2> route);

    // The replay as written to the file.
    std::string Text(const Plan& plan) const;
    bool Passes(const Plan& plan) const;

private:
    const GameRunner& m_runner;
    int m_level;
    std::string m_levelObject;
    std::vector<glm::vec2> m_route;
};

}  // namespace replayfind
