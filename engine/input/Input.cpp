/*
 * Forwards each query to the world's input system or its devices, both looked up once at
 * construction, and lets the primary touch stand in for the left mouse button.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// The member pointer picks which flag of the touch to read. A negative index means there is no
// primary touch, so it is tested before indexing.
bool PrimaryTouch(const InputDevices& d, bool TouchPoint::*flag) {
    const int primary = d.primaryTouch();
    return primary >= 0 && d.touches()[primary].*flag;
}

}  // namespace

// m_devices is derived from m_system, which works because the class declares m_system first and
// members are initialized in that order.
Input::Input(const World& world)
    : m_system(world.FindSubsystem<InputSystem>()), m_devices(m_system ? &m_system->devices() : nullptr) {}

bool Input::GetKey(Key key) const {
    return m_devices && m_devices->KeyHeld(key);
}

bool Input::GetKeyDown(Key key) const {
    return m_devices && m_devices->KeyPressed(key);
}

bool Input::GetKeyUp(Key key) const {
    return m_devices && m_devices->KeyReleased(key);
}

bool Input::anyKey() const {
    return m_devices && m_devices->AnyKeyHeld();
}

bool Input::anyKeyDown() const {
    return m_devices && m_devices->AnyKeyPressed();
}

bool Input::GetMouseButton(int button) const {
    if (!m_devices) return false;
    // Mouse and touch are combined with "or", so button 0 stays held while either one holds it;
    // buttons 1 and 2 ignore touches.
    return m_devices->MouseHeld(button) || (button == 0 && PrimaryTouch(*m_devices, &TouchPoint::held));
}

bool Input::GetMouseButtonDown(int button) const {
    if (!m_devices) return false;
    return m_devices->MousePressed(button) || (button == 0 && PrimaryTouch(*m_devices, &TouchPoint::began));
}

bool Input::GetMouseButtonUp(int button) const {
    if (!m_devices) return false;
    return m_devices->MouseReleased(button) || (button == 0 && PrimaryTouch(*m_devices, &TouchPoint::ended));
}

glm::vec2 Input::mousePosition() const {
    // The fallback (0, 0) is also a real position, the top left corner, so callers cannot tell the
    // two apart.
    return m_devices ? m_devices->pointerPosition() : glm::vec2(0);
}

int Input::touchCount() const {
    return m_devices ? m_devices->touchCount() : 0;
}

InputDeviceKind Input::lastDevice() const {
    return m_system ? m_system->lastDevice() : InputDeviceKind::None;
}

}  // namespace engine
