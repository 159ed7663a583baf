/*
 * Carries input from SDL or from injected events to the devices, the actions and the UI's
 * navigation state. The Inject functions build SDL events and queue them, and PollEvents sends
 * SDL's own events and then the queued ones through HandleEvent, which updates m_devices, tells
 * the listeners and has the actions evaluated. Once the events are in, UpdateUiNavigation reads
 * the current UI map and works out this frame's move, submit and cancel. While the app is paused,
 * key and pad events go to a second device state, which is merged back on return.
 */
#include "engine/input/InputSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/EnabledActions.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"

namespace engine {

namespace {

constexpr Uint32 SDL_SUBSYSTEMS = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

// The UI map used until the game hands in its own; the same format the game's assets use.
constexpr std::string_view BUILTIN_UI_ACTIONS = R"({
  "name": "BuiltinUiActions",
  "maps": [ { "name": "UI",
    "actions": [
      { "name": "Navigate", "type": "PassThrough", "expectedControlType": "Vector2" },
      { "name": "Submit", "type": "Button", "expectedControlType": "Button" },
      { "name": "Cancel", "type": "Button", "expectedControlType": "Button" } ],
    "bindings": [
      { "name": "Keyboard", "path": "2DVector", "action": "Navigate", "isComposite": true },
      { "name": "up", "path": "<Keyboard>/w", "action": "Navigate", "isPartOfComposite": true },
      { "name": "up", "path": "<Keyboard>/upArrow", "action": "Navigate", "isPartOfComposite": true },
      { "name": "down", "path": "<Keyboard>/s", "action": "Navigate", "isPartOfComposite": true },
      { "name": "down", "path": "<Keyboard>/downArrow", "action": "Navigate", "isPartOfComposite": true },
      { "name": "left", "path": "<Keyboard>/a", "action": "Navigate", "isPartOfComposite": true },
      { "name": "left", "path": "<Keyboard>/leftArrow", "action": "Navigate", "isPartOfComposite": true },
      { "name": "right", "path": "<Keyboard>/d", "action": "Navigate", "isPartOfComposite": true },
      { "name": "right", "path": "<Keyboard>/rightArrow", "action": "Navigate", "isPartOfComposite": true },
      { "path": "<Gamepad>/dpad", "action": "Navigate" },
      { "path": "<Gamepad>/leftStick", "action": "Navigate" },
      { "path": "*/{Submit}", "action": "Submit" },
      { "path": "*/{Cancel}", "action": "Cancel" } ] } ] })";

// Reduces a stick or key vector to one step along one axis. Below 0.5 on both axes it is no
// direction; a tie goes to x, so (0.7, 0.7) gives (1, 0) and (0.3, -0.7) gives (0, -1).
glm::ivec2 DominantDirection(glm::vec2 v) {
    constexpr float threshold = 0.5f;
    if (std::abs(v.x) < threshold && std::abs(v.y) < threshold) return glm::ivec2(0);
    if (std::abs(v.x) >= std::abs(v.y)) return {v.x > 0 ? 1 : -1, 0};
    return {0, v.y > 0 ? 1 : -1};
}

}  // namespace

InputSystem::SdlSubsystems::~SdlSubsystems() {
    // SDL counts subsystem starts, so this quits only when the matching start in the constructor
    // succeeded.
    if (active) SDL_QuitSubSystem(SDL_SUBSYSTEMS);
}

InputSystem::InputSystem(bool pumpSdlEvents)
    : m_pumpSdl(pumpSdlEvents), m_enabledActions(std::make_shared<EnabledActions>(*this)) {
    m_injected.reserve(64);
    m_processing.reserve(64);
    if (m_pumpSdl) {
        // Touches are read as finger events; SDL's mouse copies of them would press twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_SUBSYSTEMS) == 0) {
            m_sdl.active = true;
        } else {
            Log::Warning("Input: SDL events and game controllers are unavailable: {}", SDL_GetError());
            // From here on the system behaves as a headless one: PollEvents skips SDL's queue and
            // injected events still work.
            m_pumpSdl = false;
        }
    }
    m_builtinUi = InputActionAsset::FromText(BUILTIN_UI_ACTIONS, "built-in UI actions");
    m_builtinUi->BindTo(*this);
    // m_uiMap is still null here, so this picks the built-in map and enables it.
    SetUiActionMap(nullptr);
}

InputSystem::~InputSystem() {
    // The built-in asset is bound to this system, so it goes while the devices and
    // m_enabledActions still exist. m_enabledActions is shared and may outlive this object, which
    // is why it is told last.
    m_builtinUi.reset();
    m_enabledActions->SystemGone();
}

std::uint64_t InputSystem::frame() const {
    return world() ? world()->time().frameCount() : 0;
}

double InputSystem::time() const {
    return world() ? world()->time().time() : 0;
}

void InputSystem::SetScreenSize(int width, int height) {
    m_devices.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

InputActionMap* InputSystem::BuiltinUiMap() const {
    return m_builtinUi ? m_builtinUi->FindActionMap("UI") : nullptr;
}

void InputSystem::SetUiNavigationWanted(bool wanted) {
    InputActionMap* builtin = BuiltinUiMap();
    // When the built-in map is itself the UI map, SetUiActionMap looks after its state and there
    // is nothing to stand in for.
    if (!builtin || m_uiMap == builtin) return;
    const bool standIn = wanted && !(m_uiMap && m_uiMap->enabled());
    // Callers may repeat the same wish: the map is switched only when its state really differs.
    if (standIn == builtin->enabled()) return;
    if (standIn) {
        builtin->Enable();
    } else {
        builtin->Disable();
    }
}

const InputActionMap* InputSystem::NavigatingMap() const {
    if (m_uiMap && m_uiMap->enabled()) return m_uiMap;
    const InputActionMap* builtin = BuiltinUiMap();
    // With neither map enabled this returns the UI map, disabled or null. A disabled one still
    // lets UpdateUiNavigation run and drop the held direction to zero.
    return builtin && builtin->enabled() ? builtin : m_uiMap;
}

// Null means the built-in map. The order is bind, switch the old built-in map off, then enable:
// the new map's asset has to belong to this system before its actions start. A game map being
// replaced is not disabled here, as only the built-in map is this system's to switch off.
void InputSystem::SetUiActionMap(InputActionMap* map, bool enable) {
    InputActionMap* builtin = BuiltinUiMap();
    InputActionMap* next = map ? map : builtin;
    if (next == m_uiMap) return;
    if (next) next->asset().BindTo(*this);
    if (m_uiMap == builtin && builtin) builtin->Disable();
    m_uiMap = next;
    // The built-in map has no other owner to enable it, so `enable` false does not apply to it.
    if (m_uiMap && (enable || m_uiMap == builtin)) m_uiMap->Enable();
}

void InputSystem::AssetDestroyed(const InputActionAsset& asset) {
    if (!m_uiMap || &m_uiMap->asset() != &asset) return;
    // Cleared first so that no pointer into the dying asset stays behind, even when no other map
    // takes over.
    m_uiMap = nullptr;
    // There is no falling back to the built-in map when its own asset is the one going away.
    if (m_builtinUi && m_builtinUi.get() != &asset) SetUiActionMap(nullptr);
}

void InputSystem::Inject(const SDL_Event& event) {
    m_injected.push_back(event);
}

bool InputSystem::InjectKey(std::string_view name, bool down) {
    const Key key = KeyFromName(name);
    if (key == Key::None) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = ScancodeOf(key);
    Inject(e);
    return true;
}

bool InputSystem::InjectPadTo(SDL_JoystickID pad, std::string_view control, float value, const char* name) {
    InputControl parsed;
    GamepadSdlControl sdl;
    // Both checks come before AddGamepad, so a bad control name neither plugs in a pad nor queues
    // an event.
    if (!ParseGamepadControl(control, parsed) || !GamepadSdlControlFor(parsed, sdl)) return false;
    m_devices.AddGamepad(pad, nullptr, name);
    SDL_Event e{};
    if (sdl.isAxis) {
        // `sign` turns the control's direction into SDL's: with a sign of -1, a value of 1 becomes
        // -1. The clamp keeps the result inside 16 bits.
        const float v = std::clamp(value * sdl.sign, -1.0f, 1.0f);
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = static_cast<Uint8>(sdl.index);
        // The 16-bit range is uneven, so each side has its own scale: -1 gives -32768, 1 gives
        // 32767 and 0.5 gives 16384.
        e.caxis.value = static_cast<Sint16>(std::lround(v * (v < 0 ? 32768.0f : 32767.0f)));
    } else {
        // A button has no in-between, so the value is cut at the press point that InputAction
        // defines.
        const bool down = value >= InputAction::PRESS_POINT;
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(sdl.index);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    }
    Inject(e);
    return true;
}

bool InputSystem::IsInjectablePadControl(std::string_view control) {
    InputControl parsed;
    GamepadSdlControl sdl;
    // The same two checks as in InjectPadTo, without its side effects; keep them alike, or a
    // script could pass here and fail when it runs.
    return ParseGamepadControl(control, parsed) && GamepadSdlControlFor(parsed, sdl);
}

bool InputSystem::InjectPad(std::string_view control, float value) {
    return InjectPadTo(InputDevices::SCRIPT_PAD, control, value, "Script pad");
}

bool InputSystem::SetOnScreenControl(std::string_view control, float value) {
    return InjectPadTo(InputDevices::ON_SCREEN_PAD, control, value, "On-screen controls");
}

// Works out whether the finger is already down, because a second down must be sent as a motion and
// not as a new press.
void InputSystem::InjectTouch(glm::vec2 fraction, bool down, int finger) {
    bool held = false;
    for (const auto& t : m_devices.touches()) {
        if (t.active && t.held && t.finger == finger) held = true;
    }
    // A finger queued down but not applied yet counts as held too.
    for (const auto& q : m_injected) {
        // The queue is read in order and the last entry for the finger wins: down, up, down within
        // one frame queues a press, a release and a new press.
        if (q.type == SDL_FINGERDOWN && q.tfinger.fingerId == finger) held = true;
        if (q.type == SDL_FINGERUP && q.tfinger.fingerId == finger) held = false;
    }
    SDL_Event e{};
    e.type = down ? (held ? SDL_FINGERMOTION : SDL_FINGERDOWN) : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = fraction.x;
    e.tfinger.y = fraction.y;
    e.tfinger.pressure = down ? 1.0f : 0.0f;
    Inject(e);
}

// Fractions become pixels of the screen size: (0.5, 0.25) on 800 by 600 is (400, 150). The size is
// read now, not when the event is applied.
void InputSystem::InjectPointer(glm::vec2 fraction, std::optional<bool> down) {
    const glm::vec2 position = fraction * m_devices.screenSize();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = static_cast<Sint32>(std::lround(position.x));
    move.motion.y = static_cast<Sint32>(std::lround(position.y));
    // The move is queued ahead of the button, so the pointer is already in place when the press
    // arrives.
    Inject(move);
    if (!down) return;
    SDL_Event button{};
    button.type = *down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = *down ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = 1;
    button.button.x = move.motion.x;
    button.button.y = move.motion.y;
    Inject(button);
}

void InputSystem::ApplicationPause(bool paused) {
    // A second pause (the window losing focus under an ad) keeps what the first one saw held.
    if (paused == m_appPaused) return;
    m_appPaused = paused;
    if (paused) {
        // The copy has to be taken before the release below, which would leave nothing held to
        // remember. HandleEvent then keeps it up to date during the pause.
        m_heldWhilePaused.MirrorKeysAndPads(m_devices);
        if (m_devices.ReleaseKeysAndPads()) m_enabledActions->EvaluateAll(m_devices);
        return;
    }
    if (!m_devices.TakeKeysAndPads(m_heldWhilePaused)) return;
    // Must come before EvaluateAll, which would otherwise see the restored keys as fresh presses.
    m_enabledActions->IgnoreHeldControlsAll(m_devices);
    m_enabledActions->EvaluateAll(m_devices);
}

namespace {

// Picks the events that are held back during a pause. Others, such as a pad being plugged in,
// still take the normal path through HandleEvent.
bool IsKeyOrPadInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

}  // namespace

void InputSystem::HandleEvent(const SDL_Event& event) {
    if (m_appPaused && IsKeyOrPadInput(event)) {
        // The device kind is dropped, so keys pressed during a pause do not change lastDevice.
        InputDeviceKind ignored = InputDeviceKind::None;
        m_heldWhilePaused.HandleEvent(event, ignored);
        // The raw listeners still hear it: a full-screen ad closes on Enter, Escape or a pad button.
        onEvent.Raise(event);
        return;
    }
    InputDeviceKind used = InputDeviceKind::None;
    const bool changed = m_devices.HandleEvent(event, used);
    if (used != InputDeviceKind::None && used != m_lastDevice) {
        m_lastDevice = used;
        lastDeviceChanged.Raise(used);
    }
    onEvent.Raise(event);
    // Evaluating after each event, not once per frame, lets actions see a key that goes down and
    // up within one poll.
    if (changed) m_enabledActions->EvaluateAll(m_devices);
}

void InputSystem::PollEvents() {
    m_devices.BeginFrame();
    if (m_pumpSdl) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    // Handlers may inject more; those wait for the next frame.
    m_processing.swap(m_injected);
    // Inject adds to m_injected, so a handler that calls it cannot invalidate this loop over
    // m_processing.
    for (const SDL_Event& event : m_processing) HandleEvent(event);
    // Leaves an empty vector for the next swap; without it these events would be replayed. The
    // memory is kept for reuse.
    m_processing.clear();
    // Actions enabled since the last change (and initial state checks) catch up here.
    m_enabledActions->EvaluateAll(m_devices);
    // Runs last, so it reads action values that include all of this frame's events.
    UpdateUiNavigation();
}

void InputSystem::UpdateUiNavigation() {
    // Cleared on each poll, so a step, a submit or a cancel lasts one frame.
    m_uiMove = glm::ivec2(0);
    m_uiSubmit = m_uiCancel = false;
    const InputActionMap* map = NavigatingMap();
    if (!map) return;
    const InputAction* navigate = map->FindAction("Navigate");
    const InputAction* submit = map->FindAction("Submit");
    const InputAction* cancel = map->FindAction("Cancel");
    const glm::ivec2 direction =
        navigate && navigate->enabled() ? DominantDirection(navigate->ReadValue<glm::vec2>()) : glm::ivec2(0);
    // Real time keeps the menu's repeat rate steady when the game clock is slowed or stopped. The
    // system must be part of a world by now.
    const double now = world()->time().unscaledTime();
    // Covers a press, a release and a change of direction. Going straight from right to left steps
    // at once and restarts the delay; a release sets the move to zero.
    if (direction != m_uiHeldDirection) {
        m_uiHeldDirection = direction;
        m_uiMove = direction;
        m_uiNextRepeat = now + NAVIGATE_REPEAT_DELAY;
    } else if (direction != glm::ivec2(0) && now + 1e-9 >= m_uiNextRepeat) {
        m_uiMove = direction;
        // Counts on from the due time, not from `now`, so late frames do not slow the rate. If the
        // step due at 2.5 runs at 2.75, the next is due at 2.6 and comes on the following poll,
        // one step per poll until it has caught up.
        m_uiNextRepeat += NAVIGATE_REPEAT_INTERVAL;
    }
    m_uiSubmit = submit && submit->WasPressedThisFrame();
    m_uiCancel = cancel && cancel->WasPressedThisFrame();
}

}  // namespace engine
