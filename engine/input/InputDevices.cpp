/*
 * Turns a stream of SDL events into device state that can be polled. HandleEvent routes an event
 * to the handler for its device, which updates the held state, raises this-frame flags and may
 * report the device in `used`; Read then converts the stored state into a vector for a binding.
 * BeginFrame has to run before a frame's events, because it clears the flags those events raise.
 * The mouse and the primary touch share one pointer through MovePointer. Keys and pads can also be
 * released together, or copied to and from a second InputDevices.
 */
#include "engine/input/InputDevices.h"

#include <optional>
#include <utility>

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// An axis has to pass half its travel before it counts as a person using the pad, so drift or a
// light touch changes the value without setting `used`.
constexpr float PAD_USE_THRESHOLD = 0.5f;

// SDL's signed range is lopsided, so each side is divided by its own limit: -32768 gives exactly
// -1, 32767 gives exactly 1 and 0 stays 0. A trigger has only the positive side, and a negative
// raw value becomes 0.
float AxisValue(Sint16 raw, bool trigger) {
    if (trigger) return std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
    return std::clamp(static_cast<float>(raw) / (raw < 0 ? 32768.0f : 32767.0f), -1.0f, 1.0f);
}

// Works on the length of the stick vector, so the direction is kept and the output rises smoothly
// from 0 at the inner edge. A length of 0.525 becomes (0.525 - 0.125) / 0.8 = 0.5. From 0.925 on
// the result has length 1, so a corner reading of (1, 1) comes out near (0.71, 0.71).
glm::vec2 ApplyStickDeadzone(glm::vec2 v) {
    const float length = glm::length(v);
    // This return also keeps a centred stick, whose length is 0, away from the division below.
    if (length <= InputDevices::STICK_DEADZONE_MIN) return glm::vec2(0);
    const float scaled =
        std::min(1.0f, (length - InputDevices::STICK_DEADZONE_MIN) /
                           (InputDevices::STICK_DEADZONE_MAX - InputDevices::STICK_DEADZONE_MIN));
    return v * (scaled / length);
}

// A single part is returned in x, even when it comes from y, because scalar controls are read from
// x. The four directions give only their own half of the axis, never a negative: with v.y = -0.7,
// Down gives 0.7 and Up gives 0.
glm::vec2 SelectPart(glm::vec2 v, ControlPart part) {
    switch (part) {
        case ControlPart::Whole:
            return v;
        case ControlPart::X:
            return {v.x, 0};
        case ControlPart::Y:
            return {v.y, 0};
        case ControlPart::Up:
            return {std::max(0.0f, v.y), 0};
        case ControlPart::Down:
            return {std::max(0.0f, -v.y), 0};
        case ControlPart::Left:
            return {std::max(0.0f, -v.x), 0};
        case ControlPart::Right:
            return {std::max(0.0f, v.x), 0};
    }
    return v;
}

void KeepLarger(glm::vec2 candidate, glm::vec2& best) {
    // Squared lengths order the same way as lengths and need no square root. On a tie the earlier
    // candidate stays.
    if (glm::dot(candidate, candidate) > glm::dot(best, best)) best = candidate;
}

// The SDL button behind a gamepad control that is a plain button.
std::optional<SDL_GameControllerButton> ButtonOf(GamepadControl control) {
    switch (control) {
        case GamepadControl::ButtonSouth:
            return SDL_CONTROLLER_BUTTON_A;
        case GamepadControl::ButtonEast:
            return SDL_CONTROLLER_BUTTON_B;
        case GamepadControl::ButtonWest:
            return SDL_CONTROLLER_BUTTON_X;
        case GamepadControl::ButtonNorth:
            return SDL_CONTROLLER_BUTTON_Y;
        case GamepadControl::Select:
            return SDL_CONTROLLER_BUTTON_BACK;
        case GamepadControl::Start:
            return SDL_CONTROLLER_BUTTON_START;
        case GamepadControl::LeftShoulder:
            return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case GamepadControl::RightShoulder:
            return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case GamepadControl::LeftStickPress:
            return SDL_CONTROLLER_BUTTON_LEFTSTICK;
        case GamepadControl::RightStickPress:
            return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
        case GamepadControl::DpadUp:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case GamepadControl::DpadDown:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case GamepadControl::DpadLeft:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case GamepadControl::DpadRight:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        // Triggers, sticks and the whole d-pad have no single SDL button; the empty result tells
        // callers to handle them separately.
        default:
            return std::nullopt;
    }
}

}  // namespace

InputDevices::InputDevices() {
    // AddGamepad and FindGamepad hand out references into this vector. Room for eight pads means
    // the first eight can be added without moving earlier ones; past that, or after a removal, a
    // kept reference may no longer be valid.
    m_gamepads.reserve(8);
}

// The handles stored here are owned by this object. Pads copied by MirrorKeysAndPads carry null
// handles, so a mirror closes nothing.
InputDevices::~InputDevices() {
    for (auto& pad : m_gamepads) {
        if (pad.handle) SDL_GameControllerClose(pad.handle);
    }
}

// Held keys, buttons and fingers survive the call; only the changes of the last frame are
// forgotten.
void InputDevices::BeginFrame() {
    m_keysPressed.reset();
    m_keysReleased.reset();
    m_mousePressed.fill(false);
    m_mouseReleased.fill(false);
    m_scroll = glm::vec2(0);
    m_pointerPressed = m_pointerReleased = m_pointerMoved = false;
    for (auto& t : m_touches) {
        // The slot of a lifted finger is freed here and not at the lift, so its last position and
        // `ended` can be read for the rest of that frame.
        if (t.ended) t = TouchPoint{};
        t.began = t.moved = false;
    }
    // Must follow the loop above, which is what makes the slot of a lifted primary finger
    // inactive. Other fingers still down are not promoted; the next finger to land becomes
    // primary.
    if (m_primaryTouch >= 0 && !m_touches[m_primaryTouch].active) m_primaryTouch = -1;
}

void InputDevices::SetScreenSize(glm::vec2 size) {
    // A degenerate size, such as 0 by 0, is ignored and the previous one stays in force.
    if (size.x < 1 || size.y < 1) return;
    m_screenSize = size;
    for (auto& t : m_touches) {
        // The stored fraction lets a finger keep its relative place: at (0.5, 0.5) it goes from
        // (640, 360) on 1280x720 to (960, 540) on 1920x1080. `moved` is not raised, as the finger
        // itself did not move.
        t.position = t.fraction * size;
    }
}

int InputDevices::touchCount() const {
    // Counts `held` rather than `active`, which leaves out fingers that lifted this frame but
    // still occupy a slot.
    return static_cast<int>(
        std::count_if(m_touches.begin(), m_touches.end(), [](const TouchPoint& t) { return t.held; }));
}

bool InputDevices::ReleaseKeysAndPads() {
    bool changed = m_keysHeld.any();
    // Has to come before the reset, which erases the record of what was held. Merging with |=
    // keeps the releases already noted this frame.
    m_keysReleased |= m_keysHeld;
    m_keysHeld.reset();
    for (GamepadState& pad : m_gamepads) {
        // std::exchange clears the control and returns its old value, so one pass both resets and
        // detects. The |= does not short-circuit, so every control is cleared even after `changed`
        // is true.
        for (bool& button : pad.buttons) changed |= std::exchange(button, false);
        for (float& axis : pad.axes) changed |= std::exchange(axis, 0.0f) != 0.0f;
    }
    return changed;
}

// Only held keys and pads are copied; the mirror's own pressed and released flags, mouse and
// touches are left alone.
void InputDevices::MirrorKeysAndPads(const InputDevices& live) {
    m_keysHeld = live.m_keysHeld;
    m_gamepads = live.m_gamepads;
    // Without this, both objects would close the same SDL controller.
    for (GamepadState& pad : m_gamepads) pad.handle = nullptr;
}

// Copies held state without raising pressed or released flags, so a key newly held by the mirror
// reads as held but not as pressed.
bool InputDevices::TakeKeysAndPads(const InputDevices& mirror) {
    bool changed = m_keysHeld != mirror.m_keysHeld;
    m_keysHeld = mirror.m_keysHeld;
    for (GamepadState& pad : m_gamepads) {
        for (const GamepadState& held : mirror.m_gamepads) {
            // Pads are matched by id, not by position in the list. A pad that only one side knows
            // is skipped, and this side's handles and names stay as they are.
            if (held.id != pad.id) continue;
            changed |= pad.buttons != held.buttons || pad.axes != held.axes;
            pad.buttons = held.buttons;
            pad.axes = held.axes;
        }
    }
    return changed;
}

bool InputDevices::HandleEvent(const SDL_Event& event, InputDeviceKind& used) {
    // Reset first, so that each path which does not report a device leaves None rather than the
    // caller's old value.
    used = InputDeviceKind::None;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return HandleKey(event.key, used);
        case SDL_MOUSEMOTION:
            // Touches arrive as finger events; SDL's mouse copies of them would count twice.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            m_mousePosition = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            // `used` stays None: moving the mouse updates the pointer but does not count as
            // actively using it, unlike a click or the wheel.
            MovePointer(m_mousePosition, false);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return HandleMouseButton(event.button, used);
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // Several wheel events can arrive in one frame, so they add up until BeginFrame clears
            // the sum.
            m_scroll += glm::vec2(event.wheel.preciseX, event.wheel.preciseY);
            used = InputDeviceKind::Mouse;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return HandleFinger(event.tfinger, used);
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event `which` is a device index, while for a removed event it is the
            // instance id that pads are stored under. The two are not interchangeable.
            return HandlePadAdded(event.cdevice.which);
        case SDL_CONTROLLERDEVICEREMOVED:
            return RemoveGamepad(event.cdevice.which);
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return HandlePadButton(event.cbutton, used);
        case SDL_CONTROLLERAXISMOTION:
            return HandlePadAxis(event.caxis, used);
        default:
            return false;
    }
}

bool InputDevices::HandleKey(const SDL_KeyboardEvent& e, InputDeviceKind& used) {
    // The system's auto-repeat sends further key-down events while a key is held; skipping them
    // keeps KeyPressed to the real press.
    if (e.repeat) return false;
    const Key key = KeyFromScancode(e.keysym.scancode);
    if (key == Key::None) return false;
    const auto index = static_cast<std::size_t>(key);
    const bool down = e.type == SDL_KEYDOWN;
    // An event that agrees with the stored state is dropped. After ReleaseKeysAndPads, for
    // example, the later real key-up raises no second release.
    if (m_keysHeld[index] == down) return false;
    m_keysHeld[index] = down;
    if (down) {
        // The flag lasts until BeginFrame, so a tap that goes down and up within one frame is
        // still seen as both pressed and released, though not as held.
        m_keysPressed[index] = true;
        used = InputDeviceKind::Keyboard;
    } else {
        m_keysReleased[index] = true;
    }
    return true;
}

bool InputDevices::HandleMouseButton(const SDL_MouseButtonEvent& e, InputDeviceKind& used) {
    if (e.which == SDL_TOUCH_MOUSEID) return false;
    // SDL's button numbers are mapped to the array order used here: left, right, middle, then the
    // two extra buttons. Others are rejected before the arrays are indexed.
    int button = -1;
    switch (e.button) {
        case SDL_BUTTON_LEFT:
            button = 0;
            break;
        case SDL_BUTTON_RIGHT:
            button = 1;
            break;
        case SDL_BUTTON_MIDDLE:
            button = 2;
            break;
        case SDL_BUTTON_X1:
            button = 3;
            break;
        case SDL_BUTTON_X2:
            button = 4;
            break;
        default:
            return false;
    }
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // The position is taken from the button event before the press is recorded, so the press
    // position is right even if no motion event came first.
    m_mousePosition = {static_cast<float>(e.x), static_cast<float>(e.y)};
    MovePointer(m_mousePosition, false);
    // A repeated button state raises no flag, but the event still counts as handled because its
    // position was taken.
    if (m_mouseHeld[button] == down) return true;
    m_mouseHeld[button] = down;
    if (down) {
        m_mousePressed[button] = true;
        used = InputDeviceKind::Mouse;
    } else {
        m_mouseReleased[button] = true;
    }
    // Only the left button presses and releases the shared pointer; the others just move it.
    if (button == 0) {
        if (down) {
            m_pointerPressed = true;
            m_pointerPressPosition = m_mousePosition;
        } else {
            m_pointerReleased = true;
        }
    }
    return true;
}

void InputDevices::MovePointer(glm::vec2 position, bool touch) {
    // Compared before the overwrite. The flag is only ever raised here, so moving away and back
    // within one frame still counts as moved.
    if (position != m_pointerPosition) m_pointerMoved = true;
    m_pointerPosition = position;
    m_pointerIsTouch = touch;
}

bool InputDevices::HandleFinger(const SDL_TouchFingerEvent& e, InputDeviceKind& used) {
    // These are touches that SDL makes up from the mouse, which is already handled through its own
    // events.
    if (e.touchId == SDL_MOUSE_TOUCHID) return false;
    const glm::vec2 fraction{std::clamp(e.x, 0.0f, 1.0f), std::clamp(e.y, 0.0f, 1.0f)};
    int slot = -1;
    for (std::size_t i = 0; i < m_touches.size(); ++i) {
        // `held` is required as well as `active`, because a lifted finger keeps its slot until the
        // next frame and its id may come back before then. Such a finger gets a fresh slot.
        if (m_touches[i].active && m_touches[i].held && m_touches[i].finger == e.fingerId)
            slot = static_cast<int>(i);
    }
    if (e.type == SDL_FINGERDOWN) {
        if (slot < 0) {
            for (std::size_t i = 0; i < m_touches.size(); ++i) {
                // A slot whose finger lifted this frame is still active and so not free, which
                // keeps its `ended` flag from being overwritten.
                if (!m_touches[i].active) {
                    slot = static_cast<int>(i);
                    break;
                }
            }
        }
        if (slot < 0) return false;  // more fingers than slots: the extra ones are ignored
        TouchPoint& t = m_touches[slot];
        // A second down event for a finger already held restarts its position but must not raise
        // `began` again.
        const bool wasHeld = t.held;
        t.active = t.held = true;
        t.finger = e.fingerId;
        t.fraction = fraction;
        t.position = t.startPosition = fraction * m_screenSize;
        if (!wasHeld) t.began = true;
        t.ended = false;
        used = InputDeviceKind::Touchscreen;
        // A finger takes over as primary if there is none or the last one has lifted, even within
        // the same frame. While a primary finger is held, further fingers leave the pointer alone.
        const bool primary = m_primaryTouch < 0 || !m_touches[m_primaryTouch].held;
        if (primary) {
            m_primaryTouch = slot;
            MovePointer(t.position, true);
            m_pointerPressed = true;
            m_pointerPressPosition = t.position;
        }
        return true;
    }
    // A move or lift of a finger that never got a slot ends here.
    if (slot < 0) return false;
    TouchPoint& t = m_touches[slot];
    t.fraction = fraction;
    const glm::vec2 position = fraction * m_screenSize;
    if (position != t.position) t.moved = true;
    t.position = position;
    // Runs for lifts as well, so the pointer is at the lift position when the release is raised
    // below.
    if (slot == m_primaryTouch) MovePointer(position, true);
    if (e.type == SDL_FINGERUP) {
        t.held = false;
        // `active` is left set; BeginFrame frees the slot.
        t.ended = true;
        if (slot == m_primaryTouch) m_pointerReleased = true;
    }
    return true;
}

// Takes ownership of `handle`. If the id is already known, the existing pad is returned with its
// old name, and a different handle passed in is closed so that it does not leak.
GamepadState& InputDevices::AddGamepad(SDL_JoystickID id, SDL_GameController* handle, std::string name) {
    if (GamepadState* existing = FindGamepad(id)) {
        if (handle && handle != existing->handle) SDL_GameControllerClose(handle);
        return *existing;
    }
    GamepadState& pad = m_gamepads.emplace_back();
    pad.id = id;
    pad.handle = handle;
    pad.name = std::move(name);
    Log::Info("Gamepad connected: {}", pad.name);
    return pad;
}

bool InputDevices::HandlePadAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return false;
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        Log::Warning("Cannot open game controller {}: {}", deviceIndex, SDL_GetError());
        return false;
    }
    // The device index only serves to open the controller; later button, axis and removal events
    // carry the instance id, so that is the key to store.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    // SDL announces the controllers present at start-up too; an open one is not added twice.
    if (FindGamepad(id)) {
        // Opening an open controller again raises SDL's reference count, so this close undoes only
        // the extra open and the stored handle keeps working.
        SDL_GameControllerClose(handle);
        return false;
    }
    const char* name = SDL_GameControllerName(handle);
    // SDL may have no name for a controller, and a std::string cannot be built from null.
    AddGamepad(id, handle, name ? name : "Game controller");
    return true;
}

bool InputDevices::RemoveGamepad(SDL_JoystickID id) {
    auto it = std::find_if(m_gamepads.begin(), m_gamepads.end(),
                           [id](const GamepadState& p) { return p.id == id; });
    if (it == m_gamepads.end()) return false;
    // The handle and name are used before the erase, which destroys them. Pads without an SDL
    // handle skip the close.
    if (it->handle) SDL_GameControllerClose(it->handle);
    Log::Info("Gamepad disconnected: {}", it->name);
    m_gamepads.erase(it);
    return true;
}

GamepadState* InputDevices::FindGamepad(SDL_JoystickID id) {
    for (auto& pad : m_gamepads) {
        if (pad.id == id) return &pad;
    }
    return nullptr;
}

bool InputDevices::HandlePadButton(const SDL_ControllerButtonEvent& e, InputDeviceKind& used) {
    GamepadState* pad = FindGamepad(e.which);
    // The button number is checked before it indexes the array; events for pads not in the list
    // are dropped.
    if (!pad || e.button >= SDL_CONTROLLER_BUTTON_MAX) return false;
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    if (pad->buttons[e.button] == down) return false;
    pad->buttons[e.button] = down;
    // The on-screen pad is worked by fingers, so its presses report the touchscreen. Releases
    // report no device.
    if (down) used = e.which == ON_SCREEN_PAD ? InputDeviceKind::Touchscreen : InputDeviceKind::Gamepad;
    return true;
}

bool InputDevices::HandlePadAxis(const SDL_ControllerAxisEvent& e, InputDeviceKind& used) {
    GamepadState* pad = FindGamepad(e.which);
    if (!pad || e.axis >= SDL_CONTROLLER_AXIS_MAX) return false;
    const bool trigger =
        e.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    const float value = AxisValue(e.value, trigger);
    float& slot = pad->axes[e.axis];
    if (slot == value) return false;
    // Compares with the old value, so it must precede the store. Going from 0.3 to 0.6 reports
    // use, while 0.6 to 0.9 does not, so a stick held over reports once.
    const bool crossed = std::abs(value) >= PAD_USE_THRESHOLD && std::abs(slot) < PAD_USE_THRESHOLD;
    slot = value;
    if (crossed) used = e.which == ON_SCREEN_PAD ? InputDeviceKind::Touchscreen : InputDeviceKind::Gamepad;
    return true;
}

glm::vec2 InputDevices::ReadGamepad(const GamepadState& pad, GamepadControl control) const {
    if (const auto b = ButtonOf(control)) return glm::vec2(pad.buttons[*b] ? 1.0f : 0.0f, 0);
    auto stick = [&](SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
        // SDL's y grows downwards, hence the minus. The dead zone sees both axes before Read picks
        // a part, so a small x of 0.1, dead on its own, still counts when y is 0.5.
        return ApplyStickDeadzone({pad.axes[x], -pad.axes[y]});
    };
    switch (control) {
        case GamepadControl::LeftTrigger:
            return {pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT], 0};
        case GamepadControl::RightTrigger:
            return {pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT], 0};
        case GamepadControl::LeftStick:
            return stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
        case GamepadControl::RightStick:
            return stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
        case GamepadControl::Dpad: {
            const auto& b = pad.buttons;
            // Opposite directions cancel to 0. Right and up together give (1, 1), which is not
            // shortened to length 1.
            return {static_cast<float>(b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) -
                        static_cast<float>(b[SDL_CONTROLLER_BUTTON_DPAD_LEFT]),
                    static_cast<float>(b[SDL_CONTROLLER_BUTTON_DPAD_UP]) -
                        static_cast<float>(b[SDL_CONTROLLER_BUTTON_DPAD_DOWN])};
        }
        default:  // the plain buttons, read above
            break;
    }
    return glm::vec2(0);
}

glm::vec2 InputDevices::ReadTouch(const TouchPoint& touch, const InputControl& control) const {
    // A finger lifted this frame is still active, so its position reads normally while Press
    // already gives 0.
    if (!touch.active) return glm::vec2(0);
    if (static_cast<TouchControl>(control.id) == TouchControl::Press) return {touch.held ? 1.0f : 0.0f, 0};
    return SelectPart(touch.position, control.part);
}

glm::vec2 InputDevices::Read(const InputControl& control) const {
    switch (control.device) {
        case InputDeviceKind::Keyboard:
            // `id` is the numeric value of a Key and indexes the bitset directly, so it must be
            // below KEY_COUNT.
            return {m_keysHeld[control.id] ? 1.0f : 0.0f, 0};
        case InputDeviceKind::Mouse:
            switch (static_cast<MouseControl>(control.id)) {
                case MouseControl::Position:
                    return SelectPart(m_mousePosition, control.part);
                case MouseControl::LeftButton:
                    return {m_mouseHeld[0] ? 1.0f : 0.0f, 0};
                case MouseControl::RightButton:
                    return {m_mouseHeld[1] ? 1.0f : 0.0f, 0};
                case MouseControl::MiddleButton:
                    return {m_mouseHeld[2] ? 1.0f : 0.0f, 0};
                case MouseControl::Scroll:
                    return SelectPart(m_scroll, control.part);
                case MouseControl::Count:
                    break;
            }
            return glm::vec2(0);
        case InputDeviceKind::Gamepad: {
            // Every pad drives `<Gamepad>` bindings; the one pushed furthest wins.
            glm::vec2 best(0);
            for (const auto& pad : m_gamepads) {
                // The part is picked before pads are compared, so they compete on what was asked
                // for. For `leftStick/x`, a pad at (0.6, 0) beats one at (0.2, 0.9), and -0.8
                // beats 0.6 because the sign plays no role.
                KeepLarger(
                    SelectPart(ReadGamepad(pad, static_cast<GamepadControl>(control.id)), control.part),
                    best);
            }
            return best;
        }
        case InputDeviceKind::Touchscreen:
            if (control.index == InputControl::ANY_TOUCH) {
                // The primary finger first, so `touch*/position` follows the finger the UI follows.
                if (m_primaryTouch >= 0 && m_touches[m_primaryTouch].active) {
                    return ReadTouch(m_touches[m_primaryTouch], control);
                }
                for (const auto& t : m_touches) {
                    // Reached when the primary finger has gone but another stays down; the lowest
                    // active slot then answers.
                    if (t.active) return ReadTouch(t, control);
                }
                return glm::vec2(0);
            }
            if (control.index == InputControl::PRIMARY_TOUCH) {
                // Unlike ANY_TOUCH, this does not fall back to another finger and reads zero
                // without a primary one.
                return m_primaryTouch >= 0 ? ReadTouch(m_touches[m_primaryTouch], control) : glm::vec2(0);
            }
            if (control.index >= 0 && control.index < static_cast<int>(MAX_TOUCHES)) {
                return ReadTouch(m_touches[control.index], control);
            }
            return glm::vec2(0);
        case InputDeviceKind::None:
        case InputDeviceKind::Inert:
            break;
    }
    return glm::vec2(0);
}

// Translates in the opposite direction to ReadGamepad, from a control to the one SDL button or
// axis that drives it. When it returns false, `out` is left untouched.
bool GamepadSdlControlFor(const InputControl& control, GamepadSdlControl& out) {
    if (control.device != InputDeviceKind::Gamepad) return false;
    const auto id = static_cast<GamepadControl>(control.id);
    auto button = [&](SDL_GameControllerButton b) {
        out = {false, b, 1};
        return true;
    };
    if (const auto b = ButtonOf(id)) return button(*b);
    auto axis = [&](SDL_GameControllerAxis a, float sign) {
        out = {true, a, sign};
        return true;
    };
    // A whole stick needs two axes and cannot fit one result, so only its x and y parts translate.
    // The -1 for y mirrors the flip in ReadGamepad: stick up, 1 as a control, is a negative SDL
    // value.
    auto stick = [&](SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
        if (control.part == ControlPart::X) return axis(x, 1);
        if (control.part == ControlPart::Y) return axis(y, -1);
        return false;
    };
    switch (id) {
        case GamepadControl::LeftTrigger:
            return axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
        case GamepadControl::RightTrigger:
            return axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
        case GamepadControl::LeftStick:
            return stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
        case GamepadControl::RightStick:
            return stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
        case GamepadControl::Dpad:
            // Each direction is a button of its own; the whole d-pad and its x and y parts combine
            // several, so they are refused.
            switch (control.part) {
                case ControlPart::Up:
                    return button(SDL_CONTROLLER_BUTTON_DPAD_UP);
                case ControlPart::Down:
                    return button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
                case ControlPart::Left:
                    return button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
                case ControlPart::Right:
                    return button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
                default:
                    return false;
            }
        default:  // the plain buttons, read above
            break;
    }
    return false;
}

}  // namespace engine
