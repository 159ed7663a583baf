#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/input/InputDevices.h"

namespace engine {

class InputSystem;
class World;

// What the UI's event system reads each frame: one pointer (the mouse, or the primary finger,
// whichever acted last) and every finger for multi-touch controls. Positions are pixels of the
// input system's screen size, y down from the top; fractions are 0..1 of it. A press and a
// release inside one frame report both. Without an input system in the world nothing is pressed.
class Pointer {
public:
    explicit Pointer(const World& world);

    glm::vec2 position() const;
    glm::vec2 fraction() const;
    // Where the current or last press started.
    glm::vec2 pressPosition() const;
    bool isPressed() const;
    bool wasPressedThisFrame() const;
    bool wasReleasedThisFrame() const;
    bool movedThisFrame() const;
    bool isTouch() const;
    glm::vec2 screenSize() const;

    const std::array<TouchPoint, InputDevices::MAX_TOUCHES>* touches() const;

private:
    const InputDevices* m_devices;
};

// The UI map's navigation for the event system's selected object (see InputSystem).
class UiNavigation {
public:
    explicit UiNavigation(const World& world);

    // One step per press, with key repeat: x right, y up; zero when nothing moved.
    glm::ivec2 move() const;
    bool submit() const;
    bool cancel() const;

private:
    const InputSystem* m_system;
};

}  // namespace engine
