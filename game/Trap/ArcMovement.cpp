/*
 * Carries its object along a parabola between two points: Update turns elapsed time into a
 * fraction of the trip, and CalculateArcPoint turns that fraction into a position. Portal shares
 * its state, drawing randomHeight before a trip and clearing the end points and timeElapsed after
 * a reusable one.
 */
#include "game/Trap/ArcMovement.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(ArcMovement) {
    type.Field("startPoint", &ArcMovement::startPoint)
        .Field("endPoint", &ArcMovement::endPoint)
        .Field("height", &ArcMovement::height)
        .Field("duration", &ArcMovement::duration)
        .Field("randomHeight", &ArcMovement::randomHeight)
        .Field("timeElapsed", &ArcMovement::timeElapsed);
}

glm::vec3 ArcMovement::CalculateArcPoint(glm::vec3 start, glm::vec3 end, float height, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    glm::vec3 point = glm::mix(start, end, t);
    const float centred = 2 * t - 1;
    // At t 0.25, centred is -0.5 and the factor 0.75, so a height of 4 lifts the point by 3.
    point.y += (1 - centred * centred) * height;
    return point;
}

void ArcMovement::Update() {
    engine::Transform* from = startPoint.Get();
    engine::Transform* to = endPoint.Get();
    // Returns before time is added, so a trip does not use up its duration while an end point is
    // missing.
    if (!from || !to) return;
    timeElapsed += world().time().deltaTime();
    // A flight without time is over at once.
    const float t = duration > 0 ? timeElapsed / duration : 1.0f;
    transform()->SetPosition(CalculateArcPoint(from->position(), to->position(), randomHeight, t));
}

}  // namespace game
