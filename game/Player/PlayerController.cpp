/*
 * Passes requests from outside on to the movement, the life and the bounds guard of the same
 * object, and turns contact with a trap into a death. A part that is absent is skipped and the
 * others still get the call. The body type is shared state: a static body holds the player in
 * place and also makes PlayerLife::Die return early.
 */
#include "game/Player/PlayerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Player/LevelBoundsGuard.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerMovement.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(PlayerController) {
    type.Field("IsPersistence", &PlayerController::IsPersistence)
        .Field("playerLife", &PlayerController::playerLife)
        .Field("playerMovement", &PlayerController::playerMovement)
        .Method("SetGravity", &PlayerController::SetGravity)
        .Method("ResetState", &PlayerController::ResetState)
        .Method("SetActiveRigidBody", &PlayerController::SetActiveRigidBody);
}

void PlayerController::Awake() {
    Singleton<PlayerController>::Awake();
    // The base class can leave this object destroyed, and then there is nothing to set up.
    if (gameObject()->IsDestroyed()) return;
    if (!playerLife) playerLife = GetComponent<PlayerLife>();
    if (!playerMovement) playerMovement = GetComponent<PlayerMovement>();
}

engine::Rigidbody2D* PlayerController::Body() {
    // Found on first use and kept; while there is no body, each call looks again.
    if (!m_body) m_body = GetComponent<engine::Rigidbody2D>();
    return m_body.Get();
}

void PlayerController::SetContext(const std::shared_ptr<PlayerContext>& context) {
    if (PlayerMovement* movement = playerMovement.Get()) movement->SetContext(context);
    if (PlayerLife* life = playerLife.Get()) life->SetContext(context);
    if (LevelBoundsGuard* guard = GetComponent<LevelBoundsGuard>()) guard->SetContext(context);
}

void PlayerController::SetPosition(glm::vec3 pos) {
    transform()->SetPosition(pos);
}

void PlayerController::SetGravity(float gravityScale) {
    // The movement writes the scale to its body first, because UpdateGravity reads it back from
    // the body. The other way round, the life would record the old scale and restore that one at
    // the next respawn.
    if (PlayerMovement* movement = playerMovement.Get()) movement->SetGravity(gravityScale);
    if (PlayerLife* life = playerLife.Get()) life->UpdateGravity();
}

void PlayerController::ResetState() {
    if (PlayerLife* life = playerLife.Get()) life->SetIsDying(false);
    if (PlayerMovement* movement = playerMovement.Get()) movement->SetCanMove(true);
    // Undoes SetActiveRigidBody(false); left static, the character could neither move nor die.
    if (engine::Rigidbody2D* body = Body()) body->SetBodyType(engine::RigidbodyType2D::Dynamic);
}

void PlayerController::SetActiveRigidBody(bool active) {
    engine::Rigidbody2D* body = Body();
    if (!body) return;
    body->SetBodyType(active ? engine::RigidbodyType2D::Dynamic : engine::RigidbodyType2D::Static);
}

void PlayerController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag(Constants::TAG_TRAP)) return;
    if (PlayerLife* life = playerLife.Get()) life->Die();
}

}  // namespace game
