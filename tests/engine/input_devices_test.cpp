/*
 * Feeds made-up device events into an InputSystem and checks what the query objects report once
 * the world has run a frame. Most tests share a fixture that registers the input system with a
 * world, and they follow one rhythm: inject, step a frame, then read through Input, Pointer or
 * UiNavigation. The order matters because edges such as "pressed this frame" belong to a single
 * frame and are gone after the next step. The last test leaves injection aside and attaches a
 * virtual SDL joystick, so that real SDL events travel the whole way to actions.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"
#include "engine/input/Pointer.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

class Devices : public ::testing::Test {
protected:
    Devices() {
        world.AddSubsystem(&input);
        // Round sizes turn fractions into whole pixels that can be compared exactly: {0.9, 0.8}
        // becomes 900, 400.
        input.SetScreenSize(1000, 500);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(FRAME);
    }

    // Declared before the world, so it is destroyed after it: the world is given a plain pointer
    // to this member and must not outlive it here.
    InputSystem input;
    World world;
};

TEST(Keys, NamesScancodesAndEnumRoundTrip) {
    // The walk begins at 1 because value 0 is not a real key to look up. A round trip also proves
    // that names and scancodes are unique, since of two keys sharing one, at least one would come
    // back as the other.
    for (std::size_t i = 1; i < KEY_COUNT; ++i) {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
        EXPECT_EQ(KeyFromScancode(ScancodeOf(key)), key) << KeyName(key);
    }
    // The names scripts use.
    for (const char* name : {"a", "d", "space", "leftShift", "leftCtrl", "leftArrow", "rightArrow", "upArrow",
                             "downArrow", "p", "k", "q", "e", "escape", "enter", "f11", "7"}) {
        EXPECT_NE(KeyFromName(name), Key::None) << name;
    }
    // Lookup is case-sensitive: "space" above is a key, "Space" is not. Unknown names and
    // scancodes without a Key both give None.
    EXPECT_EQ(KeyFromName("Space"), Key::None);
    EXPECT_EQ(KeyFromName(""), Key::None);
    EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_APPLICATION), Key::None);
}

TEST_F(Devices, KeyQueriesFollowFrames) {
    // An unknown name is refused through the return value, so a misspelt key in a test shows up
    // instead of silently doing nothing.
    EXPECT_FALSE(input.InjectKey("spacebar", true));
    ASSERT_TRUE(input.InjectKey("k", true));
    Step();
    EXPECT_TRUE(Input(world).GetKeyDown(Key::K));
    EXPECT_TRUE(Input(world).GetKey(Key::K));
    EXPECT_TRUE(Input(world).anyKeyDown());
    // No new event arrives before this frame, so the down edge must drop while the held state
    // stays.
    Step();
    EXPECT_FALSE(Input(world).GetKeyDown(Key::K));
    EXPECT_TRUE(Input(world).GetKey(Key::K));
    EXPECT_FALSE(Input(world).GetKeyUp(Key::K));
    input.InjectKey("k", false);
    Step();
    EXPECT_TRUE(Input(world).GetKeyUp(Key::K));
    EXPECT_FALSE(Input(world).GetKey(Key::K));
    Step();
    EXPECT_FALSE(Input(world).GetKeyUp(Key::K));

    // A key repeat from the OS is not a new press.
    SDL_Event repeat{};
    // Q was never pressed before this event, so if the repeat counted as a press, GetKey(Q) would
    // turn true.
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.scancode = SDL_SCANCODE_Q;
    repeat.key.repeat = 1;
    input.Inject(repeat);
    Step();
    EXPECT_FALSE(Input(world).GetKey(Key::Q));

    // Down and up within one frame: both edges are seen, nothing stays held.
    input.InjectKey("e", true);
    input.InjectKey("e", false);
    Step();
    EXPECT_TRUE(Input(world).GetKeyDown(Key::E));
    EXPECT_TRUE(Input(world).GetKeyUp(Key::E));
    EXPECT_FALSE(Input(world).GetKey(Key::E));
}

TEST_F(Devices, TouchPressesThePrimaryPointerAndMouseButtonZero) {
    input.InjectTouch({0.9f, 0.8f}, true);
    Step();
    EXPECT_EQ(Pointer(world).position(), glm::vec2(900, 400));
    EXPECT_EQ(Pointer(world).fraction(), glm::vec2(0.9f, 0.8f));
    EXPECT_TRUE(Pointer(world).isTouch());
    EXPECT_TRUE(Pointer(world).wasPressedThisFrame());
    EXPECT_TRUE(Input(world).GetMouseButtonDown(0));
    EXPECT_TRUE(Input(world).GetMouseButton(0));
    EXPECT_FALSE(Input(world).GetMouseButton(1));
    EXPECT_EQ(Input(world).touchCount(), 1);

    // A second finger does not steal the pointer; the first one sliding moves it.
    input.InjectTouch({0.1f, 0.1f}, true, 1);
    // The same finger reported down again at a new place is a slide. The position goes to 0.5 *
    // 1000 = 500, while the press position keeps the 900, 400 of the first contact and no new
    // press is reported.
    input.InjectTouch({0.5f, 0.8f}, true);
    Step();
    EXPECT_EQ(Input(world).touchCount(), 2);
    EXPECT_EQ(Pointer(world).position(), glm::vec2(500, 400));
    EXPECT_TRUE(Pointer(world).movedThisFrame());
    EXPECT_FALSE(Pointer(world).wasPressedThisFrame());
    EXPECT_EQ(Pointer(world).pressPosition(), glm::vec2(900, 400));

    input.InjectTouch({0.5f, 0.8f}, false);
    Step();
    EXPECT_TRUE(Pointer(world).wasReleasedThisFrame());
    EXPECT_TRUE(Input(world).GetMouseButtonUp(0));
    EXPECT_FALSE(Input(world).GetMouseButton(0));
    EXPECT_FALSE(Pointer(world).isPressed());
    // This pointer is read again after the next Step without being fetched anew, so the test also
    // relies on it following the live touch slots.
    const auto* touches = Pointer(world).touches();
    ASSERT_NE(touches, nullptr);
    // A lifted finger keeps its slot for the frame of the release, marked as ended. One frame
    // later the slot is inactive and the count has gone from 2 to 1.
    EXPECT_TRUE((*touches)[0].ended);
    EXPECT_TRUE((*touches)[1].held);
    Step();
    EXPECT_FALSE((*touches)[0].active);
    EXPECT_EQ(Input(world).touchCount(), 1);
}

TEST_F(Devices, PointerClickInsideOneFrameReportsBothEdges) {
    // Without a button argument this only moves the pointer: 0.25 * 1000 and 0.5 * 500 both give
    // 250, and nothing is pressed.
    input.InjectPointer({0.25f, 0.5f});
    Step();
    EXPECT_EQ(Pointer(world).position(), glm::vec2(250, 250));
    EXPECT_FALSE(Pointer(world).isPressed());
    input.InjectPointer({0.5f, 0.5f}, true);
    input.InjectPointer({0.5f, 0.5f}, false);
    Step();
    EXPECT_TRUE(Pointer(world).wasPressedThisFrame());
    EXPECT_TRUE(Pointer(world).wasReleasedThisFrame());
    EXPECT_FALSE(Pointer(world).isPressed());
    EXPECT_FALSE(Pointer(world).isTouch());
    EXPECT_EQ(Input(world).mousePosition(), glm::vec2(500, 250));
}

TEST_F(Devices, LastDeviceFollowsWhatWasUsed) {
    // Collects every notification in order. The final comparison covers the whole list, so an
    // extra or repeated change fails the test just as a missing one does.
    std::vector<InputDeviceKind> changes;
    input.lastDeviceChanged.Add([&](InputDeviceKind k) { changes.push_back(k); });
    EXPECT_EQ(Input(world).lastDevice(), InputDeviceKind::None);
    input.InjectTouch({0.5f, 0.5f}, true);
    Step();
    // The touch release and the key press fall in the same frame. The key decides the device, and
    // the list at the end shows one change to Keyboard for it.
    input.InjectTouch({0.5f, 0.5f}, false);
    input.InjectKey("d", true);
    Step();
    input.InjectKey("d", false);           // releases are not use
    input.InjectPad("leftStick/x", 0.2f);  // nor is a stick nudged under half way
    Step();
    EXPECT_EQ(Input(world).lastDevice(), InputDeviceKind::Keyboard);
    input.InjectPad("buttonSouth", 1);
    Step();
    input.SetOnScreenControl("buttonSouth", 1);  // on-screen buttons count as touch
    Step();
    input.InjectPointer({0.1f, 0.1f}, true);
    Step();
    EXPECT_EQ(changes, (std::vector<InputDeviceKind>{InputDeviceKind::Touchscreen, InputDeviceKind::Keyboard,
                                                     InputDeviceKind::Gamepad, InputDeviceKind::Touchscreen,
                                                     InputDeviceKind::Mouse}));
}

TEST_F(Devices, PadInjectionRejectsControlsItCannotSet) {
    EXPECT_TRUE(input.InjectPad("dpad/left", 1));
    EXPECT_TRUE(input.InjectPad("leftStick/y", -0.5f));
    EXPECT_FALSE(input.InjectPad("leftStick", 1));  // a vector needs an axis
    EXPECT_FALSE(input.InjectPad("turbo", 1));
    for (const char* name :
         {"buttonSouth", "buttonEast", "start", "dpad/left", "leftStick/x", "rightTrigger"}) {
        EXPECT_TRUE(InputSystem::IsInjectablePadControl(name)) << name;
    }
    // Like the stick, the d-pad needs a direction after the slash, as in "dpad/left" above.
    EXPECT_FALSE(InputSystem::IsInjectablePadControl("dpad"));
    Step();
    // Both accepted injections went to the same virtual pad, and the refused ones did not create
    // another.
    ASSERT_EQ(input.devices().gamepads().size(), 1u);
    // Names one half of the stick's vertical axis. Reading such a part gives a positive amount in
    // x when the stick leans that way, so the injected -0.5 reads as a value above 0.3 here.
    InputControl down{InputDeviceKind::Gamepad, static_cast<std::uint8_t>(GamepadControl::LeftStick), 0,
                      ControlPart::Down};
    EXPECT_GT(input.devices().Read(down).x, 0.3f);  // y is up in controls, so -0.5 is down
}

TEST_F(Devices, NavigationStepsOncePerPressThenRepeats) {
    input.InjectKey("downArrow", true);
    std::vector<int> frames;
    for (int f = 0; f < 60; ++f) {
        Step();
        if (UiNavigation(world).move() != glm::ivec2(0)) {
            EXPECT_EQ(UiNavigation(world).move(), glm::ivec2(0, -1));
            frames.push_back(f);
        }
    }
    // The press steps in frame 0, the first repeat comes 30 frames later (half a second at 60
    // frames a second), and further ones follow every 6 frames (a tenth). The next would be frame
    // 60, just past the loop.
    EXPECT_EQ(frames, (std::vector<int>{0, 30, 36, 42, 48, 54}));
    input.InjectKey("downArrow", false);
    // Key release and d-pad press share a frame, and the new direction steps at once instead of
    // waiting out the repeat delay of the old one.
    input.InjectPad("dpad/right", 1);
    Step();
    EXPECT_EQ(UiNavigation(world).move(), glm::ivec2(1, 0));
    input.InjectKey("enter", true);
    Step();
    EXPECT_TRUE(UiNavigation(world).submit());
    // The d-pad is still held, but one frame after its press no repeat is due yet.
    EXPECT_EQ(UiNavigation(world).move(), glm::ivec2(0));
    // Enter stays down through this frame, yet submit is reported for the press alone and does not
    // repeat as moves do.
    Step();
    EXPECT_FALSE(UiNavigation(world).submit());
    input.InjectPad("buttonEast", 1);
    Step();
    EXPECT_TRUE(UiNavigation(world).cancel());
}

TEST_F(Devices, TheGameCanHandInItsOwnUiMap) {
    auto asset = InputActionAsset::FromText(R"({ "maps": [ { "name": "UI",
        "actions": [ { "name": "Submit", "type": "Button" } ],
        "bindings": [ { "path": "<Keyboard>/k", "action": "Submit" } ] } ] })",
                                            "GameUi.json");
    // The given map replaces the built-in bindings rather than adding to them: it binds K alone,
    // so Enter stops submitting.
    input.SetUiActionMap(asset->FindActionMap("UI"));
    input.InjectKey("enter", true);
    Step();
    EXPECT_FALSE(UiNavigation(world).submit());
    input.InjectKey("k", true);
    Step();
    EXPECT_TRUE(UiNavigation(world).submit());
    // Destroying the game's asset gives the UI back to the built-in map.
    asset.reset();
    // Enter has been held since before the asset went. It is let go for one frame so that the
    // following press is a new edge for the built-in map.
    input.InjectKey("enter", false);
    Step();
    input.InjectKey("enter", true);
    Step();
    EXPECT_TRUE(UiNavigation(world).submit());
}

// The real SDL path: a controller plugged in while the game runs is opened from its
// device-added event and drives actions; unplugging it cancels what it held.
TEST(GamepadHotPlug, AControllerPluggedInMidRunWorks) {
    // True asks for the real SDL path. Where SDL cannot provide it, pumpsSdl() is false and the
    // test is skipped rather than failed.
    InputSystem input(true);
    if (!input.pumpsSdl()) GTEST_SKIP() << "SDL game controllers are unavailable here";
    World world;
    world.AddSubsystem(&input);
    auto asset = InputActionAsset::FromText(R"({ "maps": [ { "name": "Player",
        "actions": [ { "name": "Jump", "type": "Button" }, { "name": "Move", "type": "Value" } ],
        "bindings": [ { "path": "<Gamepad>/buttonSouth", "action": "Jump" },
                      { "path": "<Gamepad>/leftStick/x", "action": "Move" } ] } ] })",
                                            "Pad.json");
    asset->BindTo(input);
    asset->Enable();
    std::vector<std::string> seen;
    InputAction* jump = asset->FindAction("Jump");
    jump->performed.Add([&](const InputAction::CallbackContext&) { seen.push_back("jump"); });
    jump->canceled.Add([&](const InputAction::CallbackContext&) { seen.push_back("jump canceled"); });
    // Runs one frame before counting, so controllers really attached to the machine are already in
    // the list. The later checks compare with this baseline instead of assuming zero pads.
    world.Frame(FRAME);
    const std::size_t padsBefore = input.devices().gamepads().size();

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Giving the virtual device the full set of axes and buttons lets the SDL_CONTROLLER_
    // constants below serve directly as its joystick indices.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Hot-plugged pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    world.Frame(FRAME);
    ASSERT_EQ(input.devices().gamepads().size(), padsBefore + 1);
    EXPECT_TRUE(Log::Contains("Gamepad connected: "));
    // The new pad is last in the list, and its id is SDL's instance id. The lookup finds joysticks
    // that have been opened, so a null here would mean the pad was listed but never opened.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(input.devices().gamepads().back().id);
    ASSERT_NE(joystick, nullptr);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // 32767 is the top of SDL's signed 16-bit axis range, which the action reads as about 1.0.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    world.Frame(FRAME);
    EXPECT_EQ(seen, (std::vector<std::string>{"jump"}));
    EXPECT_NEAR(asset->FindAction("Move")->ReadValue<float>(), 1.0f, 1e-3);
    EXPECT_EQ(Input(world).lastDevice(), InputDeviceKind::Gamepad);

    // Detached with the button and stick still pushed and no release sent, so the cancel and the
    // zero below can come only from the removal.
    SDL_JoystickDetachVirtual(index);
    world.Frame(FRAME);
    EXPECT_EQ(input.devices().gamepads().size(), padsBefore);
    EXPECT_EQ(seen, (std::vector<std::string>{"jump", "jump canceled"}));
    EXPECT_EQ(asset->FindAction("Move")->ReadValue<float>(), 0);
}

}  // namespace
