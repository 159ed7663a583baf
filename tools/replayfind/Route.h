#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace replayfind {

// A waypoint counts as passed when the character comes this close to it.
constexpr float WAYPOINT_RADIUS = 0.5f;

// Reads waypoints written "x,y x,y ..." (spaces or semicolons between the points); empty, with
// `error` naming the bad part, when one is not two numbers.
std::optional<std::vector<glm::vec2>> ParseRoute(const std::string& text, std::string& error);

// The straight move from `from` to `to` comes within WAYPOINT_RADIUS of `point`.
bool Passes(glm::vec2 from, glm::vec2 to, glm::vec2 point);

// Waypoints passed after that move, when `stage` were passed before it.
int Advance(const std::vector<glm::vec2>& route, int stage, glm::vec2 from, glm::vec2 to);

}  // namespace replayfind
