/*
 * Turns the object a little each frame, scaled by the frame time so the rate does not depend on
 * the frame rate.
 */
#include "game/Objects/Rotate.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Rotate) {
    type.Field("speed", &Rotate::speed).Field("rotationDirection", &Rotate::rotationDirection);
}

void Rotate::Update() {
    if (rotationDirection == RotationDirection::none) return;
    const float sign = rotationDirection == RotationDirection::anticlockwise ? 1.0f : -1.0f;
    // The default speed of 0.2 gives 72 degrees per second, negative for clockwise.
    transform()->Rotate({0.0f, 0.0f, sign * speed * 360.0f * world().time().deltaTime()});
}

}  // namespace game
