#include "game/Input/OnScreenControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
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
    engine::PlayerPrefs::SetInt(PREF_SHOW_TOUCH_CONTROLS, alwaysShown ? 1 : 0);
    Apply();
}

void OnScreenControls::OnEnable() {
    m_alwaysShown = engine::PlayerPrefs::GetInt(PREF_SHOW_TOUCH_CONTROLS, 0) == 1;
    m_lastDevice = engine::Input::lastDevice();
    m_touched = m_lastDevice == engine::InputDeviceKind::Touchscreen;
    Apply();
}

void OnScreenControls::Update() {
    const engine::InputDeviceKind device = engine::Input::lastDevice();
    if (device == m_lastDevice) return;
    m_lastDevice = device;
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
