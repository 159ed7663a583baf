#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/InputControl.h"

namespace engine {
class GameObject;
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
    void Update() override;

private:
    void Apply();

    bool m_alwaysShown = false;
    bool m_touched = false;
    engine::InputDeviceKind m_lastDevice = engine::InputDeviceKind::None;
};

}  // namespace game
