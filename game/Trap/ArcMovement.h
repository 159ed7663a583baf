#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

// The marker a teleport flies from its entry portal to its exit while the player is away: along
// a parabola whose height is drawn anew for every trip (a negative one dips below the straight
// line). It flies while its object is active and stays put without both end points.
class ArcMovement : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> endPoint;
    // Bound of the random height of a trip.
    float height = 5;
    // The teleport replaces it with its own flight time.
    float duration = 3;
    // This trip's height, drawn from -height..height.
    float randomHeight = 0;
    float timeElapsed = 0;

    // The lerp from start to end at t (clamped to 0..1), raised by (1 - (2t - 1)^2) * height: level
    // with the ends at t 0 and 1, `height` above the line at t 0.5.
    static glm::vec3 CalculateArcPoint(glm::vec3 start, glm::vec3 end, float height, float t);

    void Update() override;
};

}  // namespace game
