/*
 * Moves and animates the character from input callbacks, frames and physics steps. The callbacks
 * store a direction, jump at once or start a dash. FixedUpdate probes ground and wall, then uses
 * that one answer to run, slide, advance the dash and keep the jump windows, in an order that
 * matters. Update chooses the animation and ends the short loss of control after a wall jump. The
 * flag m_canMove joins these paths: while it is false, jumps, slides and animation choices stop
 * and the run force is scaled.
 */
#include "game/Player/PlayerMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputHandlers.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/Audio/AudioManager.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Player/PlayerContext.h"
#include "game/Player/PlayerTutorial.h"
#include "game/Player/Shadows.h"

namespace game {

TRICKSTEP_REGISTER_ENUM(CharacterActionState, {{"idle", CharacterActionState::idle},
                                               {"kick", CharacterActionState::kick},
                                               {"attack", CharacterActionState::attack},
                                               {"damage", CharacterActionState::damage},
                                               {"walk", CharacterActionState::walk},
                                               {"run", CharacterActionState::run},
                                               {"push", CharacterActionState::push},
                                               {"pull", CharacterActionState::pull},
                                               {"jump", CharacterActionState::jump},
                                               {"win", CharacterActionState::win},
                                               {"die", CharacterActionState::die},
                                               {"sit", CharacterActionState::sit}});

TRICKSTEP_REGISTER_ENUM(MovementState, {{"idle", MovementState::idle},
                                        {"running", MovementState::running},
                                        {"jumping", MovementState::jumping},
                                        {"falling", MovementState::falling},
                                        {"doubleJumping", MovementState::doubleJumping},
                                        {"wallSliding", MovementState::wallSliding}});

TRICKSTEP_REGISTER_COMPONENT(PlayerMovement) {
    type.Field("rb", &PlayerMovement::rb)
        .Field("playerCollider", &PlayerMovement::playerCollider)
        .Field("charSprite", &PlayerMovement::charSprite)
        .Field("animator", &PlayerMovement::animator)
        .Field("dustEffect", &PlayerMovement::dustEffect)
        .Field("dashEffect", &PlayerMovement::dashEffect)
        .Field("jumpEffect", &PlayerMovement::jumpEffect)
        .Field("groundCheck", &PlayerMovement::groundCheck)
        .Field("dieEffectPlane", &PlayerMovement::dieEffectPlane)
        .Field("moveSpeed", &PlayerMovement::moveSpeed)
        .Field("runAcceleration", &PlayerMovement::runAcceleration)
        .Field("runDecceleration", &PlayerMovement::runDecceleration)
        .Field("accelInAir", &PlayerMovement::accelInAir)
        .Field("deccelInAir", &PlayerMovement::deccelInAir)
        .Field("jumpForce", &PlayerMovement::jumpForce)
        .Field("extraJumpForce", &PlayerMovement::extraJumpForce)
        .Field("maxAirJumpCnt", &PlayerMovement::maxAirJumpCnt)
        .Field("dashSpeed", &PlayerMovement::dashSpeed)
        .Field("dashDuration", &PlayerMovement::dashDuration)
        .Field("dashCooldownDuration", &PlayerMovement::dashCooldownDuration)
        .Field("groundLayer", &PlayerMovement::groundLayer)
        .Field("sliperyGroundLayer", &PlayerMovement::sliperyGroundLayer)
        .Field("canWallGrab", &PlayerMovement::canWallGrab)
        .Field("grabCheckRadius", &PlayerMovement::grabCheckRadius)
        .Field("grabRightOffset", &PlayerMovement::grabRightOffset)
        .Field("grabLeftOffset", &PlayerMovement::grabLeftOffset)
        .Field("wallSlideSpeed", &PlayerMovement::wallSlideSpeed)
        .Field("wallJumpForce", &PlayerMovement::wallJumpForce)
        .Field("coyoteTime", &PlayerMovement::coyoteTime)
        .Field("jumpBufferTime", &PlayerMovement::jumpBufferTime)
        .Method("AddJumpForce", &PlayerMovement::AddJumpForce)
        .Method("JumpCheat", &PlayerMovement::JumpCheat)
        .Method("Flip", &PlayerMovement::Flip)
        .Method("SetGravity", &PlayerMovement::SetGravity);
}

TRICKSTEP_REGISTER_INPUT_HANDLER(PlayerMovement, ReadHorizontalMovement);
TRICKSTEP_REGISTER_INPUT_HANDLER(PlayerMovement, ReadJump);
TRICKSTEP_REGISTER_INPUT_HANDLER(PlayerMovement, ReadDash);
TRICKSTEP_REGISTER_INPUT_HANDLER(PlayerMovement, TogglePauseState);

namespace {

constexpr float PROBE_DISTANCE = 0.1f;
// Absorbs the rounding of timers summed step by step, for the dash and for both jump windows.
constexpr float TIMER_TOLERANCE = 1e-4f;
// Serves as the reported depth too when the ray meets nothing.
constexpr float GROUND_RAY_LENGTH = 10.0f;
constexpr float WALL_JUMP_LOCKOUT = 0.15f;
constexpr float DOUBLE_JUMP_TUTORIAL_DELAY = 0.15f;
constexpr float DASH_EFFECT_OFFSET = 1.2f;
constexpr float RISING_SPEED = 0.1f;
constexpr float FLIP_MAX_RISING_SPEED = 0.5f;
// A target speed below this counts as standing still and selects the deceleration rate.
constexpr float TARGET_SPEED_EPSILON = 0.01f;
// The run rates are given per 50 physics steps of the target speed.
constexpr float RATE_SCALE = 50.0f;

void PlaySound(engine::World& world, AudioType sound) {
    if (AudioManager* audio = AudioManager::Instance(world)) audio->PlaySound(sound);
}

const glm::vec2 DOWN{0.0f, -1.0f};
const glm::vec2 UP{0.0f, 1.0f};

}  // namespace

// These names are also the animator's trigger names, so changing one here breaks its transition
// unless the controller changes as well.
std::string_view CharacterActionName(CharacterActionState state) {
    switch (state) {
        case CharacterActionState::idle:
            return "idle";
        case CharacterActionState::kick:
            return "kick";
        case CharacterActionState::attack:
            return "attack";
        case CharacterActionState::damage:
            return "damage";
        case CharacterActionState::walk:
            return "walk";
        case CharacterActionState::run:
            return "run";
        case CharacterActionState::push:
            return "push";
        case CharacterActionState::pull:
            return "pull";
        case CharacterActionState::jump:
            return "jump";
        case CharacterActionState::win:
            return "win";
        case CharacterActionState::die:
            return "die";
        case CharacterActionState::sit:
            return "sit";
    }
    return "";
}

void PlayerMovement::Awake() {
    engine::GameObject& self = *gameObject();
    // A reference set beforehand is kept; the lookup fills empty ones.
    if (!rb) rb = self.GetComponent<engine::Rigidbody2D>();
    if (!playerCollider) playerCollider = self.GetComponent<engine::BoxCollider2D>();
    if (!charSprite) charSprite = self.GetComponent<engine::SpriteRenderer>();
    if (!animator) animator = self.GetComponent<engine::Animator>();
}

void PlayerMovement::OnEnable() {
    // Every respawn passes through here: a fresh animation state and upright gravity.
    m_currentCharacterActionState = CharacterActionState::idle;
    // This clears the flag that steers the slippery probe and no more; the rotation and the body's
    // gravity scale are restored by PlayerLife::Respawn.
    isFlip = false;
    // A ledge or a press from before the death does not follow the character to the spawn.
    m_coyoteLeft = 0;
    m_jumpBufferLeft = 0;
    m_groundJumped = false;
}

void PlayerMovement::Start() {
    // No air jump before the character has stood on the ground once.
    airJumpCnt = maxAirJumpCnt;
}

void PlayerMovement::Update() {
    UpdateAnimationState();
    CheckGroundDistance();
    // After the frame's animation choice, where a routine's wait would have ended.
    EndLockout();
}

void PlayerMovement::FixedUpdate() {
    // Both probes run before anything changes the velocity, so every branch of this step works
    // from the same answer.
    const bool grounded = IsGrounded();
    const bool onWall = IsOnWall();
    Move(1.0f, grounded, onWall);
    if (onWall && !grounded) WallSlide();
    // Gives the air jumps back and also clears the one that a press on the ground has counted.
    if (grounded) airJumpCnt = 0;
    const float dt = engine::Time::fixedDeltaTime();
    // This grows during a dash too, but ResetDash sets it to zero, so the cooldown runs from the
    // end of the dash.
    dashCoolDownTimer += dt;
    if (isDashing) {
        // The tolerance keeps ten steps of 0.02 s a 0.2 s dash despite float sums.
        if (dashTimer + TIMER_TOLERANCE >= dashDuration) {
            ResetDash();
        } else {
            // The timer advances before the speed is set. With a duration of 0.2 s and steps of
            // 0.02 s, the first ten steps see 0 to 0.18 and dash; the eleventh sees 0.2 and
            // resets.
            dashTimer += dt;
            Dash();
        }
    }
    // Last, so a dash ending in this step does not stop a buffered jump.
    UpdateJumpWindows(grounded, dt);
}

// --- running

void PlayerMovement::Move(float lerpAmount, bool grounded, bool onWall) {
    if (!rb) return;
    // The dash owns the horizontal speed: a run force on top would cut it short and leave the
    // body moving once it ends.
    if (isDashing) return;
    // No horizontal force while clinging to a wall.
    if (onWall && !grounded) return;
    // Slippery ground keeps the last direction when the input is let go; leaving it through the
    // air freezes the direction until a probe finds ordinary ground.
    if (IsSlipperyGrounded(isFlip) && dirX != 0) currentDirX = dirX;
    // This relies on the probe in the condition above, which stands first so that it runs even
    // without input and refreshes isOnSlipperyGround. With the operands swapped, the flag would go
    // stale whenever dirX is 0.
    if (!isOnSlipperyGround) currentDirX = dirX;

    // Dividing by moveSpeed makes the force at a standing start independent of the top speed. With
    // runAcceleration 2 and moveSpeed 10 the rate is 10, and the missing speed of 10 gives a force
    // of 100, which is 2 * 50. moveSpeed must not be zero.
    runAccelAmount = runAcceleration * RATE_SCALE / moveSpeed;
    runDeccelAmount = runDecceleration * RATE_SCALE / moveSpeed;

    const float vx = rb->velocity().x;
    const float t = std::clamp(lerpAmount, 0.0f, 1.0f);
    // Moves from the present speed toward the wanted one: at 2 with 10 wanted, t = 0.5 gives 6 and
    // t = 1 gives 10. FixedUpdate passes 1, so without a direction the target is 0.
    const float target = vx + t * (moveSpeed * currentDirX - vx);
    const bool accelerating = std::abs(target) > TARGET_SPEED_EPSILON;
    float rate = accelerating ? runAccelAmount : runDeccelAmount;
    // Both factors apply while control is locked, as after a wall jump; an ordinary jump keeps the
    // full rate.
    if (!m_canMove) rate *= accelerating ? accelInAir : deccelInAir;
    // The force follows the speed still missing, so it fades near the target and turns into a
    // brake above it.
    rb->AddForce({rate * (target - vx), 0.0f});
}

void PlayerMovement::ReadHorizontalMovement(const CallbackContext& context) {
    const float v = context.ReadValue<float>();
    // Any deflection counts as full: 0.3 runs as fast as 1.
    const float direction = v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
    dirX = direction;
    // Kept apart from dirX, which the screen buttons overwrite, so that letting go of them can
    // fall back to this direction.
    dirXInput = direction;
}

void PlayerMovement::ReadHorizontalMovementScreen(bool isLeftOn, bool isRightOn) {
    // Left wins when both buttons are held.
    if (isLeftOn) {
        dirX = -1;
    } else if (isRightOn) {
        dirX = 1;
    } else {
        dirX = dirXInput;
    }
}

// --- probes

engine::Bounds2D PlayerMovement::ProbeBox() const {
    return playerCollider ? playerCollider->bounds() : engine::Bounds2D{};
}

bool PlayerMovement::IsGrounded() const {
    // Without a collider the character counts as airborne.
    if (!playerCollider) return false;
    const engine::Bounds2D box = ProbeBox();
    // Always toward world down, whatever the gravity: a character on the ceiling is airborne.
    return static_cast<bool>(
        world().physics().BoxCast(box.center, box.size, 0.0f, DOWN, PROBE_DISTANCE, AnyGround()));
}

bool PlayerMovement::IsSlipperyGrounded(bool flipped) {
    if (!playerCollider) return false;
    const engine::Bounds2D box = ProbeBox();
    // Unlike IsGrounded, this probe follows the flip and looks toward the ceiling when the
    // character is upside down.
    const glm::vec2 direction = flipped ? UP : DOWN;
    // Ordinary ground clears the flag and slippery ground sets it. In the air neither cast hits,
    // so the flag keeps the kind of ground touched last.
    if (world().physics().BoxCast(box.center, box.size, 0.0f, direction, PROBE_DISTANCE, groundLayer)) {
        isOnSlipperyGround = false;
    }
    // Touching both kinds of ground counts as slippery.
    const bool slippery = static_cast<bool>(
        world().physics().BoxCast(box.center, box.size, 0.0f, direction, PROBE_DISTANCE, sliperyGroundLayer));
    if (slippery) isOnSlipperyGround = true;
    return slippery;
}

bool PlayerMovement::IsOnWall() const {
    if (!canWallGrab) return false;
    const glm::vec2 position(transform()->position());
    // The circles sit at offsets from the object's position, not from the collider's box. They
    // test groundLayer alone, so a wall that is on the slippery layer only gives no grip.
    return world().physics().OverlapCircle(position + grabRightOffset, grabCheckRadius, groundLayer) ||
           world().physics().OverlapCircle(position + grabLeftOffset, grabCheckRadius, groundLayer);
}

// --- jumping

void PlayerMovement::ReadJump(const CallbackContext& context) {
    // The press must have reached its performed phase; the other phases of the same press are
    // ignored. After that the first case that fits takes it: wall jump, ground jump, late ground
    // jump, air jump, and last a press remembered for the landing.
    if (!m_canMove || !context.performed()) return;
    const bool grounded = IsGrounded();
    // Standing on the ground beside a wall gives a ground jump, not a wall jump.
    if (IsOnWall() && !grounded) {
        WallJump();
        return;
    }
    if (grounded) {
        // The next step, still on the ground, clears the count.
        if (GroundJump()) airJumpCnt += 1;
        return;
    }
    if (m_coyoteLeft > TIMER_TOLERANCE) {
        // No step on the ground follows to clear a count, so none is taken: the air jump stays.
        GroundJump();
        return;
    }
    // With a maximum of 1, the first press in the air finds 0 and jumps; the second finds 1 and is
    // only remembered. A flip refused while rising is not counted, so the next press may try
    // again.
    if (airJumpCnt < maxAirJumpCnt) {
        if (Jump(extraJumpForce, true)) airJumpCnt += 1;
        PlayerTutorial* tutorial = Tutorial();
        if (tutorial && tutorial->CurrentStep() == 2.0f && tutorial->isShowing())
            tutorial->TutorialAdquired(2);
        return;
    }
    // If the character lands before this runs out, UpdateJumpWindows makes the jump.
    m_jumpBufferLeft = jumpBufferTime;
}

bool PlayerMovement::GroundJump() {
    // The result is handed back rather than counted here, because only a press made on the ground
    // adds it to airJumpCnt.
    const bool spent = Jump(jumpForce, false);
    PlayParticleEffect(jumpEffect.Get());
    // One ground jump per stay on the ground.
    m_coyoteLeft = 0;
    m_groundJumped = true;
    ReportGroundJump();
    return spent;
}

void PlayerMovement::ReportGroundJump() {
    PlayerTutorial* tutorial = Tutorial();
    if (!tutorial) return;
    if (tutorial->CurrentStep() == 1.0f && tutorial->isShowing()) tutorial->TutorialAdquired(1);
    // The step is read again, so a change made by the call above takes effect at once.
    if (tutorial->isShowing() && tutorial->CurrentStep() == 1.5f) {
        engine::DelayedCall(world(), DOUBLE_JUMP_TUTORIAL_DELAY, [this] {
            // The tutorial is looked up anew after the delay, since the context may have been
            // replaced by then.
            if (PlayerTutorial* later = Tutorial()) later->SlowStartDoubleJump();
        }).SetTarget(this);
    }
}

void PlayerMovement::UpdateJumpWindows(bool grounded, float dt) {
    if (!grounded) {
        // A window at or below zero is closed. With coyoteTime 0.1 and steps of 0.02, the fifth
        // step in the air brings it to about zero, and the tolerance keeps a rounding remainder
        // from holding it open.
        m_coyoteLeft -= dt;
        m_jumpBufferLeft -= dt;
        // Once in the air the jump is over, and the next landing may open the window again.
        m_groundJumped = false;
        return;
    }
    // The step right after a jump may still find the ground; the window opens on the next landing.
    if (!m_groundJumped) m_coyoteLeft = coyoteTime;
    const bool buffered = m_jumpBufferLeft > TIMER_TOLERANCE;
    // The landing uses up the remembered press even when control is locked, so it cannot fire
    // later. The value was copied first for the test below.
    m_jumpBufferLeft = 0;
    // No air jump is counted: FixedUpdate has already cleared the count in this step, so all of
    // them remain after the landing jump.
    if (buffered && m_canMove) GroundJump();
}

bool PlayerMovement::Jump(float jumpF, bool isDoubleJump) {
    // True tells the caller that the press counts as a jump, not that the body moved.
    if (!m_canMove || !rb) return true;
    playerState = isDoubleJump ? MovementState::doubleJumping : MovementState::jumping;
    PlaySound(world(), AudioType::characterJump);
    const glm::vec2 velocity = rb->velocity();
    if (!IsFlipLevel()) {
        // Replaces the vertical speed instead of adding to it, so a jump made while falling at 8
        // starts as fast as one from rest.
        rb->SetVelocity({velocity.x, jumpF});
        return true;
    }
    // On a flip level the jump turns gravity around instead of pushing.
    if (velocity.y < FLIP_MAX_RISING_SPEED) {
        // Allows one flip in the air. The ground probe sees a character on the ceiling as
        // airborne, so this is the flip that brings it back down.
        maxAirJumpCnt = 1;
        const float gravityScale = -rb->gravityScale;
        rb->SetGravityScale(gravityScale);
        // Half turns about y and z together equal one about x: top and bottom swap while left and
        // right stay, so flipX keeps its meaning. A scale of 3 becomes -3 with this turn, and the
        // next flip returns to 3 and no rotation.
        transform()->SetLocalEulerAngles(gravityScale > 0 ? glm::vec3(0.0f)
                                                          : glm::vec3(0.0f, 180.0f, 180.0f));
        isFlip = !isFlip;
        return true;
    }
    // Still rising: nothing flips.
    return false;
}

void PlayerMovement::AddJumpForce(float jumpF) {
    PlayParticleEffect(jumpEffect.Get());
    // Sets the vertical speed directly, without the control lock, the air jump count or the flip
    // rule that Jump applies.
    if (rb) rb->SetVelocity({rb->velocity().x, jumpF});
}

// --- walls

void PlayerMovement::WallSlide() {
    if (!m_canMove || !rb) return;
    const glm::vec2 velocity = rb->velocity();
    // A jump from the ground beside a wall rises in full; the slide takes over at the top.
    if (velocity.y > 0) return;
    // Written again in each step on the wall, so gravity cannot build up speed during the slide.
    rb->SetVelocity({velocity.x, -wallSlideSpeed});
}

void PlayerMovement::WallJump() {
    // The lockout keeps UpdateAnimationState from turning the sprite back toward the wall while
    // the player still holds that direction.
    DisableMovement(WALL_JUMP_LOCKOUT);
    PlayParticleEffect(jumpEffect.Get());
    PlaySound(world(), AudioType::characterJump);
    // Away from the wall the character faces.
    if (rb) rb->SetVelocity({FacingLeft() ? wallJumpForce.x : -wallJumpForce.x, wallJumpForce.y});
    // Comes after the push, which reads the old facing; turned earlier, the character would be
    // thrown into the wall.
    Flip(false);
}

void PlayerMovement::DisableMovement(float time) {
    m_canMove = false;
    // A new call replaces the deadline, even with an earlier one.
    m_lockedUntil = world().time().time() + time;
}

void PlayerMovement::EndLockout() {
    // A negative deadline means no lockout is pending. Without that test each frame would give
    // control back and undo a SetCanMove(false) made elsewhere, such as by a death.
    if (m_lockedUntil < 0 || world().time().time() < m_lockedUntil) return;
    m_lockedUntil = -1;
    m_canMove = true;
}

// --- dash

void PlayerMovement::ReadDash(const CallbackContext& context) {
    if (!context.performed()) return;
    // A dashSpeed of zero or less means the character has no dash.
    if (dashSpeed <= 0 || isDashing || dashCoolDownTimer < dashCooldownDuration) return;
    if (PlayerTutorial* tutorial = Tutorial(); tutorial && tutorial->CurrentStep() == 3.0f) {
        tutorial->TutorialAdquired(3);
    }
    StartDash();
}

void PlayerMovement::StartDash() {
    // Only raises the flag; the next physics step sets the speed.
    isDashing = true;
    if (engine::ParticleSystem* effect = dashEffect.Get()) {
        // Behind the character.
        engine::Transform* t = effect->transform();
        const glm::vec3 local = t->localPosition();
        t->SetLocalPosition({FacingLeft() ? DASH_EFFECT_OFFSET : -DASH_EFFECT_OFFSET, local.y, local.z});
        PlayParticleEffect(effect);
    }
}

void PlayerMovement::Dash() {
    // The facing is read in each step, so turning during a dash reverses it. The vertical speed is
    // kept, so gravity goes on acting.
    if (rb) rb->SetVelocity({FacingLeft() ? -dashSpeed : dashSpeed, rb->velocity().y});
    PlaySound(world(), AudioType::characterDash);
    if (Shadows* trail = Shadows::Instance(world())) trail->Sombras_Skill();
}

void PlayerMovement::ResetDash() {
    isDashing = false;
    dashTimer = 0;
    dashCoolDownTimer = 0;
    // Stops the fall or rise as well, so a dash that ends in the air drops from rest.
    if (rb) rb->SetVelocity({0.0f, 0.0f});
}

// --- animation

void PlayerMovement::UpdateAnimationState() {
    // While control is locked, the last animation and facing stay as they are.
    if (!m_canMove) return;
    CharacterActionState candidate;
    if (IsOnWall() && !IsGrounded()) {
        candidate = CharacterActionState::pull;
    } else {
        candidate = CharacterActionState::idle;
        if (dirX != 0) {
            PlayParticleEffect(dustEffect.Get());
            playerState = MovementState::running;
            if (charSprite) charSprite->flipX = dirX < 0;
            candidate = CharacterActionState::run;
        }
        // Rising outranks running, but the facing chosen above still applies, so the character can
        // turn in the air.
        if (rb && rb->velocity().y > RISING_SPEED) candidate = CharacterActionState::jump;
    }
    // "die" and "sit" hold until another part of the game writes a new state.
    if (candidate == m_currentCharacterActionState ||
        m_currentCharacterActionState == CharacterActionState::die ||
        m_currentCharacterActionState == CharacterActionState::sit) {
        return;
    }
    // Reached only when the state changes, so a trigger is set once per change and not in every
    // frame.
    SetCurrentCharacterAction(candidate);
}

void PlayerMovement::SetCurrentCharacterAction(CharacterActionState state) {
    // Written without a check, which makes this the way out of "die" and "sit": a respawn passes
    // idle here.
    m_currentCharacterActionState = state;
    switch (state) {
        case CharacterActionState::sit:
            if (charSprite) charSprite->flipX = true;
            if (animator) animator->SetTrigger("sit");
            break;
        case CharacterActionState::die:
            // Hides the sprite and sets no trigger; PlayerLife::Respawn makes it opaque white
            // again.
            if (charSprite) charSprite->color = {0.0f, 0.0f, 0.0f, 0.0f};
            break;
        default:
            if (animator) animator->SetTrigger(CharacterActionName(state));
            break;
    }
}

void PlayerMovement::CheckGroundDistance() {
    engine::GameObject* plane = dieEffectPlane.Get();
    engine::GameObject* origin = groundCheck.Get();
    if (!plane || !origin || !rb) return;
    // Looks the way gravity pulls, so after a flip the distance is measured to the ceiling.
    const glm::vec2 direction = rb->gravityScale > 0 ? DOWN : UP;
    const engine::RaycastHit2D hit = world().physics().Raycast(glm::vec2(origin->transform()->position()),
                                                               direction, GROUND_RAY_LENGTH, AnyGround());
    const float depth = hit ? hit.distance : GROUND_RAY_LENGTH;
    engine::Transform* t = plane->transform();
    // Ground 3 units away puts the plane at local y = -3, and no hit puts it at -10. The sign
    // stays negative after a flip because a plane attached to the character turns with it.
    t->SetLocalPosition({t->localPosition().x, -depth, 0.0f});
}

// --- the rest

void PlayerMovement::TogglePauseState(const CallbackContext& context) {
    if (context.performed() && m_context) m_context->TogglePauseMenu();
}

bool PlayerMovement::IsFlipLevel() const {
    const LevelManagerNew* level = m_context ? m_context->level() : nullptr;
    // Without a context or a loaded level, jumps push as usual.
    return level && level->isFliping;
}

PlayerTutorial* PlayerMovement::Tutorial() const {
    return m_context ? m_context->tutorial() : nullptr;
}

void PlayerMovement::JumpCheat(bool isEnabled) {
    constexpr int AIR_JUMPS = 99999;
    constexpr float COOLDOWN = 999.0f;
    constexpr float SPEED = 50.0f;
    const float sign = isEnabled ? 1.0f : -1.0f;
    // Amounts are added and taken away rather than saved, so calls with true and false must
    // alternate. A cooldown of 1 becomes -998 when switched on, which lets a dash start at once,
    // and returns to 1 when switched off.
    maxAirJumpCnt += isEnabled ? AIR_JUMPS : -AIR_JUMPS;
    dashCooldownDuration -= sign * COOLDOWN;
    dashSpeed += sign * SPEED;
}

void PlayerMovement::PlayParticleEffect(engine::ParticleSystem* effect) {
    if (!effect) return;
    engine::GameObject* object = effect->gameObject();
    // An effect may have been hidden beforehand, as PlayerLife does with the death effect on
    // enabling.
    if (!object->activeSelf()) object->SetActive(true);
    // Asked for every frame while running: a system still emitting carries on.
    if (!effect->isEmitting()) effect->Play();
}

void PlayerMovement::Flip(bool reset) {
    if (!charSprite) return;
    // A reset faces the character right; otherwise it turns around.
    charSprite->flipX = reset ? false : !charSprite->flipX;
}

bool PlayerMovement::FacingLeft() const {
    return charSprite && charSprite->flipX;
}

void PlayerMovement::SetGravity(float gravityScale) {
    if (rb) rb->SetGravityScale(gravityScale);
}

void PlayerMovement::SetPlayerColor(const engine::Color& newColor) {
    if (charSprite) charSprite->color = newColor;
}

void PlayerMovement::SetLook(const engine::Sprite& sprite, const engine::AnimatorControllerRef& controller) {
    if (charSprite) charSprite->sprite = sprite;
    engine::Animator* a = animator.Get();
    if (!a) return;
    // The controller must be in place before the restart below, or the animator would bind the
    // previous one.
    a->controller = controller;
    // The animator binds its controller when enabled.
    if (a->isActiveAndEnabled()) {
        // An animator that is disabled skips this restart and stays disabled; it picks up the new
        // controller when it is next enabled.
        a->SetEnabled(false);
        a->SetEnabled(true);
    }
}

}  // namespace game
