#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/InputControl.h"
#include "engine/input/Key.h"

namespace engine {

// One finger on the touchscreen. A finger that lifted stays in its slot, with `held` false
// and `ended` true, until the next frame.
struct TouchPoint {
    bool active = false;
    SDL_FingerID finger = 0;
    glm::vec2 fraction{0};  // 0..1 of the screen, y down from the top
    glm::vec2 position{0};  // pixels, y down from the top
    glm::vec2 startPosition{0};
    bool held = false;
    bool began = false;  // went down this frame
    bool ended = false;  // lifted this frame
    bool moved = false;  // moved this frame
};

struct GamepadState {
    SDL_JoystickID id = 0;
    SDL_GameController* handle = nullptr;  // null for the script and on-screen pads
    std::string name;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
    std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};  // -1..1 (y down as SDL gives it); triggers 0..1
};

// The state of every input device, fed one raw SDL event at a time. Events from a real SDL
// queue and injected ones go through HandleEvent alike.
class InputDevices {
public:
    static constexpr std::size_t MAX_TOUCHES = 10;
    static constexpr std::size_t MOUSE_BUTTONS = 5;
    // Ids of the pads that are not SDL devices (SDL instance ids are never negative).
    static constexpr SDL_JoystickID SCRIPT_PAD = -2;
    static constexpr SDL_JoystickID ON_SCREEN_PAD = -3;
    // Radial stick dead zone: resting sticks drift a little, and an action that scales the
    // stick up must not see that drift.
    static constexpr float STICK_DEADZONE_MIN = 0.125f;
    static constexpr float STICK_DEADZONE_MAX = 0.925f;

    InputDevices();
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Clears the this-frame flags (pressed, released, scroll, touch began/ended).
    void BeginFrame();
    // Applies one event. Returns true when any control changed; `used` names the device a
    // person actively used (a press, a touch, a stick pushed), else None.
    bool HandleEvent(const SDL_Event& event, InputDeviceKind& used);
    // Lets go of every held key and centres every pad control. Returns true when any was held.
    bool ReleaseKeysAndPads();
    // Becomes a copy of `live`'s held keys and pad controls (pads without their SDL handles),
    // to follow them on its own while the app is paused.
    void MirrorKeysAndPads(const InputDevices& live);
    // Holds the keys `mirror` holds and takes its controls for every pad both know. Returns
    // true when any control changed.
    bool TakeKeysAndPads(const InputDevices& mirror);

    // The device-added path for pads SDL does not know (script, on-screen), and the one SDL
    // controllers take once opened.
    GamepadState& AddGamepad(SDL_JoystickID id, SDL_GameController* handle, std::string name);
    bool RemoveGamepad(SDL_JoystickID id);
    GamepadState* FindGamepad(SDL_JoystickID id);
    const std::vector<GamepadState>& gamepads() const { return m_gamepads; }

    // The value of one control: scalars in x, two-axis controls in x and y (y up).
    glm::vec2 Read(const InputControl& control) const;

    void SetScreenSize(glm::vec2 size);
    glm::vec2 screenSize() const { return m_screenSize; }

    // --- keyboard
    bool KeyHeld(Key key) const { return m_keysHeld[static_cast<std::size_t>(key)]; }
    bool KeyPressed(Key key) const { return m_keysPressed[static_cast<std::size_t>(key)]; }
    bool KeyReleased(Key key) const { return m_keysReleased[static_cast<std::size_t>(key)]; }
    bool AnyKeyHeld() const { return m_keysHeld.any(); }
    bool AnyKeyPressed() const { return m_keysPressed.any(); }

    // --- mouse (button 0 left, 1 right, 2 middle)
    glm::vec2 mousePosition() const { return m_mousePosition; }
    bool MouseHeld(int button) const { return ValidButton(button) && m_mouseHeld[button]; }
    bool MousePressed(int button) const { return ValidButton(button) && m_mousePressed[button]; }
    bool MouseReleased(int button) const { return ValidButton(button) && m_mouseReleased[button]; }
    glm::vec2 scroll() const { return m_scroll; }

    // --- touch
    const std::array<TouchPoint, MAX_TOUCHES>& touches() const { return m_touches; }
    // The slot of the primary touch (the finger that went down while none was held), or -1.
    int primaryTouch() const { return m_primaryTouch; }
    int touchCount() const;

    // --- the pointer the UI follows: the mouse, or the primary touch, whichever acted last
    glm::vec2 pointerPosition() const { return m_pointerPosition; }
    glm::vec2 pointerPressPosition() const { return m_pointerPressPosition; }
    bool pointerHeld() const { return m_mouseHeld[0] || PrimaryTouchHeld(); }
    bool pointerPressed() const { return m_pointerPressed; }
    bool pointerReleased() const { return m_pointerReleased; }
    bool pointerMoved() const { return m_pointerMoved; }
    bool pointerIsTouch() const { return m_pointerIsTouch; }

private:
    static bool ValidButton(int button) { return button >= 0 && button < static_cast<int>(MOUSE_BUTTONS); }
    bool PrimaryTouchHeld() const { return m_primaryTouch >= 0 && m_touches[m_primaryTouch].held; }
    bool HandleKey(const SDL_KeyboardEvent& e, InputDeviceKind& used);
    bool HandleMouseButton(const SDL_MouseButtonEvent& e, InputDeviceKind& used);
    bool HandleFinger(const SDL_TouchFingerEvent& e, InputDeviceKind& used);
    bool HandlePadButton(const SDL_ControllerButtonEvent& e, InputDeviceKind& used);
    bool HandlePadAxis(const SDL_ControllerAxisEvent& e, InputDeviceKind& used);
    bool HandlePadAdded(int deviceIndex);
    void MovePointer(glm::vec2 position, bool touch);
    glm::vec2 ReadGamepad(const GamepadState& pad, GamepadControl control) const;
    glm::vec2 ReadTouch(const TouchPoint& touch, const InputControl& control) const;

    std::bitset<KEY_COUNT> m_keysHeld, m_keysPressed, m_keysReleased;
    glm::vec2 m_mousePosition{0};
    std::array<bool, MOUSE_BUTTONS> m_mouseHeld{}, m_mousePressed{}, m_mouseReleased{};
    glm::vec2 m_scroll{0};
    std::array<TouchPoint, MAX_TOUCHES> m_touches{};
    int m_primaryTouch = -1;
    std::vector<GamepadState> m_gamepads;
    glm::vec2 m_screenSize{1280, 720};
    glm::vec2 m_pointerPosition{0};
    glm::vec2 m_pointerPressPosition{0};
    bool m_pointerPressed = false;
    bool m_pointerReleased = false;
    bool m_pointerMoved = false;
    bool m_pointerIsTouch = false;
};

// The SDL axis and button behind a gamepad control (for injecting pad events).
struct GamepadSdlControl {
    bool isAxis = false;
    int index = 0;   // SDL_GameControllerButton or SDL_GameControllerAxis
    float sign = 1;  // a stick's y is up in controls and down in SDL
};
bool GamepadSdlControlFor(const InputControl& control, GamepadSdlControl& out);

}  // namespace engine
