#pragma once

#include <glm/glm.hpp>

#include "engine/input/InputControl.h"
#include "engine/input/Key.h"

namespace engine {

class InputDevices;
class InputSystem;
class World;

// Direct device queries of one world's input system, in the style behaviours use:
// `Input(world()).GetKeyDown(Key::K)`. "Down" and "Up" are true for the frame in which the change
// happened. Without an input system every query answers false / zero.
class Input {
public:
    explicit Input(const World& world);

    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    bool anyKey() const;
    bool anyKeyDown() const;

    // 0 left (a touch of the primary finger presses it too), 1 right, 2 middle.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // Pixels, y down from the top of the screen.
    glm::vec2 mousePosition() const;

    int touchCount() const;
    // Keyboard, Mouse, Gamepad or Touchscreen; None before any use.
    InputDeviceKind lastDevice() const;

private:
    const InputSystem* m_system;
    const InputDevices* m_devices;
};

}  // namespace engine
