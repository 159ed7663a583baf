/*
 * Reads waypoints from text and tracks how far along them a character has come. Advance is called
 * move by move with the stage it last returned, and uses Passes to test the next waypoint.
 */
#include "tools/replayfind/Route.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace replayfind {

namespace {

bool ReadNumber(const std::string& text, float& out) {
    // On an empty text strtof stops where it began, which the end test below would take for a full
    // read.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

std::optional<std::vector<glm::vec2>> ParseRoute(const std::string& text, std::string& error) {
    std::string spaced = text;
    for (char& c : spaced) {
        if (c == ';') c = ' ';
    }
    std::istringstream in(spaced);
    std::vector<glm::vec2> points;
    for (std::string pair; in >> pair;) {
        const std::size_t comma = pair.find(',');
        glm::vec2 point;
        if (comma == std::string::npos || !ReadNumber(pair.substr(0, comma), point.x) ||
            !ReadNumber(pair.substr(comma + 1), point.y)) {
            error = "waypoint '" + pair + "' is not x,y";
            return std::nullopt;
        }
        points.push_back(point);
    }
    return points;
}

bool Passes(glm::vec2 from, glm::vec2 to, glm::vec2 point) {
    const glm::vec2 move = to - from;
    const float length2 = glm::dot(move, move);
    // From (0,0) to (2,0) with the point at (1,0.4), t is 0.5 and the distance 0.4, so it passes.
    // A character that did not move gets t = 0, which avoids dividing by zero.
    const float t = length2 > 0.0f ? glm::clamp(glm::dot(point - from, move) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(from + t * move, point) <= WAYPOINT_RADIUS;
}

// Counts at most one waypoint per move, even if the move passes two.
int Advance(const std::vector<glm::vec2>& route, int stage, glm::vec2 from, glm::vec2 to) {
    if (stage < static_cast<int>(route.size()) && Passes(from, to, route[static_cast<std::size_t>(stage)]))
        ++stage;
    return stage;
}

}  // namespace replayfind
