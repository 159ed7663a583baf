#pragma once

#include <glm/glm.hpp>

#include "engine/input/InputControl.h"
#include "engine/input/Key.h"

namespace engine {

// Direct device queries in the style behaviours use: `Input::GetKeyDown(Key::K)`. "Down" and
// "Up" are true for the frame in which the change happened. Without an input system every
// query answers false / zero.
class Input {
public:
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool anyKey();
    static bool anyKeyDown();

    // 0 left (a touch of the primary finger presses it too), 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, y down from the top of the screen.
    static glm::vec2 mousePosition();

    static int touchCount();
    // Keyboard, Mouse, Gamepad or Touchscreen; None before any use.
    static InputDeviceKind lastDevice();
};

}  // namespace engine
