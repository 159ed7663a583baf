/*
 * Keeps the parent object of the on-screen buttons active or inactive from two flags: the saved
 * setting and whether touch was the last device that counted. Enabling reads both and subscribes
 * to device changes. A device change or a new setting updates its own flag and then goes through
 * Apply, which does the switching.
 */
#include "game/Input/OnScreenControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/store/Preferences.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(OnScreenControls) {
    type.Field("controls", &OnScreenControls::controls)
        .Method("SetAlwaysShown", &OnScreenControls::SetAlwaysShown);
}

bool OnScreenControls::shown() const {
    const engine::GameObject* buttons = controls.Get();
    return buttons && buttons->activeSelf();
}

void OnScreenControls::SetAlwaysShown(bool alwaysShown) {
    m_alwaysShown = alwaysShown;
    world().prefs().SetInt(PREF_SHOW_TOUCH_CONTROLS, alwaysShown ? 1 : 0);
    Apply();
}

void OnScreenControls::OnEnable() {
    // A setting that was never saved reads as 0, so the buttons then depend on touch alone.
    m_alwaysShown = world().prefs().GetInt(PREF_SHOW_TOUCH_CONTROLS, 0) == 1;
    m_touched = engine::Input(world()).lastDevice() == engine::InputDeviceKind::Touchscreen;
    m_input = world().FindSubsystem<engine::InputSystem>();
    if (m_input) {
        m_token = m_input->lastDeviceChanged.Add(
            [this](engine::InputDeviceKind device) { OnLastDeviceChanged(device); });
    }
    // Sets the buttons right at once, without waiting for the next device change.
    Apply();
}

void OnScreenControls::OnDisable() {
    // The stored pointer is compared with the world's current input system before it is used, so a
    // system that is already gone is not touched.
    if (m_input && m_token != 0 && world().FindSubsystem<engine::InputSystem>() == m_input)
        m_input->lastDeviceChanged.Remove(m_token);
    m_input = nullptr;
    m_token = 0;
}

void OnScreenControls::OnLastDeviceChanged(engine::InputDeviceKind device) {
    switch (device) {
        case engine::InputDeviceKind::Touchscreen:
            m_touched = true;
            break;
        case engine::InputDeviceKind::Keyboard:
        case engine::InputDeviceKind::Gamepad:
            m_touched = false;
            break;
        default:
            // The mouse neither shows nor hides them.
            return;
    }
    Apply();
}

void OnScreenControls::Apply() {
    engine::GameObject* buttons = controls.Get();
    if (!buttons) return;
    const bool show = m_alwaysShown || m_touched;
    if (buttons->activeSelf() != show) buttons->SetActive(show);
}

}  // namespace game
