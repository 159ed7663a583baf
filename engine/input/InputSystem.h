#pragma once

#include <SDL2/SDL_events.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/input/InputDevices.h"

namespace engine {

class EnabledActions;
class InputActionAsset;
class InputActionMap;

// The input step of the frame (step 1). PollEvents pumps SDL's queue (unless headless), hands
// every raw event to `onEvent` (the window and the app listen for window and quit events),
// applies it to the devices, then the injected events the same way; actions are re-evaluated
// after every event that changed a control, so their callbacks run here.
class InputSystem final : public Subsystem {
public:
    // `pumpSdlEvents` false (headless): no SDL calls at all, injected events only. True: owns
    // SDL's events and game-controller subsystems for its lifetime.
    explicit InputSystem(bool pumpSdlEvents = false);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The actions this system evaluates: those of the assets bound to it that are enabled.
    const std::shared_ptr<EnabledActions>& enabledActions() const { return m_enabledActions; }
    // The frame and game clock of the world it runs in (0 before a world adds it): actions stamp
    // their presses and callbacks with them.
    std::uint64_t frame() const;
    double time() const;

    void PollEvents() override;
    // While the app is in the background the keyboard and the pads are let go and the actions do
    // not hear them: a key held when a full-screen ad opened must not keep the character running
    // under it. The pointer and touches still flow, for the ad's own buttons, and the raw key and
    // pad events still reach `onEvent`, for the ad's keys. What is still held when the app comes
    // back is held again: actions with an initial state check (Move) take it at once, the others
    // once it changes (a jump held through an ad does not jump).
    void ApplicationPause(bool paused) override;

    // Every raw event, real or injected, once the devices and the last device used have taken it
    // in (so a touch that brings up on-screen buttons lands on them) and before actions run. While
    // the app is paused, key and pad events come here only.
    Event<const SDL_Event&> onEvent;

    // --- injection (scripts and tests): queued, applied in the next PollEvents
    void Inject(const SDL_Event& event);
    // A `<Keyboard>/...` control name. False for an unknown name.
    bool InjectKey(std::string_view name, bool down);
    // A `<Gamepad>/...` control: buttons take 1 or 0, sticks and triggers a value ("leftStick/x",
    // y up). The first pad event plugs in a script pad through the device-added path.
    bool InjectPad(std::string_view control, float value);
    // What InjectPad accepts, for checking a script before it runs.
    static bool IsInjectablePadControl(std::string_view control);
    // Screen fractions (0..1, y down from the top). A finger already down moves.
    void InjectTouch(glm::vec2 fraction, bool down, int finger = 0);
    // Moves the mouse; presses or releases the left button when `down` is given.
    void InjectPointer(glm::vec2 fraction, std::optional<bool> down = std::nullopt);
    // On-screen controls drive a pad of their own; using them counts as touch.
    bool SetOnScreenControl(std::string_view control, float value);

    // Applies one event now, as PollEvents does for each queued event.
    void HandleEvent(const SDL_Event& event);

    InputDevices& devices() { return m_devices; }
    const InputDevices& devices() const { return m_devices; }
    bool pumpsSdl() const { return m_pumpSdl; }

    // The device a person used last (Keyboard, Mouse, Gamepad or Touchscreen), for showing
    // on-screen controls at the first touch and hiding them on key or pad use.
    InputDeviceKind lastDevice() const { return m_lastDevice; }
    Event<InputDeviceKind> lastDeviceChanged;

    // The size, in pixels, of the space mouse coordinates arrive in (the window's logical size).
    void SetScreenSize(int width, int height);
    glm::vec2 screenSize() const { return m_devices.screenSize(); }

    // --- UI navigation: the UI map's Navigate, Submit and Cancel. A built-in map (arrows,
    // WASD, d-pad, left stick; Enter / south button; Escape / east button) is used unless
    // the game hands in its own map; that map is enabled and stays enabled.
    // `enable` false: the map's owner (a PlayerInput) decides when it is enabled, so the UI is
    // navigated only while that map is the current one.
    void SetUiActionMap(InputActionMap* map, bool enable = true);
    InputActionMap* uiActionMap() { return m_uiMap; }
    // While `wanted` (a menu holding the focus is up), the UI is navigated even when the game's own
    // map is off: the built-in map stands in for it until that map is enabled or no longer wanted.
    void SetUiNavigationWanted(bool wanted);
    // The map's asset is bound to this system if it was not. An asset going away hands the UI back to the
    // built-in map if it held it.
    void AssetDestroyed(const InputActionAsset& asset);
    // One step per press, repeating after 0.5 s every 0.1 s of real time: x right, y up.
    glm::ivec2 uiMove() const { return m_uiMove; }
    bool uiSubmit() const { return m_uiSubmit; }
    bool uiCancel() const { return m_uiCancel; }

    static constexpr float NAVIGATE_REPEAT_DELAY = 0.5f;
    static constexpr float NAVIGATE_REPEAT_INTERVAL = 0.1f;

private:
    struct SdlSubsystems {
        bool active = false;
        ~SdlSubsystems();
    };
    void UpdateUiNavigation();
    InputActionMap* BuiltinUiMap() const;
    // The map the UI reads this frame: the current UI map when enabled, else the stand-in.
    const InputActionMap* NavigatingMap() const;
    bool InjectPadTo(SDL_JoystickID pad, std::string_view control, float value, const char* name);

    SdlSubsystems m_sdl;  // declared first: outlives the devices that hold controllers
    bool m_pumpSdl = false;
    bool m_appPaused = false;
    InputDevices m_devices;
    // The keys and pads as they are while the app is paused.
    InputDevices m_heldWhilePaused;
    std::vector<SDL_Event> m_injected;
    std::vector<SDL_Event> m_processing;
    InputDeviceKind m_lastDevice = InputDeviceKind::None;

    std::shared_ptr<EnabledActions> m_enabledActions;
    std::unique_ptr<InputActionAsset> m_builtinUi;
    InputActionMap* m_uiMap = nullptr;
    glm::ivec2 m_uiMove{0};
    glm::ivec2 m_uiHeldDirection{0};
    double m_uiNextRepeat = 0;
    bool m_uiSubmit = false;
    bool m_uiCancel = false;
};

}  // namespace engine
