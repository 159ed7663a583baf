/*
 * Pushes the player's body along a fan axis on each physics step while the player is in the
 * trigger. Entering stores the body in playerRb and resets the force, FixedUpdate applies and then
 * raises it, and leaving clears the body, which stops the push.
 */
#include "game/Objects/Fan.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Fan) {
    type.Field("initForce", &Fan::initForce)
        .Field("maxForce", &Fan::maxForce)
        .Field("forceIncreaseRate", &Fan::forceIncreaseRate)
        .Field("facingDirection", &Fan::facingDirection)
        .Field("playerRb", &Fan::playerRb)
        .Field("currForce", &Fan::currForce)
        .Check(&Fan::CheckDirection);
}

namespace {

// Relies on `none` being the first and `right` the last enumerator; a direction added outside that
// span would be rejected.
bool IsDirection(MovementDirection direction) {
    return direction >= MovementDirection::none && direction <= MovementDirection::right;
}

// The x and y of a 3D axis as a unit vector; zero when the axis points along z (a fan turned
// edge-on has no stream in the plane).
glm::vec2 PlaneUnit(const glm::vec3& axis) {
    const glm::vec2 flat(axis);
    const float length = glm::length(flat);
    // Scaling to length 1 keeps a tilted fan at full strength: an axis of (0.5, 0, 0.87) flattens
    // to (0.5, 0) and becomes (1, 0). The threshold avoids dividing by a length near zero.
    return length > 1e-6f ? flat / length : glm::vec2(0.0f);
}

}  // namespace

glm::vec2 Fan::BlowingDirection() const {
    // A value outside the enumerators matches no case and also ends at the zero vector below.
    switch (facingDirection) {
        case MovementDirection::up:
            return PlaneUnit(transform()->up());
        case MovementDirection::down:
            return -PlaneUnit(transform()->up());
        case MovementDirection::left:
            return -PlaneUnit(transform()->right());
        case MovementDirection::right:
            return PlaneUnit(transform()->right());
        case MovementDirection::none:
            break;
    }
    return glm::vec2(0.0f);
}

bool Fan::CheckDirection(std::string& error) {
    if (IsDirection(facingDirection)) return true;
    error = "facingDirection " + std::to_string(static_cast<int>(facingDirection)) +
            " is none of none, up, down, left, right (0..4)";
    return false;
}

void Fan::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject* object = other.gameObject();
    if (!object->CompareTag(Constants::TAG_PLAYER)) return;
    playerRb = object->GetComponent<engine::Rigidbody2D>();
    currForce = initForce;
}

void Fan::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(Constants::TAG_PLAYER)) return;
    playerRb = nullptr;
    currForce = initForce;
}

void Fan::FixedUpdate() {
    engine::Rigidbody2D* body = playerRb.Get();
    if (!body) return;
    // The direction is worked out anew each step, so a rotating fan turns its stream along. The
    // first step pushes with initForce; with the defaults the force climbs from 10 to about 20 in
    // two seconds.
    body->AddForce(currForce * BlowingDirection());
    // Tested before it grows, so the force may end one step's growth above the maximum.
    if (currForce < maxForce) currForce += forceIncreaseRate * engine::Time::fixedDeltaTime();
}

}  // namespace game
