#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

// Spins its object by `rotation` degrees per second about x, y and z, as Euler angles about its
// own axes (Self) or the world's.
class Rotate_Auto : public engine::Behaviour {
public:
    glm::vec3 rotation{0.0f};
    engine::Space space = engine::Space::Self;

    void Update() override;
};

}  // namespace game
