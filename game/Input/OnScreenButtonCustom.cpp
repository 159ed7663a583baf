#include "game/Input/OnScreenButtonCustom.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "game/Player/PlayerMovement.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(OnScreenButtonCustom) {
    type.Field("isLeftAxis", &OnScreenButtonCustom::isLeftAxis).Field("hover", &OnScreenButtonCustom::hover);
}

namespace {

constexpr float PRESSED_ALPHA = 0.5f;

// The mouse button or any finger: a second finger on an arrow keeps working after the first
// one (on the jump button, say) lifts.
bool PointerHeld(const engine::World& world) {
    const engine::Input input(world);
    return input.GetMouseButton(0) || input.touchCount() > 0;
}

}  // namespace

PlayerMovement* OnScreenButtonCustom::Movement() {
    if (!m_playerMovement) m_playerMovement = world().FindObjectOfType<PlayerMovement>();
    return m_playerMovement.Get();
}

void OnScreenButtonCustom::OnPointerEnter(const engine::PointerEventData&) {
    isHovering = true;
}

void OnScreenButtonCustom::OnPointerExit(const engine::PointerEventData&) {
    isHovering = false;
}

void OnScreenButtonCustom::FixedUpdate() {
    PlayerMovement* movement = Movement();
    // The pointer state of the previous step: a press counts from the second step on.
    if (isHovering && isPointerDown) {
        SetHighlight(PRESSED_ALPHA);
        if (movement) movement->ReadHorizontalMovementScreen(isLeftAxis, !isLeftAxis);
    } else {
        SetHighlight(0.0f);
    }
    if (!PointerHeld(world())) {
        isPointerDown = false;
        if (movement) movement->ReadHorizontalMovementScreen(false, false);
    } else {
        isPointerDown = true;
    }
}

void OnScreenButtonCustom::OnDisable() {
    // Hidden controls must not leave the character running.
    if (PlayerMovement* movement = m_playerMovement.Get())
        movement->ReadHorizontalMovementScreen(false, false);
    isHovering = false;
    isPointerDown = false;
    SetHighlight(0.0f);
}

void OnScreenButtonCustom::SetHighlight(float alpha) {
    if (engine::Image* image = hover.Get()) image->color = {1.0f, 1.0f, 1.0f, alpha};
}

}  // namespace game
