#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

// Moves its object round a closed loop of waypoints at a steady speed, in x and y, one physics
// step at a time; the object is kept at z = 0. Without waypoints it stays where it is.
class WaypointFollower : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> waypoints;
    // A target nearer than this counts as reached.
    float closingDistance = 0.1f;
    std::int32_t currWaypointIndex = 0;
    float speed = 2.0f;

    void FixedUpdate() override;
    // A load error for a starting index outside the loop.
    bool CheckIndex(std::string& error);
};

}  // namespace game
