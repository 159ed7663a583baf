#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;

// Makes the colliders on its object one-way: a contact whose normal (from the platform toward
// the other body) lies outside `surfaceArc` around the platform's up axis is ignored, and stays
// ignored for as long as the two keep touching, so a body jumping up through the platform
// passes and one landing on it is held. Turning `useOneWay` off (or disabling the effector)
// makes the platform solid from every side from the next step on.
class PlatformEffector2D final : public Behaviour {
public:
    bool useOneWay = true;
    // Degrees; 180 accepts the whole upper half.
    float surfaceArc = 180.0f;
    // Degrees added to the object's rotation to give the up axis.
    float rotationalOffset = 0.0f;

    void OnEnable() override;
    void OnDisable() override;

    // Whether a contact with this normal (pointing from the platform to the other body) may act.
    bool Accepts(const glm::vec2& normal) const;

private:
    void Link(bool linked);
};

}  // namespace engine
