#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace replayfind {

// What the search reads from one `dump` of the running game.
struct Probe {
    long frame = 0;
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    bool canMove = false;
    int lives = 0;
    // The finish was touched: the level-complete event went out or the level reached grew.
    bool completed = false;
};

// Reads a dump of a run on `level`; empty, with `error` naming the missing part, when the dump
// lacks the player, the user record or the frame.
std::optional<Probe> ReadProbe(const nlohmann::json& dump, int level, std::string& error);

}  // namespace replayfind
