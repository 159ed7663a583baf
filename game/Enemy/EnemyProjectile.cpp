#include "game/Enemy/EnemyProjectile.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Animator.h"
#include "game/Objects/KillPlayer.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(EnemyProjectile) {
    type.Field("animator", &EnemyProjectile::animator)
        .Field("coll", &EnemyProjectile::coll)
        .Field("projectileDir", &EnemyProjectile::projectileDir)
        .Field("speed", &EnemyProjectile::speed)
        .Field("resetTime", &EnemyProjectile::resetTime)
        .Field("lifetime", &EnemyProjectile::lifetime)
        .Field("hit", &EnemyProjectile::hit)
        .Method("ActivateProjectile", &EnemyProjectile::ActivateProjectile)
        .Method("Deactivate", &EnemyProjectile::Deactivate)
        .Check(&EnemyProjectile::CheckDirection);
}

void EnemyProjectile::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!coll) coll = GetComponent<engine::BoxCollider2D>();
}

bool EnemyProjectile::CheckDirection(std::string& error) {
    if (projectileDir >= MovementDirection::none && projectileDir <= MovementDirection::right) return true;
    error = "projectileDir " + std::to_string(static_cast<int>(projectileDir)) +
            " is none of none, up, down, left, right (0..4)";
    return false;
}

void EnemyProjectile::ActivateProjectile() {
    engine::GameObject* self = gameObject();
    // A projectile taken back in flight, or while it explodes, leaves the air first, so its
    // explosion starts over in flight and its contacts begin anew where it reappears.
    if (self->activeSelf()) self->SetActive(false);
    hit = false;
    lifetime = 0;
    self->SetActive(true);
    if (engine::BoxCollider2D* collider = coll.Get()) collider->SetEnabled(true);
}

void EnemyProjectile::Deactivate() {
    gameObject()->SetActive(false);
}

void EnemyProjectile::FixedUpdate() {
    if (hit) return;
    Move();
    lifetime += world().time().deltaTime();
    if (lifetime > resetTime) gameObject()->SetActive(false);
}

void EnemyProjectile::Move() {
    const float s = speed * world().time().deltaTime();
    glm::vec3 local{0.0f};
    switch (projectileDir) {
        case MovementDirection::none:
        case MovementDirection::left:
        case MovementDirection::right:
            local.x = s;
            break;
        case MovementDirection::up:
        case MovementDirection::down:
            local.y = s;
            break;
        default:
            return;
    }
    engine::Transform* t = transform();
    // Along its own axes by its rotation alone: a mirrored holder does not turn the flight.
    t->Translate(t->TransformDirection(local));
    // The trace costs a formatted line a frame, so it is written only while someone reads it.
    if (engine::Log::Enabled()) {
        const glm::vec3 world = t->position();
        const glm::vec3 own = t->localPosition();
        engine::Log::Info("bullet localtion: {} : {}", world.x, world.y);
        engine::Log::Info("bullet local localtion: {} : {}", own.x, own.y);
    }
}

void EnemyProjectile::OnTriggerEnter2D(engine::Collider2D& other) {
    hit = true;
    KillPlayer(other.gameObject());
    if (engine::BoxCollider2D* collider = coll.Get()) collider->SetEnabled(false);
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(explodeAnim);
}

}  // namespace game
