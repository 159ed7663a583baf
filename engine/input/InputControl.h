#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kinds of device the game reads. Layouts that appear in action assets but that this
// platform does not have (joysticks other than game controllers, pens, XR) parse as Inert.
enum class InputDeviceKind : std::uint8_t { None, Keyboard, Mouse, Gamepad, Touchscreen, Inert };

std::string_view DeviceKindName(InputDeviceKind kind);

enum class MouseControl : std::uint8_t { Position, LeftButton, RightButton, MiddleButton, Scroll, Count };

enum class GamepadControl : std::uint8_t {
    ButtonSouth,
    ButtonEast,
    ButtonWest,
    ButtonNorth,
    Select,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftStickPress,
    RightStickPress,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
    LeftStick,
    RightStick,
    Dpad,
    Count
};

enum class TouchControl : std::uint8_t { Position, Press };

// A part of a two-axis control (`leftStick/x`, `dpad/left`).
enum class ControlPart : std::uint8_t { Whole, X, Y, Up, Down, Left, Right };

// One readable control. For touch controls `index` is the finger slot, PRIMARY_TOUCH or
// ANY_TOUCH (`touch*`).
struct InputControl {
    static constexpr std::int8_t PRIMARY_TOUCH = -1;
    static constexpr std::int8_t ANY_TOUCH = -2;

    InputDeviceKind device = InputDeviceKind::None;
    std::uint8_t id = 0;
    std::int8_t index = PRIMARY_TOUCH;
    ControlPart part = ControlPart::Whole;

    bool operator==(const InputControl&) const = default;
};

// Resolves a binding path ("<Keyboard>/space", "<Gamepad>/leftStick/x", "*/{Submit}") to the
// controls it reads. Returns false with `error` set for an unknown layout or control; a known
// layout this platform lacks resolves to no control and no error.
bool ParseControlPath(std::string_view path, std::vector<InputControl>& out, std::string& error);

// The kind of device a layout ("<Keyboard>", "<Pointer>") is; unknown layouts read as Inert.
InputDeviceKind DeviceKindOfLayout(std::string_view devicePath);

// The gamepad control named as in `<Gamepad>/...` ("buttonSouth", "dpad/left", "leftStick/x").
bool ParseGamepadControl(std::string_view name, InputControl& out);

}  // namespace engine
