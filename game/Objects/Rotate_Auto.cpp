/*
 * Applies a per-second Euler rotation scaled by frame time, in the chosen space, and skips the
 * transform entirely when the rotation is zero.
 */
#include "game/Objects/Rotate_Auto.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Rotate_Auto) {
    type.Field("rotation", &Rotate_Auto::rotation).Field("space", &Rotate_Auto::space);
}

void Rotate_Auto::Update() {
    if (rotation == glm::vec3(0.0f)) return;
    transform()->Rotate(rotation * world().time().deltaTime(), space);
}

}  // namespace game
