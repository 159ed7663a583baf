#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/input/InputAction.h"
#include "engine/physics/Bounds2D.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/Sprite.h"
#include "game/Player/CharacterActionState.h"
#include "game/Player/MovementState.h"

namespace engine {
class Animator;
class BoxCollider2D;
class GameObject;
class ParticleSystem;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

namespace game {

class PlayerContext;
class PlayerTutorial;

// Moves the player's character: a run force toward a target speed, ground and air jumps, wall
// slides and wall jumps, a timed dash with an after-image trail, slippery ground that keeps the
// character sliding, jumps that flip gravity on flip levels, and the animation trigger of the
// moment. The Player map's Move, Jump, Dash and Pause actions arrive through the four Read/
// Toggle handlers; the on-screen arrows through ReadHorizontalMovementScreen.
class PlayerMovement : public engine::Behaviour {
public:
    using CallbackContext = engine::InputAction::CallbackContext;

    // --- components on the player's object (looked up on creation when left empty)
    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<engine::BoxCollider2D> playerCollider;
    engine::Ref<engine::SpriteRenderer> charSprite;
    engine::Ref<engine::Animator> animator;

    // --- template references
    engine::Ref<engine::ParticleSystem> dustEffect;
    engine::Ref<engine::ParticleSystem> dashEffect;
    engine::Ref<engine::ParticleSystem> jumpEffect;
    engine::Ref<engine::GameObject> groundCheck;
    // A child of the player, kept at ground level under it.
    engine::Ref<engine::GameObject> dieEffectPlane;

    // --- tuning (the character's values come in through SetData)
    float moveSpeed = 7;
    float runAcceleration = 0;
    float runDecceleration = 0;
    // Factors on the run rates while CanMove is false (the wall-jump lockout).
    float accelInAir = 1;
    float deccelInAir = 1;
    float jumpForce = 14;
    float extraJumpForce = 10;
    int maxAirJumpCnt = 1;
    float dashSpeed = 21;  // 0 or less: no dash
    float dashDuration = 0.2f;
    float dashCooldownDuration = 1;
    engine::LayerMask groundLayer;
    engine::LayerMask sliperyGroundLayer;
    bool canWallGrab = false;
    float grabCheckRadius = 0.2f;
    glm::vec2 grabRightOffset{0.5f, -0.4f};
    glm::vec2 grabLeftOffset{-0.5f, -0.4f};
    float wallSlideSpeed = 2.5f;
    glm::vec2 wallJumpForce{15, 15};
    // A ground jump is still taken this long after the character walked off the ground.
    float coyoteTime = 0;
    // A press in the air with no jump left is kept this long: landing within it jumps.
    float jumpBufferTime = 0;

    // --- run-time state
    float dirX = 0;
    float dirXInput = 0;
    float currentDirX = 0;
    bool isOnSlipperyGround = false;
    float runAccelAmount = 0;
    float runDeccelAmount = 0;
    int airJumpCnt = 0;
    bool isDashing = false;
    float dashTimer = 0;
    float dashCoolDownTimer = 0;
    bool isFlip = false;
    MovementState playerState = MovementState::idle;

    // The level and scene it plays in (PlayerController hands it on at every spawn).
    void SetContext(std::shared_ptr<PlayerContext> context) { m_context = std::move(context); }

    bool CanMove() const { return m_canMove; }
    void SetCanMove(bool canMove) { m_canMove = canMove; }
    CharacterActionState CurrentCharacterAction() const { return m_currentCharacterActionState; }
    // Stores the state and shows it: "sit" faces left first, "die" hides the sprite without a
    // trigger, every other state fires the trigger of its name.
    void SetCurrentCharacterAction(CharacterActionState state);

    // --- input handlers
    void ReadHorizontalMovement(const CallbackContext& context);
    // The on-screen arrows: left wins over right; neither hands back to the device input.
    void ReadHorizontalMovementScreen(bool isLeftOn, bool isRightOn);
    void ReadJump(const CallbackContext& context);
    void ReadDash(const CallbackContext& context);
    void TogglePauseState(const CallbackContext& context);

    // A bounce (a stomped enemy): the vertical speed becomes `jumpF`.
    void AddJumpForce(float jumpF);
    // The chosen character's values: any record with the catalogue entry's fields (charSprite,
    // animatorController, moveSpeed, jumpForce, extraJumpForce, maxAirJumpCnt, dashSpeed,
    // dashDuration, dashCooldownDuration, canWallGrab, grabCheckRadius, grabRightOffset,
    // grabLeftOffset, wallSlideSpeed, wallJumpForce).
    template <typename CharacterData>
    void SetData(const CharacterData& charData);
    // Relative changes: call with true, then with false, to get the same values back.
    void JumpCheat(bool isEnabled);
    // Activates the effect's object when inactive, then plays it unless it is still emitting.
    void PlayParticleEffect(engine::ParticleSystem* effect);
    // `reset`: face right; otherwise turn around.
    void Flip(bool reset);
    bool IsGrounded() const;
    bool IsSlipperyGrounded(bool flipped);
    bool IsOnWall() const;
    // CanMove is false for `time` seconds of game time. A timer the frame checks rather than a
    // routine, so a wall jump in play allocates nothing.
    void DisableMovement(float time);
    void SetGravity(float gravityScale);
    void SetPlayerColor(const engine::Color& newColor);
    bool FacingLeft() const;
    // The character's sprite and animation controller (the animator starts over with it).
    void SetLook(const engine::Sprite& sprite, const engine::AnimatorControllerRef& controller);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // The run force of one step, given the step's probes (the force moves nothing before the
    // physics step, so the probes hold for the whole of FixedUpdate).
    void Move(float lerpAmount, bool grounded, bool onWall);
    // False when a flip level turns the press down (still rising): it then costs no jump.
    bool Jump(float jumpF, bool isDoubleJump);
    // The jump with `jumpForce`, its effect and the tutorial's report, without the air-jump count;
    // returns what Jump does.
    bool GroundJump();
    void ReportGroundJump();
    void UpdateJumpWindows(bool grounded, float dt);
    void EndLockout();
    void WallSlide();
    void WallJump();
    void StartDash();
    void Dash();
    void ResetDash();
    void UpdateAnimationState();
    void CheckGroundDistance();
    engine::Bounds2D ProbeBox() const;
    engine::LayerMask AnyGround() const { return {groundLayer.bits | sliperyGroundLayer.bits}; }
    bool IsFlipLevel() const;
    PlayerTutorial* Tutorial() const;

    std::shared_ptr<PlayerContext> m_context;
    bool m_canMove = true;
    // The game clock at which a DisableMovement lockout ends; negative while there is none.
    double m_lockedUntil = -1;
    // What is left of the coyote time and of a buffered press, in seconds.
    float m_coyoteLeft = 0;
    float m_jumpBufferLeft = 0;
    // A ground jump since the character last was in the air.
    bool m_groundJumped = false;
    CharacterActionState m_currentCharacterActionState = CharacterActionState::idle;
};

template <typename CharacterData>
void PlayerMovement::SetData(const CharacterData& charData) {
    SetLook(charData.charSprite, charData.animatorController);
    moveSpeed = charData.moveSpeed;
    jumpForce = charData.jumpForce;
    extraJumpForce = charData.extraJumpForce;
    maxAirJumpCnt = charData.maxAirJumpCnt;
    dashSpeed = charData.dashSpeed;
    dashDuration = charData.dashDuration;
    dashCooldownDuration = charData.dashCooldownDuration;
    canWallGrab = charData.canWallGrab;
    grabCheckRadius = charData.grabCheckRadius;
    grabRightOffset = charData.grabRightOffset;
    grabLeftOffset = charData.grabLeftOffset;
    wallSlideSpeed = charData.wallSlideSpeed;
    wallJumpForce = charData.wallJumpForce;
}

}  // namespace game
