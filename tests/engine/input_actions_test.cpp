/*
 * Drives input actions through a running World and checks what their callbacks and polled values
 * report. A test injects input into the InputSystem, runs a frame, then reads an action's value or
 * the record its callbacks left. The Actions fixture holds the system, the world and one asset
 * parsed from the JSON text below. PlayerInputTest builds on it with a component that loads its
 * own second copy of that asset and passes events to a registered receiver, which writes to a
 * file-level list instead of the fixture's trace. Reading either record empties it, so an
 * expectation covers what happened since the last read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputHandlers.h"
#include "engine/input/InputProcessor.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The shape of the game's player asset: doubled A/D composites, a scaled and a raw stick
// binding, grouped and ungrouped bindings, and a UI map.
constexpr const char* ACTIONS = R"json({
  "name": "TestActions",
  "maps": [
    { "name": "Player", "id": "p",
      "actions": [
        { "name": "Move", "type": "Value", "expectedControlType": "Axis", "initialStateCheck": true },
        { "name": "Jump", "type": "Button", "expectedControlType": "Button" },
        { "name": "Dash", "type": "Button", "expectedControlType": "Button" },
        { "name": "Aim", "type": "Value", "expectedControlType": "Axis" },
        { "name": "Look", "type": "PassThrough", "expectedControlType": "Axis" } ],
      "bindings": [
        { "name": "WASD", "path": "1DAxis", "action": "Move", "isComposite": true, "isPartOfComposite": false },
        { "name": "Negative", "path": "<Keyboard>/a", "action": "Move", "groups": "Keyboard&Mouse", "isPartOfComposite": true },
        { "name": "Positive", "path": "<Keyboard>/d", "action": "Move", "groups": "Keyboard&Mouse", "isPartOfComposite": true },
        { "name": "Arrows", "path": "1DAxis", "action": "Move", "isComposite": true },
        { "name": "negative", "path": "<Keyboard>/leftArrow", "action": "Move", "groups": "Keyboard&Mouse", "isPartOfComposite": true },
        { "name": "positive", "path": "<Keyboard>/rightArrow", "action": "Move", "groups": "Keyboard&Mouse", "isPartOfComposite": true },
        { "path": "<Gamepad>/leftStick/x", "action": "Move", "groups": ";Gamepad;Touch", "processors": "Scale(factor=1000),Clamp(min=-1,max=1)" },
        { "name": "D-Pad", "path": "1DAxis", "action": "Move", "isComposite": true },
        { "name": "Negative", "path": "<Gamepad>/dpad/left", "action": "Move", "groups": "Gamepad", "isPartOfComposite": true },
        { "name": "Positive", "path": "<Gamepad>/dpad/right", "action": "Move", "groups": "Gamepad", "isPartOfComposite": true },
        { "path": "<Gamepad>/leftStick/x", "action": "Move" },
        { "path": "<Gamepad>/buttonSouth", "action": "Jump", "groups": ";Gamepad;Touch" },
        { "path": "<Keyboard>/space", "action": "Jump", "groups": ";Keyboard&Mouse" },
        { "path": "<Keyboard>/leftShift", "action": "Dash", "groups": ";Keyboard&Mouse" },
        { "path": "<Keyboard>/leftCtrl", "action": "Dash" },
        { "path": "<Gamepad>/rightStick/x", "action": "Aim" },
        { "path": "<Gamepad>/rightTrigger", "action": "Look" } ] },
    { "name": "UI",
      "actions": [
        { "name": "Submit", "type": "Button" },
        { "name": "Navigate", "type": "PassThrough", "expectedControlType": "Vector2" } ],
      "bindings": [
        { "path": "*/{Submit}", "action": "Submit" },
        { "name": "Keys", "path": "2DVector", "action": "Navigate", "isComposite": true },
        { "name": "up", "path": "<Keyboard>/w", "action": "Navigate", "isPartOfComposite": true },
        { "name": "up", "path": "<Keyboard>/upArrow", "action": "Navigate", "isPartOfComposite": true },
        { "name": "down", "path": "<Keyboard>/s", "action": "Navigate", "isPartOfComposite": true },
        { "name": "left", "path": "<Keyboard>/a", "action": "Navigate", "isPartOfComposite": true },
        { "name": "right", "path": "<Keyboard>/d", "action": "Navigate", "isPartOfComposite": true } ] } ],
  "controlSchemes": [
    { "name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse",
      "devices": [ { "devicePath": "<Keyboard>", "isOptional": false }, { "devicePath": "<Mouse>", "isOptional": false } ] },
    { "name": "Gamepad", "bindingGroup": "Gamepad", "devices": [ { "devicePath": "<Gamepad>" } ] },
    { "name": "Touch", "bindingGroup": "Touch", "devices": [] } ] })json";

// What a callback saw: phase letter (s, p, c) and the value.
struct Seen {
    char phase;
    // Compared exactly by the defaulted operator==, so whole traces are used for values that come
    // out exact, such as 0, 1 and -1. Analog values are checked entry by entry instead.
    float value;
    bool operator==(const Seen&) const = default;
};
// Lets gtest print a failed trace comparison as s(1), p(1) rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.phase << '(' << s.value << ')';
}
using Trace = std::vector<Seen>;

// Phases outside the three callback kinds, such as Disabled, become '?'. No expectation contains
// that letter, so a stray phase makes the comparison fail.
char Letter(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Started:
            return 's';
        case InputActionPhase::Performed:
            return 'p';
        case InputActionPhase::Canceled:
            return 'c';
        default:
            return '?';
    }
}

class Actions : public ::testing::Test {
protected:
    // Binds the asset but enables nothing. Tests enable the Player map themselves, which lets some
    // of them press keys before the map listens.
    void SetUp() override {
        world.AddSubsystem(&input);
        asset = InputActionAsset::FromText(ACTIONS, "TestActions.json");
        asset->BindTo(input);
        player = asset->FindActionMap("Player");
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use player without
        // checking it.
        ASSERT_NE(player, nullptr);
    }
    // Subscribes one recorder to the three callback lists of an action. All recorded actions share
    // one trace and an entry does not carry the action's name, so with Move and Jump both recorded
    // only order and value tell them apart.
    void Record(const char* action) {
        InputAction* a = asset->FindAction(action);
        // This ends Record, not the calling test: with an unknown action name the test goes on
        // with nothing subscribed.
        ASSERT_NE(a, nullptr);
        auto add = [this](InputAction::Callback& cb) {
            cb.Add([this](const InputAction::CallbackContext& c) {
                // The value is read while the callback runs. A cancel comes through as 0, as the
                // 'c' entries in the expectations show.
                trace.push_back({Letter(c.phase), c.ReadValue<float>()});
            });
        };
        add(a->started);
        add(a->performed);
        add(a->canceled);
    }
    // Hands over the trace and leaves an empty one behind. Some tests call it just to drop entries
    // they do not care about.
    Trace Take() { return std::exchange(trace, {}); }
    // Injected input reaches the actions when a frame runs, so inject first and step after.
    // Several injections before one step fall into the same frame.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(FRAME);
    }

    InputSystem input;  // outlives the world, which tells subsystems about destroyed components
    World world;
    // Declared after the world and the input system, so it is destroyed before both.
    std::unique_ptr<InputActionAsset> asset;
    // Points into asset and is valid only as long as that asset lives.
    InputActionMap* player = nullptr;
    Trace trace;
};

// An axis composite adds its two sides: a alone gives -1, d alone 1, both 0. With a, d and
// rightArrow held, the first composite gives 0 and the arrows give 1, and Move reads the 1.
TEST_F(Actions, OneDimensionalCompositeReadsZeroWhileBothSidesAreHeld) {
    player->Enable();
    InputAction* move = asset->FindAction("Move");
    struct Case {
        std::vector<const char*> keys;
        float expected;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{"a"}, -1},
        {{"d"}, 1},
        {{"a", "d"}, 0},
        {{"leftArrow"}, -1},
        {{"rightArrow", "d"}, 1},
        // Each composite cancels itself; the other one still steers.
        {{"a", "d", "rightArrow"}, 1},
        {{"a", "d", "leftArrow", "rightArrow"}, 0},
    };
    for (const auto& c : cases) {
        for (const char* key : c.keys) input.InjectKey(key, true);
        Step();
        EXPECT_EQ(move->ReadValue<float>(), c.expected) << "keys held: " << c.keys.size();
        // Letting go and stepping once more leaves the keys up for the next case, and Move has to
        // fall back to 0.
        for (const char* key : c.keys) input.InjectKey(key, false);
        Step();
        EXPECT_EQ(move->ReadValue<float>(), 0);
    }
}

// Feeds processor lists straight to the parser, with no action involved. Order matters: 0.01 times
// 1000 is 10, which the clamp then cuts to 1, while clamping first leaves 0.01 and scaling makes
// it 10. Parameters left out have defaults: a bare Scale keeps 3 as 3, and Clamp(max=0.5) lifts -2
// to 0, so its lower bound is then 0.
TEST_F(Actions, ProcessorsRunInOrder) {
    struct Case {
        const char* processors;
        float in;
        float out;
    };
    const std::vector<Case> cases = {
        {"Scale(factor=1000),Clamp(min=-1,max=1)", 0.01f, 1},
        {"Scale(factor=1000),Clamp(min=-1,max=1)", -0.002f, -1},
        {"Scale(factor=1000),Clamp(min=-1,max=1)", 0, 0},
        {"Clamp(min=-1,max=1),Scale(factor=1000)", 0.01f, 10},
        {"Scale(factor=0.5)", 3, 1.5f},
        {"Invert,Scale(factor=2)", 1, -2},
        {"Scale", 3, 3},
        {"Clamp(max=0.5)", 2, 0.5f},
        {"Clamp(max=0.5)", -2, 0},
        {"", 0.25f, 0.25f},
    };
    for (const auto& c : cases) {
        std::vector<InputProcessor> processors;
        std::string error;
        ASSERT_TRUE(ParseProcessors(c.processors, processors, error)) << c.processors << ": " << error;
        // Values travel as a two-part vector, of which a single axis uses x. The float comparison
        // allows for rounding in products such as 0.01 times 1000.
        EXPECT_FLOAT_EQ(ApplyProcessors(processors, {c.in, 0}).x, c.out) << c.processors << " on " << c.in;
    }
    struct BadCase {
        const char* processors;
        const char* error;
    };
    const std::vector<BadCase> bad = {
        {"Scale(factor=abc)", "expected key=number in \"factor=abc\""},
        {"Scale(factor=2),Wobble(x=1)", "unknown processor \"Wobble\" (expected Scale, Clamp or Invert)"},
        {"Clamp(min=1,max=-1)", "Clamp min is above max in \"Clamp(min=1,max=-1)\""},
        {"Scale(factor=2", "unbalanced parentheses in \"Scale(factor=2\""},
    };
    // A rejected list has to leave the output empty even if an earlier entry was valid, as
    // Scale(factor=2) is before Wobble. The caller does not end up with half a list.
    for (const BadCase& c : bad) {
        std::vector<InputProcessor> processors;
        std::string error;
        EXPECT_FALSE(ParseProcessors(c.processors, processors, error)) << c.processors;
        EXPECT_EQ(error, c.error) << c.processors;
        EXPECT_TRUE(processors.empty()) << c.processors;
    }
}

// Move has two bindings on the same stick axis, one scaled by 1000 and clamped to the range -1 to
// 1, one raw. The cases put the edge of the dead zone between 0.1, which reads 0, and 0.14, which
// already reads a full 1.
TEST_F(Actions, ScaledStickTurnsTheSmallestDeflectionIntoAFullStep) {
    player->Enable();
    InputAction* move = asset->FindAction("Move");
    struct Case {
        float stick;
        float expected;
    };
    // Just outside the dead zone the scaled binding wins over the raw one; inside it the
    // stick reads as centred, so resting drift never walks the player.
    const std::vector<Case> cases = {{0.14f, 1}, {-0.14f, -1}, {1, 1}, {0.1f, 0}, {0, 0}};
    for (const auto& c : cases) {
        input.InjectPad("leftStick/x", c.stick);
        Step();
        EXPECT_EQ(move->ReadValue<float>(), c.expected) << "stick " << c.stick;
    }
}

// Started and performed come in the same frame. Holding for three more frames adds nothing: the
// pressed-this-frame flag is gone by then, while IsPressed stays true until the release.
TEST_F(Actions, ButtonPhases) {
    player->Enable();
    Record("Jump");
    input.InjectKey("space", true);
    Step();
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}}));
    EXPECT_TRUE(asset->FindAction("Jump")->WasPressedThisFrame());
    Step(3);
    EXPECT_EQ(Take(), Trace{});
    EXPECT_FALSE(asset->FindAction("Jump")->WasPressedThisFrame());
    EXPECT_TRUE(asset->FindAction("Jump")->IsPressed());
    input.InjectKey("space", false);
    Step();
    EXPECT_EQ(Take(), (Trace{{'c', 0}}));
    EXPECT_TRUE(asset->FindAction("Jump")->WasReleasedThisFrame());

    // A tap inside one frame still runs the whole sequence.
    input.InjectKey("space", true);
    // Press and release both arrive before the frame. Judged by the state at its end, the key is
    // up and the tap would be lost, so both changes have to be played in order.
    input.InjectKey("space", false);
    Step();
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}, {'c', 0}}));

    // Two controls of one action: releasing one while the other holds changes nothing.
    input.InjectKey("space", true);
    input.InjectPad("buttonSouth", 1);
    Step();
    input.InjectKey("space", false);
    Step();
    // This take spans two frames: two controls pressed together start the action once, and letting
    // go of space in the second frame adds no cancel.
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}}));
    input.InjectPad("buttonSouth", 0);
    Step();
    EXPECT_EQ(Take(), (Trace{{'c', 0}}));
}

// A value action is in progress while its value is not zero. Leaving zero gives started and
// performed with the new value, and coming back to zero gives a cancel, even if keys are still
// down because they cancel each other out.
TEST_F(Actions, ValuePhases) {
    player->Enable();
    Record("Move");
    input.InjectKey("d", true);
    Step();
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}}));
    input.InjectKey("a", true);  // both held: back to zero
    Step();
    EXPECT_EQ(Take(), (Trace{{'c', 0}}));
    input.InjectKey("d", false);
    Step();
    // With d released, a is left alone, so the value goes from 0 to -1 and the action starts anew.
    EXPECT_EQ(Take(), (Trace{{'s', -1}, {'p', -1}}));
    input.InjectKey("a", false);
    Step();
    EXPECT_EQ(Take(), (Trace{{'c', 0}}));

    // Every change of an analog value is performed again.
    Record("Aim");
    // The second 0.9 is no change and must add nothing. The trace is then s and p for 0.5, p for
    // 0.9 and c for 0: four entries from four steps.
    for (float v : {0.5f, 0.9f, 0.9f, 0.0f}) {
        input.InjectPad("rightStick/x", v);
        Step();
    }
    const Trace aim = Take();
    ASSERT_EQ(aim.size(), 4u);
    EXPECT_EQ(aim[0].phase, 's');
    EXPECT_EQ(aim[1].phase, 'p');
    EXPECT_EQ(aim[2].phase, 'p');
    // The exact stick values are left open; only the rise from 0.5 to 0.9 has to show.
    EXPECT_GT(aim[2].value, aim[1].value);
    EXPECT_EQ(aim[3], (Seen{'c', 0}));
}

// A pass-through action has neither start nor cancel, so the return to 0 is performed like any
// other change. Four injections with one repeat give three entries: 0.25, 0.75 and 0.
TEST_F(Actions, PassThroughPerformsOnEveryChangeAndNeverStarts) {
    player->Enable();
    Record("Look");
    for (float v : {0.25f, 0.75f, 0.75f, 0.0f}) {
        input.InjectPad("rightTrigger", v);
        Step();
    }
    const Trace look = Take();
    ASSERT_EQ(look.size(), 3u);
    EXPECT_EQ(look[0].phase, 'p');
    EXPECT_NEAR(look[0].value, 0.25f, 1e-3);
    EXPECT_NEAR(look[1].value, 0.75f, 1e-3);
    EXPECT_EQ(look[2], (Seen{'p', 0}));
}

// Both keys go down, and a frame passes, before the map is enabled. Move has initialStateCheck set
// in the asset and picks up d in the first frame. Jump has not, so space counts for nothing until
// it is released and pressed again. Both would record 1, so a single s and p pair shows that just
// one of them fired.
TEST_F(Actions, InitialStateCheckDecidesWhetherAHeldControlCounts) {
    input.InjectKey("d", true);
    input.InjectKey("space", true);
    Step();
    Record("Move");  // checks its initial state
    Record("Jump");  // does not
    player->Enable();
    Step();
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}}));
    input.InjectKey("space", false);
    Step();
    // A press that did not count gives no cancel on release either.
    EXPECT_EQ(Take(), Trace{});
    input.InjectKey("space", true);
    Step();
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}}));
}

TEST_F(Actions, DisablingCancelsWhatIsInProgressThenGoesSilent) {
    player->Enable();
    Record("Move");
    input.InjectKey("d", true);
    Step();
    Take();
    // The cancel comes from Disable itself: it is in the trace before another frame has run.
    player->Disable();
    EXPECT_EQ(Take(), (Trace{{'c', 0}}));
    input.InjectKey("d", false);
    input.InjectKey("a", true);
    Step();
    EXPECT_EQ(Take(), Trace{});
    EXPECT_EQ(asset->FindAction("Move")->phase(), InputActionPhase::Disabled);
}

// The mask keeps bindings that list the given group and those that list none. The d key belongs to
// Keyboard&Mouse and drops out, leftCtrl has no group and still drives Dash, and the D-Pad belongs
// to Gamepad and moves to -1.
TEST_F(Actions, BindingMaskKeepsOneGroupAndTheUngroupedBindings) {
    player->Enable();
    InputAction* move = asset->FindAction("Move");
    InputAction* dash = asset->FindAction("Dash");
    asset->SetBindingMask("Gamepad");
    input.InjectKey("d", true);
    input.InjectKey("leftCtrl", true);
    Step();
    EXPECT_EQ(move->ReadValue<float>(), 0);
    EXPECT_TRUE(dash->IsPressed());  // leftCtrl has no group
    input.InjectPad("dpad/left", 1);
    Step();
    EXPECT_EQ(move->ReadValue<float>(), -1);
    asset->SetBindingMask("");
    input.InjectPad("dpad/left", 0);
    Step();
    // The d key has been down all along, so Move returns to 1 without a new press once the mask no
    // longer shuts its binding out.
    EXPECT_EQ(move->ReadValue<float>(), 1);

    ASSERT_EQ(asset->controlSchemes().size(), 3u);
    // Indices follow the order in the asset, counted from 0: Keyboard&Mouse, Gamepad, Touch. An
    // unknown name gives -1.
    EXPECT_EQ(asset->FindControlSchemeIndex("Touch"), 2);
    EXPECT_EQ(asset->FindControlSchemeIndex("Joystick"), -1);
    // The mouse is the second device of its scheme, so the search has to look beyond a scheme's
    // first device.
    ASSERT_NE(asset->SchemeForDevice(InputDeviceKind::Mouse), nullptr);
    EXPECT_EQ(asset->SchemeForDevice(InputDeviceKind::Mouse)->name, "Keyboard&Mouse");
}

// --- PlayerInput

std::vector<std::string> g_handled;

// The target of the bound events. It writes to the file-level list and not to a member, so the
// list can still be read after the component is destroyed. Its methods cover three handler shapes:
// context by reference, context by value, and no argument.
class InputReceiver : public Behaviour {
public:
    // Records each phase it is called with and cuts the value to a whole number: pressing d gives
    // "Move s1" and "Move p1", letting go "Move c0".
    void OnMove(const InputAction::CallbackContext& c) {
        g_handled.push_back(std::string("Move ") + Letter(c.phase) +
                            std::to_string(static_cast<int>(c.ReadValue<float>())));
    }
    // Filters on performed itself, so one press adds a single "Jump" whatever other phases reach
    // it.
    void OnJump(InputAction::CallbackContext c) {
        if (c.performed()) g_handled.push_back("Jump");
    }
    // Gets no context and so cannot filter by phase. The caller has to limit it to performed, or
    // one press would add several entries.
    void Pause() { g_handled.push_back("Pause"); }
};

// Events name their handlers as text, such as "InputReceiver.Pause", so the methods are registered
// by name. Pause takes no context and goes in as a plain component method; the two that take one
// use the input handler macro below.
TRICKSTEP_REGISTER_COMPONENT(InputReceiver) {
    type.Method("Pause", &InputReceiver::Pause);
}
TRICKSTEP_REGISTER_INPUT_HANDLER(InputReceiver, OnMove);
TRICKSTEP_REGISTER_INPUT_HANDLER(InputReceiver, OnJump);

class PlayerInputTest : public Actions {
protected:
    // The holder is switched off while the component is filled in, so PlayerInput comes alive with
    // its events and asset already in place. Its asset is a second instance of the same text; the
    // fixture's own asset stays bound but is not enabled here.
    void SetUp() override {
        Actions::SetUp();
        // The list is shared by the tests of the whole process, so entries left by an earlier one
        // are dropped first.
        g_handled.clear();
        receiver = world.CreateGameObject("Receiver");
        receiver->AddComponent<InputReceiver>();
        holder = world.CreateGameObject("Input");
        holder->SetActive(false);
        playerInput = holder->AddComponent<PlayerInput>();
        // An action can be named alone, as "Move", or with its map, as "Player/Jump". Each entry
        // pairs it with a target object and a "Component.Method" string.
        playerInput->events = {{"Move", receiver, "InputReceiver.OnMove", nullptr},
                               {"Player/Jump", receiver, "InputReceiver.OnJump", nullptr},
                               {"Submit", receiver, "InputReceiver.Pause", nullptr}};
        playerInput->SetActionsAsset(InputActionAsset::FromText(ACTIONS, "TestActions.json"));
        holder->SetActive(true);
    }
    std::vector<std::string> Handled() { return std::exchange(g_handled, {}); }

    // The world owns both objects and the component. Once a test destroys holder, neither holder
    // nor playerInput may be used again.
    GameObject* receiver = nullptr;
    GameObject* holder = nullptr;
    PlayerInput* playerInput = nullptr;
};

// The test picks no map: Player, the first one in the asset, is already current when the holder
// has been switched on.
TEST_F(PlayerInputTest, DeliversTheCurrentMapToBoundHandlers) {
    ASSERT_NE(playerInput->currentActionMap(), nullptr);
    EXPECT_EQ(playerInput->currentActionMap()->name(), "Player");
    input.InjectKey("d", true);
    input.InjectKey("space", true);
    Step();
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Move s1", "Move p1", "Jump"}));
    input.InjectKey("d", false);
    Step();
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Move c0"}));
}

TEST_F(PlayerInputTest, SwitchingTheMapCancelsAndSilencesTheOldMap) {
    int triggered = 0;
    // The callback refers to a local counter, so the token is kept to remove it before this
    // function returns.
    const auto token =
        playerInput->onActionTriggered.Add([&](const InputAction::CallbackContext&) { ++triggered; });
    input.InjectKey("d", true);
    Step();
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Move s1", "Move p1"}));
    ASSERT_TRUE(playerInput->SwitchCurrentActionMap("UI"));
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Move c0"}));
    // The cancel sent during the switch may have been counted too. Starting again from 0 makes the
    // check below speak for the UI map alone.
    triggered = 0;

    input.InjectKey("d", false);
    // The a key is bound in both maps, to Move in Player and to the left part of Navigate in UI.
    // Navigate has no event entry here, so it leaves nothing in the handled list.
    input.InjectKey("a", true);
    input.InjectKey("space", true);
    input.InjectKey("enter", true);
    Step();
    // Only the UI map speaks now: Submit reaches the plain method once, on performed.
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Pause"}));
    EXPECT_GT(triggered, 0);
    EXPECT_FALSE(asset->FindAction("Jump")->enabled());

    // Back to the player map: Move checks its initial state and picks up the held key.
    EXPECT_FALSE(playerInput->SwitchCurrentActionMap("Vehicle"));
    EXPECT_TRUE(Log::Contains("no action map \"Vehicle\""));
    ASSERT_TRUE(playerInput->SwitchCurrentActionMap("Player"));
    Step();
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Move s-1", "Move p-1"}));
    // The world's teardown cancels the held key; `triggered` is gone by then.
    playerInput->onActionTriggered.Remove(token);
}

// Space goes down while the component is off and is still down when it comes back. Jump does not
// check its initial state, so only the release and the new press give the single "Jump".
TEST_F(PlayerInputTest, DisablingTheComponentStopsItsInput) {
    playerInput->SetEnabled(false);
    input.InjectKey("space", true);
    Step();
    EXPECT_TRUE(Handled().empty());
    playerInput->SetEnabled(true);
    input.InjectKey("space", false);
    Step();
    input.InjectKey("space", true);
    Step();
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Jump"}));
}

TEST_F(PlayerInputTest, AHandlerWhoseTargetLacksTheComponentReportsOnce) {
    GameObject* empty = world.CreateGameObject("Empty");
    // Events and asset are replaced with the holder switched off, in the same order as in SetUp.
    holder->SetActive(false);
    playerInput->events = {{"Jump", empty, "InputReceiver.OnJump", nullptr}};
    playerInput->SetActionsAsset(InputActionAsset::FromText(ACTIONS, "TestActions.json"));
    holder->SetActive(true);
    // Counted after the holder is switched on, so the one new message has to come from the
    // presses. Three presses must add one line, not three.
    const std::size_t before = Log::Count("has no InputReceiver");
    for (int i = 0; i < 3; ++i) {
        input.InjectKey("space", true);
        Step();
        input.InjectKey("space", false);
        Step();
    }
    EXPECT_EQ(Log::Count("has no InputReceiver"), before + 1);
}

// The player's asset brings its own UI map: the UI is navigated only while that map is current
// or a menu asks for it, so keys and pads that move the character in play do not also move a UI
// selection.
TEST_F(PlayerInputTest, TheAssetsUiMapNavigatesOnlyWhileItIsTheCurrentMap) {
    // The system has taken up the UI map of the component's asset, which is another instance than
    // the one in the fixture's asset.
    ASSERT_EQ(input.uiActionMap(), playerInput->actionsAsset()->FindActionMap("UI"));
    input.InjectKey("s", true);
    Step();
    EXPECT_EQ(input.uiMove(), glm::ivec2(0)) << "the Player map is current";
    input.InjectKey("s", false);
    Step();

    playerInput->SwitchCurrentActionMap("UI");
    input.InjectKey("s", true);
    Step();
    // Down is negative y, so s, the down part of Navigate, gives (0, -1).
    EXPECT_EQ(input.uiMove(), glm::ivec2(0, -1));
    input.InjectKey("s", false);
    Step();

    // A menu over play asks for navigation while the Player map is current: the built-in map
    // stands in, and only while it is asked for.
    playerInput->SwitchCurrentActionMap("Player");
    input.SetUiNavigationWanted(true);
    // The asset binds downArrow in neither map, as its down part is s. A move from this key can
    // therefore only come from the built-in map.
    input.InjectKey("downArrow", true);
    input.InjectKey("escape", true);
    Step();
    EXPECT_EQ(input.uiMove(), glm::ivec2(0, -1));
    EXPECT_TRUE(input.uiCancel());
    input.InjectKey("downArrow", false);
    input.InjectKey("escape", false);
    Step();
    input.SetUiNavigationWanted(false);
    input.InjectKey("downArrow", true);
    Step();
    EXPECT_EQ(input.uiMove(), glm::ivec2(0));
    input.InjectKey("downArrow", false);
    Step();

    // The player's object switched off for a while (a teleport's flight): the keys still move no
    // selection; the asset going with it gives the UI back to the built-in map.
    holder->SetActive(false);
    input.InjectKey("downArrow", false);
    Step();
    input.InjectKey("downArrow", true);
    Step();
    EXPECT_EQ(input.uiMove(), glm::ivec2(0));
    input.InjectKey("downArrow", false);
    world.Destroy(holder);
    // The frame lets the destroyed object and its asset go before the map is read. The system must
    // then hold a map again, not a null pointer.
    Step();
    ASSERT_NE(input.uiActionMap(), nullptr);
    input.InjectKey("downArrow", true);
    Step();
    EXPECT_EQ(input.uiMove(), glm::ivec2(0, -1)) << "back to the built-in map";
}

// The player's own object going away with a key held: the map shuts down quietly.
TEST_F(PlayerInputTest, AnObjectDestroyedWithAKeyHeldCallsNoHandlerAndReportsNothing) {
    GameObject* self = world.CreateGameObject("Self");
    self->SetActive(false);
    self->AddComponent<InputReceiver>();
    auto* own = self->AddComponent<PlayerInput>();
    own->events = {{"Move", self, "InputReceiver.OnMove", nullptr}};
    own->SetActionsAsset(InputActionAsset::FromText(ACTIONS, "TestActions.json"));
    self->SetActive(true);
    input.InjectKey("d", true);
    Step();
    // The fixture's own PlayerInput stays active with d still held, so it has no cancel to send.
    // An entry after this point could only come from the destroyed object.
    Handled();
    const std::size_t before = Log::Count("no longer exists");
    Destroy(self);
    Step();
    EXPECT_EQ(Log::Count("no longer exists"), before);
    EXPECT_EQ(Handled(), std::vector<std::string>{}) << "no cancel reaches the destroyed receiver";
}

}  // namespace

// A full-screen ad pauses the app: what was held lets go, and keys and pads stay silent until the
// app is back; the pointer keeps working for the ad's own buttons.
TEST_F(Actions, KeysAndPadsAreLetGoAndIgnoredWhileTheAppIsPaused) {
    player->Enable();
    Record("Move");
    Record("Jump");
    input.InjectKey("d", true);
    input.InjectPad("buttonSouth", 1);
    Step();
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}, {'s', 1}, {'p', 1}}));

    // The pause itself lets go of what is held: both cancels are in the trace before another frame
    // runs.
    world.ApplicationPause(true);
    EXPECT_EQ(Take(), (Trace{{'c', 0}, {'c', 0}}));
    input.InjectKey("space", true);
    input.InjectPad("leftStick/x", -1);
    input.InjectPointer({0.5f, 0.5f}, true);
    Step();
    EXPECT_EQ(Take(), Trace{});
    // The raw device state shows the key as up as well, so code that polls devices instead of
    // actions does not see it either.
    EXPECT_FALSE(input.devices().KeyHeld(Key::Space));
    EXPECT_TRUE(input.devices().pointerHeld());
}

// Once the app is back, what is still held counts again: a direction at once (the level loaded
// behind an interstitial starts running), a button only once it is pressed again.
TEST_F(Actions, WhatIsStillHeldWhenTheAppResumesCountsAgain) {
    player->Enable();
    Record("Move");
    Record("Jump");
    using Inject = std::function<void(InputSystem&)>;
    const Inject nothing = [](InputSystem&) {};
    struct Case {
        const char* what;
        Inject before;
        Inject during;
        // What the first frame after the resume must report; empty where nothing may start.
        Trace onResume;
    };
    const std::vector<Case> cases = {
        {"a key held through the pause",
         [](InputSystem& i) { i.InjectKey("d", true); },
         nothing,
         {{'s', 1}, {'p', 1}}},
        {"a key let go during the pause",
         [](InputSystem& i) { i.InjectKey("d", true); },
         [](InputSystem& i) { i.InjectKey("d", false); },
         {}},
        {"a key pressed during the pause",
         nothing,
         [](InputSystem& i) { i.InjectKey("a", true); },
         {{'s', -1}, {'p', -1}}},
        {"a stick held through the pause",
         [](InputSystem& i) { i.InjectPad("leftStick/x", -1); },
         nothing,
         {{'s', -1}, {'p', -1}}},
        {"a jump held through the pause", [](InputSystem& i) { i.InjectKey("space", true); }, nothing, {}},
    };
    for (const Case& c : cases) {
        c.before(input);
        Step();
        Take();
        world.ApplicationPause(true);
        // Drops the cancels caused by the pause, so the next check sees only what the injections
        // during it bring.
        Take();
        // Silent for now, but not forgotten: d let go here must not start Move on resume, while a
        // pressed here must start it at -1.
        c.during(input);
        Step();
        EXPECT_EQ(Take(), Trace{}) << c.what << ": nothing is heard during the pause";
        world.ApplicationPause(false);
        Step();
        EXPECT_EQ(Take(), c.onResume) << c.what;

        // Space is left out on purpose of this reset. The last case's jump is still held after the
        // loop, and the check below depends on that.
        for (const char* key : {"a", "d"}) input.InjectKey(key, false);
        input.InjectPad("leftStick/x", 0);
        Step();
        Take();
    }

    // Release and press fall into one frame. The held jump was not in progress after the resume,
    // so the release adds no cancel and only the new press shows.
    input.InjectKey("space", false);
    input.InjectKey("space", true);
    Step();
    EXPECT_EQ(Take(), (Trace{{'s', 1}, {'p', 1}})) << "the held jump counts once pressed again";
}
