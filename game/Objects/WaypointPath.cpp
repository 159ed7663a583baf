/*
 * Draws dots along the legs between a follower's waypoints and reports the box that encloses them.
 * Both Draw and WorldBounds walk the legs through ForEachLeg, so the box covers the same legs that
 * are drawn. The waypoints are read afresh at each call, so nothing here needs updating when they
 * move.
 */
#include "game/Objects/WaypointPath.h"

#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "game/Objects/WaypointFollower.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(WaypointPath) {
    type.Field("follower", &WaypointPath::follower)
        .Field("dot", &WaypointPath::dot)
        .Field("color", &WaypointPath::color)
        .Field("spacing", &WaypointPath::spacing)
        .Field("sortingLayer", &WaypointPath::sortingLayer)
        .Field("sortingOrder", &WaypointPath::sortingOrder);
}

namespace {

// Calls `visit(from, to)` for each leg of the follower's loop; a loop of two points is one leg
// travelled both ways.
template <typename Visit>
void ForEachLeg(const WaypointFollower& follower, Visit&& visit) {
    const std::size_t count = follower.waypoints.size();
    // Three points give the legs 0-1, 1-2 and 2-0; two give only 0-1, since the way back would
    // draw the same dots twice.
    const std::size_t legs = count < 2 ? 0 : count == 2 ? 1 : count;
    for (std::size_t i = 0; i < legs; ++i) {
        const engine::Transform* from = follower.waypoints[i].Get();
        const engine::Transform* to = follower.waypoints[(i + 1) % count].Get();
        if (from && to) visit(glm::vec2(from->position()), glm::vec2(to->position()));
    }
}

}  // namespace

void WaypointPath::Awake() {
    if (!follower) follower = GetComponent<WaypointFollower>();
}

void WaypointPath::Draw(engine::Renderer& renderer) {
    const WaypointFollower* path = follower.Get();
    // A spacing of 0 or less is refused here because it is the divisor below.
    if (!path || !dot || spacing <= 0) return;
    engine::DrawStyle style;
    style.color = color;
    ForEachLeg(*path, [&](glm::vec2 from, glm::vec2 to) {
        const float length = glm::distance(from, to);
        // A leg of length 2 at spacing 0.5 gets dots at 0, 0.5, 1 and 1.5; its end is left to the
        // next leg's first dot. A leg of zero length gets no steps, so the division by length is
        // never reached.
        const int steps = static_cast<int>(std::floor(length / spacing));
        for (int i = 0; i < steps; ++i) {
            const glm::vec2 at = from + (to - from) * (static_cast<float>(i) * spacing / length);
            renderer.DrawSpriteWorld(dot, glm::translate(glm::mat4(1.0f), glm::vec3(at, 0.0f)), style);
        }
    });
}

bool WaypointPath::WorldBounds(glm::vec2& min, glm::vec2& max) const {
    const WaypointFollower* path = follower.Get();
    if (!path || !dot || color.a <= 0) return false;
    // Starts inside out so that the first leg replaces both corners. Without a leg they stay
    // meaningless, and the false result tells the caller so.
    min = glm::vec2(1e30f);
    max = glm::vec2(-1e30f);
    bool any = false;
    ForEachLeg(*path, [&](glm::vec2 from, glm::vec2 to) {
        min = glm::min(min, glm::min(from, to));
        max = glm::max(max, glm::max(from, to));
        any = true;
    });
    // Dots are centred on the line, so the box grows by half a dot on each side: a leg from (0, 0)
    // to (4, 2) with 0.2 wide dots spans (-0.1, -0.1) to (4.1, 2.1).
    const glm::vec2 half = dot.worldSize() * 0.5f;
    min -= half;
    max += half;
    return any;
}

}  // namespace game
