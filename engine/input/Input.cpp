#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace engine {

namespace {

const InputDevices* Devices() {
    const InputSystem* system = InputSystem::Current();
    return system ? &system->devices() : nullptr;
}

bool PrimaryTouch(const InputDevices& d, bool TouchPoint::*flag) {
    const int primary = d.primaryTouch();
    return primary >= 0 && d.touches()[primary].*flag;
}

}  // namespace

bool Input::GetKey(Key key) {
    const InputDevices* d = Devices();
    return d && d->KeyHeld(key);
}

bool Input::GetKeyDown(Key key) {
    const InputDevices* d = Devices();
    return d && d->KeyPressed(key);
}

bool Input::GetKeyUp(Key key) {
    const InputDevices* d = Devices();
    return d && d->KeyReleased(key);
}

bool Input::anyKey() {
    const InputDevices* d = Devices();
    return d && d->AnyKeyHeld();
}

bool Input::anyKeyDown() {
    const InputDevices* d = Devices();
    return d && d->AnyKeyPressed();
}

bool Input::GetMouseButton(int button) {
    const InputDevices* d = Devices();
    if (!d) return false;
    return d->MouseHeld(button) || (button == 0 && PrimaryTouch(*d, &TouchPoint::held));
}

bool Input::GetMouseButtonDown(int button) {
    const InputDevices* d = Devices();
    if (!d) return false;
    return d->MousePressed(button) || (button == 0 && PrimaryTouch(*d, &TouchPoint::began));
}

bool Input::GetMouseButtonUp(int button) {
    const InputDevices* d = Devices();
    if (!d) return false;
    return d->MouseReleased(button) || (button == 0 && PrimaryTouch(*d, &TouchPoint::ended));
}

glm::vec2 Input::mousePosition() {
    const InputDevices* d = Devices();
    return d ? d->pointerPosition() : glm::vec2(0);
}

int Input::touchCount() {
    const InputDevices* d = Devices();
    return d ? d->touchCount() : 0;
}

InputDeviceKind Input::lastDevice() {
    const InputSystem* system = InputSystem::Current();
    return system ? system->lastDevice() : InputDeviceKind::None;
}

}  // namespace engine
