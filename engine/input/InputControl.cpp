/*
 * Translates control paths such as "<Gamepad>/leftStick/x" into device controls. ParseControlPath
 * first handles usages, which stand for controls on several devices, then splits off the layout
 * name and passes the rest to the parser that the layout table names. Parsers append to the
 * caller's list and return false for a name they do not know, and ParseControlPath words the
 * error. DeviceKindOfLayout uses the same table for the bare layouts in control schemes.
 */
#include "engine/input/InputControl.h"

#include <array>
#include <utility>

#include "engine/core/NamedTable.h"
#include "engine/input/Key.h"

namespace engine {

namespace {

// Names match exactly, including case. The aliases "x" and "y" are buttons only as the first piece
// of a path; after a stick, as in "leftStick/x", they are axes read by ParsePart.
constexpr std::array<std::pair<std::string_view, GamepadControl>, 19> GAMEPAD_NAMES = {{
    {"buttonSouth", GamepadControl::ButtonSouth},
    {"buttonEast", GamepadControl::ButtonEast},
    {"buttonWest", GamepadControl::ButtonWest},
    {"buttonNorth", GamepadControl::ButtonNorth},
    {"select", GamepadControl::Select},
    {"start", GamepadControl::Start},
    {"leftShoulder", GamepadControl::LeftShoulder},
    {"rightShoulder", GamepadControl::RightShoulder},
    {"leftStickPress", GamepadControl::LeftStickPress},
    {"rightStickPress", GamepadControl::RightStickPress},
    {"leftTrigger", GamepadControl::LeftTrigger},
    {"rightTrigger", GamepadControl::RightTrigger},
    {"leftStick", GamepadControl::LeftStick},
    {"rightStick", GamepadControl::RightStick},
    {"dpad", GamepadControl::Dpad},
    // Common aliases of the face buttons.
    {"a", GamepadControl::ButtonSouth},
    {"b", GamepadControl::ButtonEast},
    {"x", GamepadControl::ButtonWest},
    {"y", GamepadControl::ButtonNorth},
}};

constexpr std::array<std::pair<std::string_view, MouseControl>, 5> MOUSE_NAMES = {{
    {"position", MouseControl::Position},
    {"leftButton", MouseControl::LeftButton},
    {"rightButton", MouseControl::RightButton},
    {"middleButton", MouseControl::MiddleButton},
    {"scroll", MouseControl::Scroll},
}};

// Leaves `out` alone when the name is unknown, so the control keeps its default part.
bool ParsePart(std::string_view name, ControlPart& out) {
    static constexpr std::array<std::pair<std::string_view, ControlPart>, 6> parts = {{
        {"x", ControlPart::X},
        {"y", ControlPart::Y},
        {"up", ControlPart::Up},
        {"down", ControlPart::Down},
        {"left", ControlPart::Left},
        {"right", ControlPart::Right},
    }};
    for (const auto& [partName, part] : parts) {
        if (partName == name) {
            out = part;
            return true;
        }
    }
    return false;
}

bool IsTwoAxis(GamepadControl c) {
    return c == GamepadControl::LeftStick || c == GamepadControl::RightStick || c == GamepadControl::Dpad;
}

// Splits "a/b/c" at the first '/'.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view s) {
    const std::size_t slash = s.find('/');
    // Without a slash the second piece is empty, which the parsers take to mean the whole control.
    // "dpad/up" gives "dpad" and "up".
    if (slash == std::string_view::npos) return {s, {}};
    return {s.substr(0, slash), s.substr(slash + 1)};
}

bool ParseMouse(std::string_view control, std::vector<InputControl>& out) {
    auto [head, rest] = SplitFirst(control);
    for (const auto& [name, id] : MOUSE_NAMES) {
        if (name != head) continue;
        InputControl c{InputDeviceKind::Mouse, static_cast<std::uint8_t>(id)};
        const bool twoAxis = id == MouseControl::Position || id == MouseControl::Scroll;
        // Only position and scroll have parts: "scroll/y" is read, "leftButton/x" is refused.
        // Returning before the push_back leaves the list unchanged.
        if (!rest.empty() && !(twoAxis && ParsePart(rest, c.part))) return false;
        out.push_back(c);
        return true;
    }
    return false;
}

bool ParseTouch(std::string_view control, std::vector<InputControl>& out) {
    auto [head, rest] = SplitFirst(control);
    InputControl c{InputDeviceKind::Touchscreen};
    // A path that names no touch, such as "position", is read whole and gives the same control as
    // "primaryTouch/position".
    std::string_view leaf = control;
    if (head == "primaryTouch") {
        leaf = rest;
    } else if (head == "touch*") {
        c.index = InputControl::ANY_TOUCH;
        // Takes exactly one digit: "touch3/position/x" sets index 3 and leaves "position/x" for
        // the step below. "touch12" fits no branch and ends up refused as an unknown name.
        leaf = rest;
    } else if (head.size() == 6 && head.starts_with("touch") && head[5] >= '0' && head[5] <= '9') {
        c.index = static_cast<std::int8_t>(head[5] - '0');
        leaf = rest;
    }
    auto [name, part] = SplitFirst(leaf);
    if (name == "position") {
        c.id = static_cast<std::uint8_t>(TouchControl::Position);
        if (!part.empty() && !ParsePart(part, c.part)) return false;
    } else if (name == "press" && part.empty()) {
        // A press has no axes, so anything after it makes the path unknown.
        c.id = static_cast<std::uint8_t>(TouchControl::Press);
    } else {
        return false;
    }
    out.push_back(c);
    return true;
}

// `*/{Submit}` and friends: the controls that carry that usage on each device.
bool ParseUsage(std::string_view usage, std::vector<InputControl>& out) {
    // One usage can add several controls; Submit adds three. The binding then follows whichever of
    // them is strongest.
    auto key = [&](Key k) { out.push_back({InputDeviceKind::Keyboard, static_cast<std::uint8_t>(k)}); };
    auto pad = [&](GamepadControl g) {
        out.push_back({InputDeviceKind::Gamepad, static_cast<std::uint8_t>(g)});
    };
    if (usage == "Submit") {
        key(Key::Enter);
        key(Key::NumpadEnter);
        pad(GamepadControl::ButtonSouth);
    } else if (usage == "Cancel") {
        key(Key::Escape);
        pad(GamepadControl::ButtonEast);
    } else if (usage == "Back") {
        key(Key::Escape);
        pad(GamepadControl::Select);
    } else if (usage == "Menu") {
        pad(GamepadControl::Start);
    } else {
        return false;
    }
    return true;
}

bool ParseKeyboard(std::string_view control, std::vector<InputControl>& out) {
    const Key key = KeyFromName(control);
    // Key::None is how an unknown name shows. The whole text is the key's name, as keys have no
    // parts.
    if (key == Key::None) return false;
    out.push_back({InputDeviceKind::Keyboard, static_cast<std::uint8_t>(key)});
    return true;
}

bool ParseGamepad(std::string_view control, std::vector<InputControl>& out) {
    // Parsed into a local because ParseGamepadControl may write its output even when it then
    // fails.
    InputControl c;
    if (!ParseGamepadControl(control, c)) return false;
    out.push_back(c);
    return true;
}

// A layout this platform lacks: any control of it reads nothing.
bool ParseInert(std::string_view, std::vector<InputControl>&) {
    // Succeeds without adding a control, so the binding loads with no error and its value is zero
    // before processors.
    return true;
}

// The device layouts a path may name, with the device each one is and the reader of its controls.
struct Layout {
    std::string_view name;
    InputDeviceKind kind;
    // Must append to `out` only on success, and leaves the error text to ParseControlPath.
    bool (*parse)(std::string_view control, std::vector<InputControl>& out);
};
// "Pointer" is read as the mouse. A new layout needs only a row here to work in both binding paths
// and schemes.
constexpr Layout LAYOUTS[] = {
    {"Keyboard", InputDeviceKind::Keyboard, ParseKeyboard},
    {"Mouse", InputDeviceKind::Mouse, ParseMouse},
    {"Pointer", InputDeviceKind::Mouse, ParseMouse},
    {"Gamepad", InputDeviceKind::Gamepad, ParseGamepad},
    {"Touchscreen", InputDeviceKind::Touchscreen, ParseTouch},
    {"Joystick", InputDeviceKind::Inert, ParseInert},
    {"Pen", InputDeviceKind::Inert, ParseInert},
    {"XRController", InputDeviceKind::Inert, ParseInert},
    {"TrackedDevice", InputDeviceKind::Inert, ParseInert},
};

}  // namespace

std::string_view DeviceKindName(InputDeviceKind kind) {
    // There is no default case, so a compiler can warn when a new kind is not handled.
    switch (kind) {
        case InputDeviceKind::Keyboard:
            return "Keyboard";
        case InputDeviceKind::Mouse:
            return "Mouse";
        case InputDeviceKind::Gamepad:
            return "Gamepad";
        case InputDeviceKind::Touchscreen:
            return "Touchscreen";
        case InputDeviceKind::Inert:
            return "Inert";
        case InputDeviceKind::None:
            break;
    }
    return "None";
}

InputDeviceKind DeviceKindOfLayout(std::string_view devicePath) {
    // The size test comes first because front and back are undefined on an empty view. Text
    // without the brackets counts as Inert.
    if (devicePath.size() < 2 || devicePath.front() != '<' || devicePath.back() != '>')
        return InputDeviceKind::Inert;
    // Strips the brackets: "<Keyboard>" has 10 characters, and the 8 from index 1 are "Keyboard".
    const Layout* layout = FindNamed(LAYOUTS, devicePath.substr(1, devicePath.size() - 2));
    return layout ? layout->kind : InputDeviceKind::Inert;
}

bool ParseGamepadControl(std::string_view name, InputControl& out) {
    auto [head, rest] = SplitFirst(name);
    for (const auto& [controlName, id] : GAMEPAD_NAMES) {
        if (controlName != head) continue;
        // Replaces the whole control, so a part left from earlier use of `out` is reset.
        out = {InputDeviceKind::Gamepad, static_cast<std::uint8_t>(id)};
        if (rest.empty()) return true;
        // Only the sticks and the dpad take a part; "buttonSouth/x" fails here. The head has
        // matched, so no later row is tried.
        return IsTwoAxis(id) && ParsePart(rest, out.part);
    }
    return false;
}

bool ParseControlPath(std::string_view path, std::vector<InputControl>& out, std::string& error) {
    if (path.starts_with("*/{") && path.ends_with("}")) {
        const std::string_view usage = path.substr(3, path.size() - 4);
        if (ParseUsage(usage, out)) return true;
        error = "unknown usage \"" + std::string(usage) + "\"";
        return false;
    }
    if (!path.starts_with("<")) {
        error = "expected a path like \"<Keyboard>/space\", got \"" + std::string(path) + "\"";
        return false;
    }
    const std::size_t close = path.find('>');
    // The length is checked before path[close + 1] is read, so "<Keyboard>" with nothing after it
    // gives the error, not a read past the end.
    if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/') {
        error = "expected a path like \"<Keyboard>/space\", got \"" + std::string(path) + "\"";
        return false;
    }
    const std::string_view layout = path.substr(1, close - 1);
    // In "<Keyboard>/space" the '>' is at 9, so the layout is the 8 characters from 1 and the
    // control starts at 11. It may be empty; the layout's parser decides about that.
    const std::string_view control = path.substr(close + 2);
    const Layout* reader = FindNamed(LAYOUTS, layout);
    if (!reader) {
        error = "unknown device layout \"<" + std::string(layout) + ">\"";
        return false;
    }
    const bool ok = reader->parse(control, out);
    // `error` is written only on failure, so callers should go by the returned value and not by
    // the text.
    if (!ok) error = "unknown control \"" + std::string(control) + "\" on <" + std::string(layout) + ">";
    return ok;
}

}  // namespace engine
