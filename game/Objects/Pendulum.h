#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Objects/RotationDirection.h"

namespace engine {
class Rigidbody2D;
class Transform;
}  // namespace engine

namespace game {

// Turns its body about z at a constant angular speed: full circles on a closed loop, else back
// and forth between two angles, turning sharply at each. Angle 0 hangs straight down.
class Pendulum : public engine::Behaviour {
public:
    // Looked up on this object at creation when empty; turned by rotation moves of the physics.
    engine::Ref<engine::Rigidbody2D> rb2d;
    // The top and the weight; level data names them, nothing in play reads them.
    engine::Ref<engine::Transform> plank;
    engine::Ref<engine::Transform> ball;
    bool closedLoop = true;
    // The sense it starts in.
    RotationDirection rotationDirection = RotationDirection::clockwise;
    // Degrees per second.
    float moveSpeed = 0.0f;
    // Reached while moving clockwise.
    float leftAngle = 0.0f;
    // Reached while moving anticlockwise.
    float rightAngle = 0.0f;
    bool movingClockwise = true;
    float direction = -1.0f;
    float angle = 0.0f;

    // An angle in degrees mapped into (-180, 180].
    static float SignedAngle(float degrees);

    void Awake() override;
    // A pendulum with no body to turn is a load error of the template.
    bool CheckBody(std::string& error);
    void Start() override;
    void Update() override;
};

}  // namespace game
