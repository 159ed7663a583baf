#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Objects/MovementDirection.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace game {

// An air stream (the object's trigger area) that pushes the player along one of the fan's own
// axes with a force that grows while the player stays in it and starts again at each entry.
class Fan : public engine::Behaviour {
public:
    float initForce = 10.0f;
    float maxForce = 20.0f;
    // Force per second while the player stays in the stream.
    float forceIncreaseRate = 5.0f;
    // Relative to the fan's own rotation.
    MovementDirection facingDirection = MovementDirection::up;
    engine::Ref<engine::Rigidbody2D> playerRb;
    float currForce = 0.0f;

    // The unit vector the fan blows along now; zero for `none`.
    glm::vec2 BlowingDirection() const;

    // A direction outside the five is a load error of the template (it still loads and blows
    // with no force).
    bool CheckDirection(std::string& error);
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
    void FixedUpdate() override;
};

}  // namespace game
