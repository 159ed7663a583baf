/*
 * Checks the game's input action asset and its typed wrapper, from the loaded maps, bindings and
 * schemes to the values and callbacks the actions deliver. Where input is simulated, an input
 * system is added to a world, the asset is bound to it and enabled, controls are injected, and a
 * frame is run to carry them to the actions. Errors are counted from a mark taken in the log, so
 * lines written earlier do not disturb the result. The last test feeds in a trimmed asset to show
 * that missing entries are reported while the others go on working.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/core/AssetPaths.h"
#include "game/Input/PlayerInputActions.h"
#include "tests/support/LogLines.h"

using engine::InputAction;
using engine::InputDeviceKind;
using game::PlayerInputActions;

namespace {

using testing_support::ErrorsSince;

TEST(PlayerInputAsset, LoadsWholeWithItsMapsBindingsAndSchemes) {
    const std::size_t mark = engine::Log::Lines().size();
    PlayerInputActions actions{engine::AssetPaths(engine::AssetPaths::Find())};
    EXPECT_TRUE(ErrorsSince(mark).empty());
    ASSERT_TRUE(actions.complete());
    EXPECT_EQ(actions.asset()->name(), "PlayerInputActions");
    ASSERT_EQ(actions.asset()->maps().size(), 2u);
    EXPECT_EQ(actions.Player().Get()->actions().size(), 6u);
    EXPECT_EQ(actions.Player().Get()->bindings().size(), 23u);
    EXPECT_EQ(actions.UI().Get()->actions().size(), 11u);
    EXPECT_EQ(actions.UI().Get()->bindings().size(), 40u);
    // The asset-wide lists join both maps: 6 + 11 = 17 actions and 23 + 40 = 63 bindings.
    EXPECT_EQ(actions.actions().size(), 17u);
    EXPECT_EQ(actions.bindings().size(), 63u);

    const InputAction* move = actions.Player().Move();
    EXPECT_EQ(move->type(), engine::InputActionType::Value);
    EXPECT_EQ(move->expectedControlType(), "Axis");
    EXPECT_TRUE(move->initialStateCheck());
    EXPECT_EQ(actions.Player().Jump()->type(), engine::InputActionType::Button);
    EXPECT_FALSE(actions.Player().Jump()->initialStateCheck());
    EXPECT_EQ(actions.UI().Point()->type(), engine::InputActionType::PassThrough);
    EXPECT_TRUE(actions.UI().Point()->initialStateCheck());
    // The two maps share an action name, so a plain "Pause" would be ambiguous; lookups by path
    // below include the map, as in "Player/Dash".
    EXPECT_NE(actions.UI().Pause(), actions.Player().Pause()) << "each map has its own Pause";

    // The stick binding scales and clamps, and belongs to the touch scheme too.
    engine::InputAction* found = nullptr;
    const int stick = actions.FindBinding({"<Gamepad>/leftStick/x", "Touch", ""}, found);
    // Fatal on a mismatch, because the binding at index 6 is read directly two lines on.
    ASSERT_EQ(stick, 6);
    EXPECT_EQ(found, actions.Player().Move());
    EXPECT_EQ(actions.Player().Get()->bindings()[6].processors.size(), 2u);
    // An empty group in the mask matches any group. Naming Gamepad excludes the space key, and the
    // miss returns -1 and also resets the out parameter, so the Jump found here does not linger.
    EXPECT_EQ(actions.FindBinding({"<Keyboard>/space", "", ""}, found), 15);
    EXPECT_EQ(found, actions.Player().Jump());
    EXPECT_EQ(actions.FindBinding({"<Keyboard>/space", "Gamepad", ""}, found), -1);
    EXPECT_EQ(found, nullptr);

    struct Scheme {
        const engine::InputActionAsset::ControlScheme* scheme;
        const char* name;
        std::vector<InputDeviceKind> devices;
    };
    // The expected device lists are compared in order. Touch lists no devices, so its loop has no
    // rounds and the size check alone covers it.
    for (const Scheme& s : {Scheme{actions.KeyboardMouseScheme(),
                                   "Keyboard&Mouse",
                                   {InputDeviceKind::Keyboard, InputDeviceKind::Mouse}},
                            Scheme{actions.GamepadScheme(), "Gamepad", {InputDeviceKind::Gamepad}},
                            Scheme{actions.TouchScheme(), "Touch", {}}}) {
        ASSERT_NE(s.scheme, nullptr) << s.name;
        EXPECT_EQ(s.scheme->name, s.name);
        EXPECT_EQ(s.scheme->bindingGroup, s.name);
        ASSERT_EQ(s.scheme->devices.size(), s.devices.size()) << s.name;
        for (std::size_t i = 0; i < s.devices.size(); ++i) EXPECT_EQ(s.scheme->devices[i].kind, s.devices[i]);
    }
    // Asking twice must give the same scheme object.
    EXPECT_EQ(actions.GamepadScheme(), actions.GamepadScheme());

    EXPECT_EQ(actions.FindAction("Player/Dash"), actions.Player().Dash());
    EXPECT_EQ(actions.FindAction(actions.UI().Cancel()->id()), actions.UI().Cancel());
    EXPECT_TRUE(actions.Contains(actions.UI().Click()));
    EXPECT_EQ(actions.FindAction("Player/Fly"), nullptr);
    EXPECT_TRUE(ErrorsSince(mark).empty()) << "a quiet miss";
    // The second argument asks for a missing action to be reported. The result is still null, and
    // the total of one error confirms that the quiet lookup before it logged nothing.
    EXPECT_EQ(actions.FindAction("Player/Fly", true), nullptr);
    EXPECT_EQ(ErrorsSince(mark).size(), 1u);
}

TEST(PlayerInputAsset, KeyboardGamepadAndOnScreenControlsDriveTheSameActions) {
    enum class Source { Key, Pad, OnScreen };
    // A control left without a value counts as fully pressed, 1. Stick entries give their own
    // deflection.
    struct Control {
        Source source;
        const char* name;
        float value = 1;
    };
    struct Case {
        const char* action;
        std::vector<Control> controls;  // held together
        float expected;
    };
    // Each row is a set of held controls and the value the action must then read. Opposite
    // directions cancel out: a and d together give -1 + 1 = 0. Partial stick values become full
    // ones through the binding's scaling and clamping, so -0.2 reads as -1 and 0.6 as 1.
    const std::vector<Case> cases = {
        {"Player/Jump", {{Source::Key, "space"}}, 1},
        {"Player/Jump", {{Source::Pad, "buttonSouth"}}, 1},
        {"Player/Jump", {{Source::OnScreen, "buttonSouth"}}, 1},
        {"Player/Dash", {{Source::Key, "leftShift"}}, 1},
        {"Player/Dash", {{Source::Key, "leftCtrl"}}, 1},
        {"Player/Dash", {{Source::Pad, "buttonEast"}}, 1},
        {"Player/Dash", {{Source::OnScreen, "buttonEast"}}, 1},
        {"Player/Pause", {{Source::Key, "p"}}, 1},
        {"Player/Pause", {{Source::Pad, "start"}}, 1},
        {"Player/Pause", {{Source::OnScreen, "start"}}, 1},
        {"Player/SwordAttack", {{Source::Key, "f"}}, 1},
        {"Player/BowAttack", {{Source::Key, "c"}}, 1},
        {"UI/Pause", {{Source::Key, "p"}}, 1},
        {"UI/Pause", {{Source::Pad, "start"}}, 1},
        {"Player/Move", {{Source::Key, "a"}}, -1},
        {"Player/Move", {{Source::Key, "leftArrow"}}, -1},
        {"Player/Move", {{Source::Key, "d"}}, 1},
        {"Player/Move", {{Source::Key, "rightArrow"}}, 1},
        {"Player/Move", {{Source::Pad, "dpad/left"}}, -1},
        {"Player/Move", {{Source::Pad, "dpad/right"}}, 1},
        {"Player/Move", {{Source::Pad, "leftStick/x", -0.2f}}, -1},
        {"Player/Move", {{Source::OnScreen, "leftStick/x", 0.6f}}, 1},
        {"Player/Move", {{Source::Key, "a"}, {Source::Key, "d"}}, 0},
        {"Player/Move", {{Source::Key, "leftArrow"}, {Source::Key, "rightArrow"}}, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh input system and world, so a control held in one case cannot leak
        // into the next. The input system is declared first and so outlives the world it is
        // registered with.
        engine::InputSystem input;
        engine::World world;
        world.AddSubsystem(&input);
        PlayerInputActions actions(world.services().assets());
        actions.asset()->BindTo(input);
        actions.Enable();
        std::string what = c.action;
        for (const Control& control : c.controls) {
            what += std::string(" ") + control.name;
            switch (control.source) {
                case Source::Key:
                    // The result is asserted so that a control the input system refuses stops the
                    // test here, and does not turn up later as a puzzling zero.
                    ASSERT_TRUE(input.InjectKey(control.name, true));
                    break;
                case Source::Pad:
                    ASSERT_TRUE(input.InjectPad(control.name, control.value));
                    break;
                case Source::OnScreen:
                    ASSERT_TRUE(input.SetOnScreenControl(control.name, control.value));
                    break;
            }
        }
        // Injected state reaches the actions when a frame runs, so the value is read after it.
        world.Frame(1.0 / 60);
        InputAction* action = actions.FindAction(c.action, true);
        ASSERT_NE(action, nullptr) << what;
        EXPECT_FLOAT_EQ(action->ReadValue<float>(), c.expected) << what;
        // On-screen controls use the same control names as the pad, such as buttonSouth, yet the
        // device last used must be reported as a touchscreen.
        if (c.controls.front().source == Source::OnScreen) {
            EXPECT_EQ(input.lastDevice(), InputDeviceKind::Touchscreen) << what;
        }
    }
}

// Counts the phases each action delivered.
class Recorder : public game::IPlayerActions {
public:
    // Phases in order of arrival, by action name. Looking up an action that was not delivered
    // creates an empty list, which is why the tests can call empty() or size() on it directly.
    std::map<std::string, std::vector<engine::InputActionPhase>> seen;

    void OnMove(const Context& c) override { Record("Move", c); }
    void OnJump(const Context& c) override { Record("Jump", c); }
    void OnDash(const Context& c) override { Record("Dash", c); }
    void OnSwordAttack(const Context& c) override { Record("SwordAttack", c); }
    void OnBowAttack(const Context& c) override { Record("BowAttack", c); }
    void OnPause(const Context& c) override { Record("Pause", c); }

private:
    void Record(const char* action, const Context& c) { seen[action].push_back(c.phase); }
};

TEST(PlayerInputAsset, CallbackReceiversGetEveryPhaseOnceEach) {
    using Phase = engine::InputActionPhase;
    engine::InputSystem input;
    engine::World world;
    world.AddSubsystem(&input);
    PlayerInputActions actions(world.services().assets());
    actions.asset()->BindTo(input);
    // Just the Player map is enabled, and the UI map must stay off.
    actions.Player().Enable();
    EXPECT_TRUE(actions.Player().enabled());
    EXPECT_FALSE(actions.UI().enabled());

    Recorder first, second;
    actions.Player().AddCallbacks(&first);
    actions.Player().AddCallbacks(&first);  // already there: ignored
    actions.Player().AddCallbacks(nullptr);
    EXPECT_EQ(actions.Player().receiverCount(), 1u);
    // Press and release get separate frames; with both before a single frame, the press might not
    // be seen. One tap is expected to yield three phases: Started and Performed on the press,
    // Canceled on the release.
    auto tap = [&](const char* key) {
        input.InjectKey(key, true);
        world.Frame(1.0 / 60);
        input.InjectKey(key, false);
        world.Frame(1.0 / 60);
    };
    tap("space");
    EXPECT_EQ(first.seen["Jump"], (std::vector<Phase>{Phase::Started, Phase::Performed, Phase::Canceled}));
    EXPECT_TRUE(first.seen["Dash"].empty());

    // Replaces the whole receiver list, whereas AddCallbacks extends it. The dash that follows
    // must therefore reach the second recorder and leave the first untouched.
    actions.Player().SetCallbacks(&second);
    tap("leftShift");
    EXPECT_TRUE(first.seen["Dash"].empty()) << "SetCallbacks dropped the first receiver";
    EXPECT_EQ(second.seen["Dash"].size(), 3u);

    // Both receivers are registered for a moment, so the removal has to pick out the right one.
    // The tap on p shows that the first is still served.
    actions.Player().AddCallbacks(&first);
    actions.Player().RemoveCallbacks(&second);
    tap("p");
    EXPECT_EQ(first.seen["Pause"].size(), 3u);
    EXPECT_TRUE(second.seen["Pause"].empty());

    // After disposal the wrapper answers with nulls and a zero count, so callers can still query
    // it.
    actions.Dispose();
    EXPECT_EQ(actions.asset(), nullptr);
    EXPECT_EQ(actions.Player().Jump(), nullptr);
    EXPECT_EQ(actions.Player().receiverCount(), 0u);
    EXPECT_EQ(actions.GamepadScheme(), nullptr);
    tap("space");
    // Still the three phases from the first tap on space; the tap after disposal added none.
    EXPECT_EQ(first.seen["Jump"].size(), 3u);
}

TEST(PlayerInputAsset, AnAssetMissingWhatTheGameNamesSaysSoAndTheRestWorks) {
    // The text leaves out the UI map and the Dash action, and binds nothing but Jump.
    const std::string text = R"json({
      "name": "PlayerInputActions",
      "maps": [ { "name": "Player",
        "actions": [ { "name": "Move", "type": "Value" }, { "name": "Jump", "type": "Button" },
                     { "name": "SwordAttack", "type": "Button" }, { "name": "BowAttack", "type": "Button" },
                     { "name": "Pause", "type": "Button" } ],
        "bindings": [ { "path": "<Keyboard>/space", "action": "Jump" } ] } ] })json";
    engine::InputSystem input;
    engine::World world;
    world.AddSubsystem(&input);
    const std::size_t mark = engine::Log::Lines().size();
    PlayerInputActions actions(text, "Trimmed.json");
    const auto errors = ErrorsSince(mark);
    // The missing map yields one error of its own and none for each action it would have held. The
    // count is asserted first because the entries are then read by index.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Trimmed.json: the game needs an action map \"UI\"");
    EXPECT_EQ(errors[1], "Trimmed.json: the game needs an action \"Player/Dash\"");
    EXPECT_FALSE(actions.complete());
    EXPECT_EQ(actions.Player().Dash(), nullptr);
    // An accessor on the missing map returns null too, so code using a trimmed asset has to check
    // before it dereferences an action.
    EXPECT_EQ(actions.UI().Navigate(), nullptr);
    EXPECT_EQ(actions.TouchScheme(), nullptr);

    Recorder recorder;
    actions.Player().AddCallbacks(&recorder);
    actions.asset()->BindTo(input);
    // Enabling must work even though the asset is incomplete.
    actions.Enable();
    input.InjectKey("space", true);
    world.Frame(1.0 / 60);
    // The key is still held, so just Started and Performed have arrived; Canceled would need the
    // release.
    EXPECT_EQ(recorder.seen["Jump"].size(), 2u);
}

}  // namespace
