/*
 * Walks an enemy between two x positions recorded at start. Each Update either steps through
 * MoveInDirection or, once past the edge it walks toward, waits in DirectionChange until
 * movingLeft flips. Both share idleTimer, which only walking resets, and both report to the
 * animator through SetMoving.
 */
#include "game/Enemy/EnemyMovement.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(EnemyMovement) {
    type.Field("animator", &EnemyMovement::animator)
        .Field("leftEdge", &EnemyMovement::leftEdge)
        .Field("rightEdge", &EnemyMovement::rightEdge)
        .Field("speed", &EnemyMovement::speed)
        .Field("defaultSpriteFacing", &EnemyMovement::defaultSpriteFacing)
        .Field("idleDuration", &EnemyMovement::idleDuration)
        .Field("initMoveDir", &EnemyMovement::initMoveDir)
        .Field("isRangedEnemy", &EnemyMovement::isRangedEnemy)
        .Field("bulletsHolder", &EnemyMovement::bulletsHolder)
        .Field("hasMoveAnim", &EnemyMovement::hasMoveAnim)
        .Field("leftEdgePosition", &EnemyMovement::leftEdgePosition)
        .Field("rightEdgePosition", &EnemyMovement::rightEdgePosition)
        .Field("initScale", &EnemyMovement::initScale)
        .Field("movingLeft", &EnemyMovement::movingLeft)
        .Field("idleTimer", &EnemyMovement::idleTimer)
        .Method("MoveInDirection", &EnemyMovement::MoveInDirection)
        .Method("DirectionChange", &EnemyMovement::DirectionChange);
}

namespace {
// An unset edge counts as the world origin, so that end of the patrol lies at x 0.
glm::vec3 EdgePosition(const engine::Transform* edge) {
    if (!edge) return glm::vec3(0.0f);
    const glm::vec3 p = edge->position();
    return {p.x, p.y, 0.0f};
}
}  // namespace

void EnemyMovement::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    initScale = transform()->localScale();
}

void EnemyMovement::Start() {
    movingLeft = initMoveDir != MovementDirection::right;
    // Copied once, so the bounds stay put even if the markers later move along with the enemy.
    leftEdgePosition = EdgePosition(leftEdge.Get());
    rightEdgePosition = EdgePosition(rightEdge.Get());
}

void EnemyMovement::Update() {
    const float x = transform()->position().x;
    if (movingLeft) {
        // Only the edge ahead is tested, before the step. The enemy may therefore overshoot by up
        // to one step, and can still walk back in after turning.
        if (x >= leftEdgePosition.x) {
            MoveInDirection(-1);
        } else {
            DirectionChange();
        }
    } else if (x <= rightEdgePosition.x) {
        MoveInDirection(1);
    } else {
        DirectionChange();
    }
}

void EnemyMovement::MoveInDirection(int direction) {
    idleTimer = 0;
    SetMoving(true);
    engine::Transform* t = transform();
    // The absolute value keeps the facing independent of the sign of the starting scale. Art
    // facing left (-1) that walks right (1) gets a negative x and is mirrored; walking left gives
    // a positive x.
    const glm::vec3 scale{std::abs(initScale.x) * static_cast<float>(direction * defaultSpriteFacing),
                          initScale.y, initScale.z};
    if (t->localScale() != scale) t->SetLocalScale(scale);
    if (isRangedEnemy) {
        if (engine::Transform* holder = bulletsHolder.Get()) {
            if (holder->localScale() != -scale) holder->SetLocalScale(-scale);
        }
    }
    glm::vec3 position = t->position();
    position.x += world().time().deltaTime() * static_cast<float>(direction) * speed;
    t->SetPosition(position);
}

void EnemyMovement::DirectionChange() {
    SetMoving(false);
    idleTimer += world().time().deltaTime();
    // With idleDuration 1 and frames of 0.25 s, the fourth frame reaches exactly 1 and still
    // waits; the fifth turns.
    if (idleTimer > idleDuration) movingLeft = !movingLeft;
}

// RangedEnemy::Update switches the patrol off while it sees the player. Update no longer runs
// then, so the walking animation has to be stopped here.
void EnemyMovement::OnDisable() {
    SetMoving(false);
}

void EnemyMovement::SetMoving(bool moving) {
    if (!hasMoveAnim) return;
    if (engine::Animator* anim = animator.Get()) anim->SetBool(movingAnim, moving);
}

}  // namespace game
