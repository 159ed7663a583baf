/*
 * Steps the object towards the current waypoint and moves the index on, wrapping at the end, once
 * the target is near enough. The index is the only state carried between steps. CheckIndex reports
 * a bad starting index, and FixedUpdate repairs it.
 */
#include "game/Objects/WaypointFollower.h"

#include <glm/glm.hpp>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(WaypointFollower) {
    type.Field("waypoints", &WaypointFollower::waypoints)
        .Field("closingDistance", &WaypointFollower::closingDistance)
        .Field("currWaypointIndex", &WaypointFollower::currWaypointIndex)
        .Field("speed", &WaypointFollower::speed)
        .Check(&WaypointFollower::CheckIndex);
}

namespace {

glm::vec2 MoveTowards(glm::vec2 from, glm::vec2 to, float maxDistance) {
    const glm::vec2 delta = to - from;
    const float distance = glm::length(delta);
    // Landing exactly on the target prevents overshoot. The zero test guards the division below
    // when maxDistance is negative.
    if (distance <= maxDistance || distance == 0.0f) return to;
    return from + delta / distance * maxDistance;
}

}  // namespace

bool WaypointFollower::CheckIndex(std::string& error) {
    const auto count = static_cast<std::int32_t>(waypoints.size());
    // With no waypoints any index passes, because FixedUpdate returns before using it. With three,
    // 0 to 2 pass.
    if (count == 0 || (currWaypointIndex >= 0 && currWaypointIndex < count)) return true;
    error = "currWaypointIndex " + std::to_string(currWaypointIndex) + " is outside the " +
            std::to_string(count) + " waypoints";
    return false;
}

void WaypointFollower::FixedUpdate() {
    const auto count = static_cast<std::int32_t>(waypoints.size());
    if (count == 0) return;
    // An index the data put outside the loop (reported as the level loaded) starts it over.
    if (currWaypointIndex < 0 || currWaypointIndex >= count) currWaypointIndex = 0;
    const glm::vec2 position(transform()->position());
    const engine::Transform* target = waypoints[static_cast<std::size_t>(currWaypointIndex)].Get();
    if (!target) return;
    // The comparison is strict, so closingDistance must be above 0 for a target to count as
    // reached. The index moves on before the step is taken, so the object heads for the next
    // waypoint without pausing.
    if (glm::distance(position, glm::vec2(target->position())) < closingDistance) {
        currWaypointIndex = (currWaypointIndex + 1) % count;
        target = waypoints[static_cast<std::size_t>(currWaypointIndex)].Get();
        if (!target) return;
    }
    const glm::vec2 next =
        MoveTowards(position, glm::vec2(target->position()), speed * world().time().deltaTime());
    transform()->SetPosition({next, 0.0f});
}

}  // namespace game
