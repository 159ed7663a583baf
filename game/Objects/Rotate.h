#pragma once

#include "engine/core/Component.h"
#include "game/Objects/RotationDirection.h"

namespace game {

// Spins its object about its own z axis at `speed` turns per second: counter-clockwise for
// anticlockwise, clockwise for clockwise and any other value but none, which holds it still.
class Rotate : public engine::Behaviour {
public:
    float speed = 0.2f;
    RotationDirection rotationDirection = RotationDirection::clockwise;

    void Update() override;
};

}  // namespace game
