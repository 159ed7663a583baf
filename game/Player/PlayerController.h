#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class Rigidbody2D;
struct Collision2D;
}  // namespace engine

namespace game {

class PlayerContext;
class PlayerLife;
class PlayerMovement;

// The front the level loop places and resets the player through, and the finish freezes it
// through. Any contact with an object tagged "Trap" kills.
class PlayerController : public Singleton<PlayerController> {
public:
    // Looked up on the same object on creation when empty.
    engine::Ref<PlayerLife> playerLife;
    engine::Ref<PlayerMovement> playerMovement;

    // The level and scene the player plays in, handed on to the movement and the life.
    void SetContext(const std::shared_ptr<PlayerContext>& context);
    void SetPosition(glm::vec3 pos);
    // The movement body's gravity scale, recorded by PlayerLife as the level's gravity.
    void SetGravity(float gravityScale);
    // Alive again: not dying, free to move, a dynamic body.
    void ResetState();
    // Dynamic when active, static (frozen in place) otherwise.
    void SetActiveRigidBody(bool active);

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    engine::Rigidbody2D* Body();

    engine::Ref<engine::Rigidbody2D> m_body;
};

}  // namespace game
