#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/input/InputDevices.h"

namespace engine {

// What the UI's event system reads each frame: one pointer (the mouse, or the primary finger,
// whichever acted last) and every finger for multi-touch controls. Positions are pixels of the
// input system's screen size, y down from the top; fractions are 0..1 of it. A press and a
// release inside one frame report both. Without an input system nothing is pressed.
class Pointer {
public:
    static glm::vec2 position();
    static glm::vec2 fraction();
    // Where the current or last press started.
    static glm::vec2 pressPosition();
    static bool isPressed();
    static bool wasPressedThisFrame();
    static bool wasReleasedThisFrame();
    static bool movedThisFrame();
    static bool isTouch();
    static glm::vec2 screenSize();

    static const std::array<TouchPoint, InputDevices::MAX_TOUCHES>* touches();
};

// The UI map's navigation for the event system's selected object (see InputSystem).
class UiNavigation {
public:
    // One step per press, with key repeat: x right, y up; zero when nothing moved.
    static glm::ivec2 move();
    static bool submit();
    static bool cancel();
};

}  // namespace engine
