/*
 * Keeps the angle as its own number, advances it each frame and hands it to the body as an
 * absolute rotation. Start seeds that number from the transform and takes the sign from the
 * starting sense. Update flips sign and sense together at a limit, so the two must stay in step.
 */
#include "game/Objects/Pendulum.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Pendulum) {
    type.Field("rb2d", &Pendulum::rb2d)
        .Field("plank", &Pendulum::plank)
        .Field("ball", &Pendulum::ball)
        .Field("closedLoop", &Pendulum::closedLoop)
        .Field("rotationDirection", &Pendulum::rotationDirection)
        .Field("moveSpeed", &Pendulum::moveSpeed)
        .Field("leftAngle", &Pendulum::leftAngle)
        .Field("rightAngle", &Pendulum::rightAngle)
        .Field("movingClockwise", &Pendulum::movingClockwise)
        .Field("direction", &Pendulum::direction)
        .Field("angle", &Pendulum::angle)
        .Check(&Pendulum::CheckBody);
}

float Pendulum::SignedAngle(float degrees) {
    // fmod keeps the sign of its input, hence the shift of negatives: -190 becomes 170, 270
    // becomes -90, and 180 stays 180.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped > 180.0f ? wrapped - 360.0f : wrapped;
}

void Pendulum::Awake() {
    if (!rb2d) rb2d = GetComponent<engine::Rigidbody2D>();
}

bool Pendulum::CheckBody(std::string& error) {
    if (rb2d || GetComponent<engine::Rigidbody2D>()) return true;
    error = "no Rigidbody2D on the object to turn";
    return false;
}

void Pendulum::Start() {
    angle = SignedAngle(transform()->eulerAngles().z);
    // Any value but anticlockwise, none included, starts clockwise.
    movingClockwise = rotationDirection != RotationDirection::anticlockwise;
    direction = movingClockwise ? -1.0f : 1.0f;
}

void Pendulum::Update() {
    angle += moveSpeed * direction * world().time().deltaTime();
    if (!closedLoop) {
        // Each limit is tested only in the sense that approaches it, so a start beyond the other
        // limit swings back in instead of snapping. Overshoot is dropped: with leftAngle -45, an
        // angle of -46 becomes -45.
        if (movingClockwise && angle < leftAngle) {
            angle = leftAngle;
            direction = -direction;
            movingClockwise = false;
        } else if (!movingClockwise && angle > rightAngle) {
            angle = rightAngle;
            direction = -direction;
            movingClockwise = true;
        }
    }
    if (engine::Rigidbody2D* body = rb2d.Get()) body->MoveRotation(angle);
}

}  // namespace game
