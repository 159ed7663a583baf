#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/input/InputControl.h"

namespace engine {
class GameObject;
class InputSystem;
}

namespace game {

// Shows the on-screen buttons once the screen is touched and hides them again once a key or a
// gamepad is used; the setting "ShowTouchControls" = 1 keeps them on screen whatever is used.
class OnScreenControls : public engine::Behaviour {
public:
    static constexpr std::string_view PREF_SHOW_TOUCH_CONTROLS = "ShowTouchControls";

    // The parent of the buttons.
    engine::Ref<engine::GameObject> controls;

    bool shown() const;
    // The setting, for a settings toggle: on keeps the buttons shown.
    void SetAlwaysShown(bool alwaysShown);

    void OnEnable() override;
    void OnDisable() override;

private:
    // Called as the device is used, before the UI sees the event: the first touch shows the
    // buttons under the finger in time for that touch to press them.
    void OnLastDeviceChanged(engine::InputDeviceKind device);
    void Apply();

    bool m_alwaysShown = false;
    bool m_touched = false;
    engine::InputSystem* m_input = nullptr;
    engine::Event<engine::InputDeviceKind>::Token m_token = 0;
};

}  // namespace game
