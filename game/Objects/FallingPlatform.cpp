/*
 * Runs a platform's fall as a chain: the player's touch starts IEFall, which waits and calls Fall,
 * which starts IEDestroyContainer, which waits again and destroys the piece. With the default
 * delays a touch at 0 s leads to the fall at 2.5 s and the destruction at 5.5 s.
 */
#include "game/Objects/FallingPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"
#include "engine/render/Animator.h"
#include "game/Objects/ReleasePlayer.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(FallingPlatform) {
    type.Field("container", &FallingPlatform::container)
        .Field("rb", &FallingPlatform::rb)
        .Field("animator", &FallingPlatform::animator)
        .Field("springJoint", &FallingPlatform::springJoint)
        .Field("fallDelay", &FallingPlatform::fallDelay)
        .Field("destroyDelay", &FallingPlatform::destroyDelay);
}

void FallingPlatform::Awake() {
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!springJoint) springJoint = GetComponent<engine::SpringJoint2D>();
}

void FallingPlatform::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag(Constants::TAG_PLAYER)) return;
    // Spring and body change in the same call, so the body does not spend a physics step dynamic
    // without the spring holding it.
    if (engine::SpringJoint2D* spring = springJoint.Get()) spring->SetEnabled(true);
    if (engine::Rigidbody2D* body = rb.Get()) body->SetBodyType(engine::RigidbodyType2D::Dynamic);
    if (engine::Animator* anim = animator.Get(); anim && anim->HasParameter(touchedAnim))
        anim->SetTrigger(touchedAnim);
    // Each touch starts its own countdown and cancels none: touches at 0 s and 1 s call Fall at
    // 2.5 s and 3.5 s.
    StartCoroutine(IEFall());
}

engine::Routine FallingPlatform::IEFall() {
    co_await engine::WaitForSeconds(fallDelay);
    Fall();
}

void FallingPlatform::Fall() {
    if (engine::SpringJoint2D* spring = springJoint.Get()) spring->SetEnabled(false);
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(fallingAnim);
    StartCoroutine(IEDestroyContainer());
}

engine::Routine FallingPlatform::IEDestroyContainer() {
    co_await engine::WaitForSeconds(destroyDelay);
    engine::GameObject* piece = container ? container.Get() : gameObject();
    // A moving platform may fall too, with the player riding it.
    ReleasePlayer(*piece);
    // Must come after ReleasePlayer, or a player still parented under the piece would be destroyed
    // with it.
    world().Destroy(piece);
}

}  // namespace game
