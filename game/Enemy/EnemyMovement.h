#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Objects/MovementDirection.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace game {

// A patrol back and forth between two edge markers, pausing at each end before it turns. It moves
// the transform itself, not a physics body, and mirrors the art toward the walking direction.
class EnemyMovement : public engine::Behaviour {
public:
    static constexpr const char* movingAnim = "Moving";

    // Looked up on this object at creation when empty.
    engine::Ref<engine::Animator> animator;
    // Patrol bounds; only their x matters, taken before the first frame.
    engine::Ref<engine::Transform> leftEdge;
    engine::Ref<engine::Transform> rightEdge;
    float speed = 2;
    // +1 when the art faces right, -1 when it faces left.
    int defaultSpriteFacing = -1;
    float idleDuration = 1;
    // Anything but right starts leftward.
    MovementDirection initMoveDir = MovementDirection::left;
    // A ranged enemy's projectile holder is mirrored with it.
    bool isRangedEnemy = false;
    engine::Ref<engine::Transform> bulletsHolder;
    bool hasMoveAnim = true;

    glm::vec3 leftEdgePosition{0.0f};
    glm::vec3 rightEdgePosition{0.0f};
    glm::vec3 initScale{1.0f};
    bool movingLeft = true;
    float idleTimer = 0;

    // One frame's step toward -1 (left) or +1 (right), facing that way.
    void MoveInDirection(int direction);
    // One frame of waiting at an end; past idleDuration the direction turns.
    void DirectionChange();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetMoving(bool moving);
};

}  // namespace game
