#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider2D;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class CheckpointManager;

// The end of a level: the player touching it (alive) is frozen standing on it and the level
// loop's completion starts. It fires once.
class Finish : public engine::Behaviour {
public:
    static constexpr const char* onCompleteAnim = "OnComplete";
    static constexpr float REPLACE_DELAY = 0.3f;
    // Where the player stands, in the finish's local space.
    static inline const glm::vec3 PLAYER_LOCAL_POSITION{0.0f, 0.4f, 0.0f};

    // Looked up on this object at creation when empty.
    engine::Ref<engine::Animator> animator;
    // Switched off when the level is completed.
    engine::Ref<engine::GameObject> confetti;
    bool levelCompleted = false;
    // The scene's CheckpointManager, looked up at creation when empty.
    engine::Ref<CheckpointManager> checkpointManager;

    void CompleteLevel();

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    void PlacePlayer(engine::Transform& player);
};

}  // namespace game
