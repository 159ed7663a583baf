/*
 * Turns touches on a screen button into a control value of the input system, 1 while held and 0
 * when released, and tints the hover image to match.
 */
#include "game/Input/OnScreenButton.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Image.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(OnScreenButton) {
    type.Field("controlPath", &OnScreenButton::controlPath).Field("hover", &OnScreenButton::hover);
}

namespace {
constexpr float PRESSED_ALPHA = 0.5f;
}

void OnScreenButton::OnPointerDown(const engine::PointerEventData&) {
    // Counts overlapping presses: with two fingers down, only the first sends 1 and only the last
    // one lifted sends 0.
    if (m_presses++ == 0) Send(1.0f);
}

void OnScreenButton::OnPointerUp(const engine::PointerEventData&) {
    if (m_presses > 0 && --m_presses == 0) Send(0.0f);
}

void OnScreenButton::OnDisable() {
    // A button disabled while held releases its control here; a later pointer up finds the count
    // at 0 and sends nothing.
    if (m_presses > 0) Send(0.0f);
    m_presses = 0;
}

void OnScreenButton::Send(float value) {
    if (engine::Image* image = hover.Get())
        image->color = {1.0f, 1.0f, 1.0f, value > 0 ? PRESSED_ALPHA : 0.0f};
    engine::InputSystem* input = world().FindSubsystem<engine::InputSystem>();
    if (!input) return;
    if (!input->SetOnScreenControl(controlPath, value)) {
        engine::Log::Error("OnScreenButton on {}: \"{}\" is not a control of the on-screen pad",
                           gameObject()->Path(), controlPath);
    }
}

}  // namespace game
