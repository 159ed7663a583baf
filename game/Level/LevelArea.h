#pragma once

#include <glm/glm.hpp>

namespace game {

// Where level templates are laid out, in the level's own coordinates. The play camera's fixed
// wide view is 28 units tall centred on (10.5, 4); at 16:9 it spans x -14.4..35.4, y -10..18.
// Playable pieces keep to the smaller area inside it: the HUD covers the band above y 15.
struct LevelArea {
    static constexpr glm::vec2 VIEW_CENTER{10.5f, 4.0f};
    static constexpr float VIEW_HALF_HEIGHT = 14.0f;
    static constexpr float VIEW_HALF_WIDTH = VIEW_HALF_HEIGHT * 16.0f / 9.0f;
    static constexpr glm::vec2 VIEW_MIN{VIEW_CENTER.x - VIEW_HALF_WIDTH, VIEW_CENTER.y - VIEW_HALF_HEIGHT};
    static constexpr glm::vec2 VIEW_MAX{VIEW_CENTER.x + VIEW_HALF_WIDTH, VIEW_CENTER.y + VIEW_HALF_HEIGHT};

    static constexpr glm::vec2 PLAY_MIN{-13.0f, -9.0f};
    static constexpr glm::vec2 PLAY_MAX{34.0f, 15.0f};
};

}  // namespace game
