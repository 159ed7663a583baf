#pragma once

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace game {

class WaypointFollower;

// Draws the loop a waypoint follower travels as a faint line of dots, so the player can read
// where a moving platform or saw will go.
class WaypointPath : public engine::Renderable {
public:
    // Looked up on this object at creation when empty.
    engine::Ref<WaypointFollower> follower;
    engine::Sprite dot;
    engine::Color color{0.12f, 0.14f, 0.2f, 0.35f};
    // World units between dots.
    float spacing = 0.5f;

    void Awake() override;
    void Draw(engine::Renderer& renderer) override;
    bool WorldBounds(glm::vec2& min, glm::vec2& max) const override;
};

}  // namespace game
