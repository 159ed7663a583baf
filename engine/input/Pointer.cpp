/*
 * Gives UI code a read-only view of the world's InputSystem: Pointer forwards to its devices,
 * UiNavigation to its navigation state. Both look the system up once, in the constructor, and keep
 * a plain pointer, so they must not outlive it and do not notice one added later. Without a
 * system, queries return zero, false or null.
 */
#include "engine/input/Pointer.h"

#include "engine/input/InputSystem.h"

namespace engine {

Pointer::Pointer(const World& world) {
    const InputSystem* system = world.FindSubsystem<InputSystem>();
    m_devices = system ? &system->devices() : nullptr;
}

glm::vec2 Pointer::position() const {
    return m_devices ? m_devices->pointerPosition() : glm::vec2(0);
}

glm::vec2 Pointer::fraction() const {
    // Divides each axis by its own extent: pixel (480, 270) on a 1920 by 1080 screen gives (0.25,
    // 0.25).
    return m_devices ? m_devices->pointerPosition() / m_devices->screenSize() : glm::vec2(0);
}

glm::vec2 Pointer::pressPosition() const {
    return m_devices ? m_devices->pointerPressPosition() : glm::vec2(0);
}

bool Pointer::isPressed() const {
    return m_devices && m_devices->pointerHeld();
}

bool Pointer::wasPressedThisFrame() const {
    return m_devices && m_devices->pointerPressed();
}

bool Pointer::wasReleasedThisFrame() const {
    return m_devices && m_devices->pointerReleased();
}

bool Pointer::movedThisFrame() const {
    return m_devices && m_devices->pointerMoved();
}

bool Pointer::isTouch() const {
    return m_devices && m_devices->pointerIsTouch();
}

glm::vec2 Pointer::screenSize() const {
    return m_devices ? m_devices->screenSize() : glm::vec2(0);
}

// Points into the devices' own array rather than a copy; callers must check for null first.
const std::array<TouchPoint, InputDevices::MAX_TOUCHES>* Pointer::touches() const {
    return m_devices ? &m_devices->touches() : nullptr;
}

UiNavigation::UiNavigation(const World& world) : m_system(world.FindSubsystem<InputSystem>()) {}

glm::ivec2 UiNavigation::move() const {
    return m_system ? m_system->uiMove() : glm::ivec2(0);
}

bool UiNavigation::submit() const {
    return m_system && m_system->uiSubmit();
}

bool UiNavigation::cancel() const {
    return m_system && m_system->uiCancel();
}

}  // namespace engine
