#include "engine/input/Pointer.h"

#include "engine/input/InputSystem.h"

namespace engine {

namespace {

const InputDevices* Devices() {
    const InputSystem* system = InputSystem::Current();
    return system ? &system->devices() : nullptr;
}

}  // namespace

glm::vec2 Pointer::position() {
    const InputDevices* d = Devices();
    return d ? d->pointerPosition() : glm::vec2(0);
}

glm::vec2 Pointer::fraction() {
    const InputDevices* d = Devices();
    return d ? d->pointerPosition() / d->screenSize() : glm::vec2(0);
}

glm::vec2 Pointer::pressPosition() {
    const InputDevices* d = Devices();
    return d ? d->pointerPressPosition() : glm::vec2(0);
}

bool Pointer::isPressed() {
    const InputDevices* d = Devices();
    return d && d->pointerHeld();
}

bool Pointer::wasPressedThisFrame() {
    const InputDevices* d = Devices();
    return d && d->pointerPressed();
}

bool Pointer::wasReleasedThisFrame() {
    const InputDevices* d = Devices();
    return d && d->pointerReleased();
}

bool Pointer::movedThisFrame() {
    const InputDevices* d = Devices();
    return d && d->pointerMoved();
}

bool Pointer::isTouch() {
    const InputDevices* d = Devices();
    return d && d->pointerIsTouch();
}

glm::vec2 Pointer::screenSize() {
    const InputDevices* d = Devices();
    return d ? d->screenSize() : glm::vec2(0);
}

const std::array<TouchPoint, InputDevices::MAX_TOUCHES>* Pointer::touches() {
    const InputDevices* d = Devices();
    return d ? &d->touches() : nullptr;
}

glm::ivec2 UiNavigation::move() {
    const InputSystem* system = InputSystem::Current();
    return system ? system->uiMove() : glm::ivec2(0);
}

bool UiNavigation::submit() {
    const InputSystem* system = InputSystem::Current();
    return system && system->uiSubmit();
}

bool UiNavigation::cancel() {
    const InputSystem* system = InputSystem::Current();
    return system && system->uiCancel();
}

}  // namespace engine
