/*
 * Checks how action assets load from JSON and how control paths are parsed, with much of the
 * weight on bad input. The error cases take a small valid asset, break one entry, load it and
 * compare the new log lines with the expected text. The fixture then binds the result to an input
 * system and presses space to show that the untouched part still works. Since the log keeps
 * growing, its length is noted before a load and only later lines are examined. Control paths and
 * device layouts are tested on their own, without a world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputSystem.h"
#include "tests/support/LogLines.h"
#include "tests/support/RunGame.h"

using namespace engine;
using nlohmann::json;

namespace {

using testing_support::ErrorsSince;

// A small valid asset; each case breaks one thing in it.
json BaseAsset() {
    // Parsed anew on each call, so a case can damage its copy without touching the next. The cases
    // rely on the binding order: 0 and 1 are Jump on space and k, 2 is the axis composite, 3 and 4
    // are its parts. Parts have to follow their composite.
    return json::parse(R"json({
      "name": "Base",
      "maps": [ { "name": "Player",
        "actions": [ { "name": "Jump", "type": "Button" }, { "name": "Move", "type": "Value" } ],
        "bindings": [
          { "path": "<Keyboard>/space", "action": "Jump" },
          { "path": "<Keyboard>/k", "action": "Jump" },
          { "name": "AD", "path": "1DAxis", "action": "Move", "isComposite": true },
          { "name": "negative", "path": "<Keyboard>/a", "action": "Move", "isPartOfComposite": true },
          { "name": "positive", "path": "<Keyboard>/d", "action": "Move", "isPartOfComposite": true } ] } ],
      "controlSchemes": [ { "name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse",
                            "devices": [ { "devicePath": "<Keyboard>" } ] } ] })json");
}

// Returns a reference into the first map, so an assignment through it changes the asset in place.
// The asset must outlive the reference.
json& Binding(json& asset, int index) {
    return asset["maps"][0]["bindings"][index];
}

class AssetErrors : public ::testing::Test {
protected:
    AssetErrors() { world.AddSubsystem(&input); }
    // Space still jumps: the part of the asset that was fine keeps working.
    void ExpectSpaceJumps(InputActionAsset& asset, const std::string& what) {
        // Expects an action Jump in a map Player with space bound to it. The asset is enabled just
        // for this one press and disabled at the end, so it does not answer to keys pressed for
        // the next case.
        InputAction* jump = asset.FindAction("Player/Jump");
        ASSERT_NE(jump, nullptr) << what;
        asset.BindTo(input);
        asset.Enable();
        input.InjectKey("space", true);
        world.Frame(1.0 / 60);
        EXPECT_TRUE(jump->IsPressed()) << what;
        // The key goes up and a frame runs before Disable, so the next case starts with space
        // released.
        input.InjectKey("space", false);
        world.Frame(1.0 / 60);
        asset.Disable();
    }

    // Declared before the world, so it is destroyed after it.
    InputSystem input;
    World world;
};

// Each case must give exactly one line: file name, JSON path of the entry, reason. The cases touch
// the k binding, Move and its composite, added entries or the control scheme, but not Jump or its
// space binding, which is why the jump check at the end holds for all of them.
TEST_F(AssetErrors, EachBadEntryGivesOneLineWithTheJsonPathAndTheRestLoads) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* expected;  // after "Bad.json: "
    };
    const std::vector<Case> cases = {
        {"unknown control", [](json& a) { Binding(a, 1)["path"] = "<Keyboard>/kay"; },
         "maps[0].bindings[1].path: unknown control \"kay\" on <Keyboard>"},
        {"unknown layout", [](json& a) { Binding(a, 1)["path"] = "<Keybord>/k"; },
         "maps[0].bindings[1].path: unknown device layout \"<Keybord>\""},
        {"path without a layout", [](json& a) { Binding(a, 1)["path"] = "space"; },
         "maps[0].bindings[1].path: expected a path like"},
        {"binding names a missing action", [](json& a) { Binding(a, 1)["action"] = "Jumpp"; },
         "maps[0].bindings[1].action: no action \"Jumpp\" in map \"Player\""},
        {"binding without a path", [](json& a) { Binding(a, 1).erase("path"); },
         "maps[0].bindings[1].path: expected a non-empty string"},
        {"bad processor", [](json& a) { Binding(a, 1)["processors"] = "Scale(factor=lots)"; },
         "maps[0].bindings[1].processors: expected key=number"},
        {"unknown processor", [](json& a) { Binding(a, 1)["processors"] = "Deadzone(min=0.1)"; },
         "maps[0].bindings[1].processors: unknown processor \"Deadzone\""},
        {"unknown action type", [](json& a) { a["maps"][0]["actions"][1]["type"] = "Toggle"; },
         "maps[0].actions[1].type: expected Button, Value or PassThrough"},
        {"flag of the wrong type", [](json& a) { a["maps"][0]["actions"][1]["initialStateCheck"] = "yes"; },
         "maps[0].actions[1].initialStateCheck: expected true or false"},
        // A broken composite is reported once; its parts go with it silently.
        {"unknown composite", [](json& a) { Binding(a, 2)["path"] = "3DVector"; },
         "maps[0].bindings[2].path: unknown composite \"3DVector\""},
        {"composite names a missing action", [](json& a) { Binding(a, 2)["action"] = "Walk"; },
         "maps[0].bindings[2].action: no action \"Walk\" in map \"Player\""},
        {"composite without a path", [](json& a) { Binding(a, 2).erase("path"); },
         "maps[0].bindings[2].path: expected a non-empty string"},
        {"composite parameters unclosed", [](json& a) { Binding(a, 2)["path"] = "1DAxis(minValue=-2"; },
         "maps[0].bindings[2].path: missing ')'"},
        {"part with an unknown control", [](json& a) { Binding(a, 4)["path"] = "<Keyboard>/dee"; },
         "maps[0].bindings[4].path: unknown control \"dee\" on <Keyboard>"},
        {"part name of the wrong composite", [](json& a) { Binding(a, 3)["name"] = "up"; },
         "maps[0].bindings[3].name: \"up\" is not a part of 1DAxis"},
        {"part without a composite",
         [](json& a) {
             // With the composite turned into a part, none of the three parts has a composite
             // before it. Still one line is expected, for the first of them, and not three.
             Binding(a, 2)["isComposite"] = false;
             Binding(a, 2)["path"] = "<Keyboard>/x";
             Binding(a, 2)["isPartOfComposite"] = true;
         },
         "maps[0].bindings[2]: a composite part needs its composite binding before it"},
        {"duplicate action",
         [](json& a) {
             // Jump and Move are actions 0 and 1, so the added Move is actions[2], and the error
             // points to the later of the two.
             a["maps"][0]["actions"].push_back({{"name", "Move"}, {"type", "Button"}});
         },
         "maps[0].actions[2].name: a second action named \"Move\""},
        {"map without a name",
         [](json& a) {
             // Added behind Player as maps[1], so the valid map keeps its place and the bad one is
             // reported by its own index.
             a["maps"].push_back({{"actions", json::array()}});
         },
         "maps[1].name: expected a non-empty string"},
        {"bindings not a list",
         [](json& a) {
             a["maps"].push_back({{"name", "UI"}, {"bindings", 3}});
         },
         "maps[1].bindings: expected a list of bindings"},
        {"scheme device without a path",
         [](json& a) { a["controlSchemes"][0]["devices"][0] = json::object(); },
         "controlSchemes[0].devices[0].devicePath: expected a non-empty string"},
    };
    for (const auto& c : cases) {
        json broken = BaseAsset();
        c.breakIt(broken);
        const std::size_t mark = Log::Lines().size();
        auto asset = InputActionAsset::FromJson(broken, "Bad.json");
        const auto errors = ErrorsSince(mark);
        // Fatal, because the next lines read errors[0], which does not exist when nothing was
        // logged.
        ASSERT_EQ(errors.size(), 1u) << c.what << (errors.empty() ? "" : ": " + errors[0]);
        // Only the start of the line is compared, so the wording after it can change without
        // breaking the case.
        EXPECT_TRUE(errors[0].starts_with(std::string("Bad.json: ") + c.expected))
            << c.what << ": " << errors[0];
        ExpectSpaceJumps(*asset, c.what);
    }
}

// The parameters in a composite's path change how its parts combine.
TEST_F(AssetErrors, CompositeParametersShapeTheValue) {
    struct Case {
        const char* path;
        bool vector;  // the parts are left, right and up instead of negative and positive
        std::vector<const char*> keys;
        glm::vec2 value;
    };
    // With a and d both down, whichSideWins decides: left out it gives 0, with 1 the positive side
    // wins, with 2 the negative. For w and d, 2DVector scales the diagonal to length 1, so each
    // part is 1 divided by the root of 2, about 0.7071, while mode=1 leaves (1, 1).
    const std::vector<Case> cases = {
        {"1DAxis", false, {"a", "d"}, {0, 0}},
        {"1DAxis(maxValue=3)", false, {"d"}, {3, 0}},
        {"Axis(minValue=-0.5)", false, {"a"}, {-0.5f, 0}},
        {"1DAxis(whichSideWins=1)", false, {"a", "d"}, {1, 0}},
        {"1DAxis(whichSideWins=2)", false, {"a", "d"}, {-1, 0}},
        {"2DVector", true, {"w", "d"}, {0.70710677f, 0.70710677f}},
        {"Dpad(mode=1)", true, {"w", "d"}, {1, 1}},
    };
    for (const Case& c : cases) {
        json data = BaseAsset();
        Binding(data, 2)["path"] = c.path;
        if (c.vector) {
            // The a and d parts become left and right, and w is added as up. It comes last in the
            // list and still joins the composite, since only parts stand between them. It names no
            // action of its own.
            Binding(data, 3)["name"] = "left";
            Binding(data, 4)["name"] = "right";
            data["maps"][0]["bindings"].push_back(
                {{"name", "up"}, {"path", "<Keyboard>/w"}, {"isPartOfComposite", true}});
        }
        const std::size_t mark = Log::Lines().size();
        auto asset = InputActionAsset::FromJson(data, "Composite.json");
        // An entry with an error would be left out and change the value, so the values below mean
        // something only if the load logged nothing.
        ASSERT_TRUE(ErrorsSince(mark).empty()) << c.path;
        InputAction* move = asset->FindAction("Player/Move");
        asset->BindTo(input);
        asset->Enable();
        for (const char* key : c.keys) input.InjectKey(key, true);
        world.Frame(1.0 / 60);
        // A one-axis composite can be read as a vector too: its value is in x, and y stays 0.
        const glm::vec2 value = move->ReadValue<glm::vec2>();
        EXPECT_NEAR(value.x, c.value.x, 1e-5f) << c.path;
        EXPECT_NEAR(value.y, c.value.y, 1e-5f) << c.path;
        for (const char* key : c.keys) input.InjectKey(key, false);
        world.Frame(1.0 / 60);
        asset->Disable();
    }
}

// Text that cannot be used still gives an object, not null, with no maps and one logged line.
// Callers can go on with the empty asset.
TEST_F(AssetErrors, UnreadableAssetsGiveOneLineAndAnEmptyAsset) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The first text is cut off and fails to parse, so only the file name is expected; the other
    // two are valid JSON of the wrong shape and have fixed messages.
    const std::vector<Case> cases = {
        {"{ \"maps\": [ ", "Broken.json"},
        {"[1, 2]", "Broken.json: expected an action asset object"},
        {"{ \"name\": \"NoMaps\" }", "Broken.json: maps: expected a list of action maps"},
    };
    for (const auto& c : cases) {
        const std::size_t mark = Log::Lines().size();
        auto asset = InputActionAsset::FromText(c.text, "Broken.json");
        ASSERT_NE(asset, nullptr);
        EXPECT_TRUE(asset->maps().empty());
        const auto errors = ErrorsSince(mark);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_TRUE(errors[0].starts_with(c.expected)) << errors[0];
    }
}

// A layout that is known but has no device here is accepted without a log line, unlike the
// misspelled <Keybord> among the error cases.
TEST_F(AssetErrors, LayoutsThisPlatformLacksAreQuietlyInert) {
    json asset = BaseAsset();
    Binding(asset, 1)["path"] = "<XRController>/trigger";
    asset["maps"][0]["bindings"].push_back({{"path", "<Joystick>/stick/up"}, {"action", "Jump"}});
    asset["maps"][0]["bindings"].push_back(
        {{"path", "<Pen>/tip"}, {"action", "Jump"}, {"groups", ";Keyboard&Mouse"}});
    const std::size_t mark = Log::Lines().size();
    auto loaded = InputActionAsset::FromJson(asset, "Inert.json");
    EXPECT_TRUE(ErrorsSince(mark).empty());
    // Inert bindings still count for the action: space, the trigger that replaced k, the joystick
    // and the pen make 4.
    EXPECT_EQ(loaded->FindAction("Jump")->bindingIndices().size(), 4u);
    ExpectSpaceJumps(*loaded, "inert layouts");
}

TEST(ControlPaths, EveryPathOfThePlayerAndUiMapsResolves) {
    struct Case {
        const char* path;
        std::size_t controls;  // inert layouts resolve to none
    };
    const std::vector<Case> cases = {
        {"<Keyboard>/a", 1},
        {"<Keyboard>/leftArrow", 1},
        {"<Keyboard>/f", 1},
        {"<Keyboard>/leftCtrl", 1},
        {"<Gamepad>/leftStick/x", 1},
        {"<Gamepad>/dpad/left", 1},
        {"<Gamepad>/dpad/right", 1},
        {"<Gamepad>/buttonSouth", 1},
        {"<Gamepad>/buttonEast", 1},
        {"<Gamepad>/start", 1},
        {"<Gamepad>/leftStick/up", 1},
        {"<Gamepad>/rightStick/down", 1},
        {"<Gamepad>/rightStick/left", 1},
        {"<Gamepad>/dpad", 1},
        {"<Keyboard>/upArrow", 1},
        {"<Keyboard>/downArrow", 1},
        {"*/{Submit}", 3},
        {"*/{Cancel}", 2},
        {"<Mouse>/position", 1},
        {"<Mouse>/leftButton", 1},
        {"<Mouse>/scroll", 1},
        {"<Mouse>/middleButton", 1},
        {"<Mouse>/rightButton", 1},
        {"<Touchscreen>/touch*/position", 1},
        {"<Touchscreen>/touch*/press", 1},
        {"<Touchscreen>/primaryTouch/position", 1},
        {"<Touchscreen>/touch3/press", 1},
        {"<Joystick>/stick/up", 0},
        {"<Pen>/position", 0},
        {"<Pen>/tip", 0},
        {"<XRController>/trigger", 0},
        {"<XRController>/devicePosition", 0},
        {"<XRController>/deviceRotation", 0},
    };
    for (const auto& c : cases) {
        std::vector<InputControl> controls;
        std::string error;
        EXPECT_TRUE(ParseControlPath(c.path, controls, error)) << c.path << ": " << error;
        EXPECT_EQ(controls.size(), c.controls) << c.path;
    }
    // These fail at different points: an unknown stick direction, a part of a plain button,
    // unknown control names, an unknown usage in braces, and a layout with no control after it.
    // Each has to return false and also fill in the error text.
    for (const char* bad : {"<Gamepad>/leftStick/sideways", "<Gamepad>/start/x", "<Mouse>/wheel",
                            "<Touchscreen>/touch*/tap", "*/{Jump}", "<Keyboard>", "<Keyboard>/"}) {
        std::vector<InputControl> controls;
        std::string error;
        EXPECT_FALSE(ParseControlPath(bad, controls, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// <Pointer> counts as the mouse. An unknown layout, or a name without its angle brackets, gives
// Inert and not an error.
TEST(ControlPaths, SchemeDevicesKnowTheirKind) {
    const std::vector<std::pair<const char*, InputDeviceKind>> cases = {
        {"<Keyboard>", InputDeviceKind::Keyboard},
        {"<Mouse>", InputDeviceKind::Mouse},
        {"<Pointer>", InputDeviceKind::Mouse},
        {"<Gamepad>", InputDeviceKind::Gamepad},
        {"<Touchscreen>", InputDeviceKind::Touchscreen},
        {"<Joystick>", InputDeviceKind::Inert},
        {"<Wheel>", InputDeviceKind::Inert},
        {"Keyboard", InputDeviceKind::Inert},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(DeviceKindOfLayout(path), kind) << path;
}

TEST_F(AssetErrors, ResourcesResolveUnderTheAssetsFolder) {
    testing_support::TempDir root;
    std::filesystem::create_directories(root / "Resources/Input");
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before LoadResource reads it.
    std::ofstream(root / "Resources/Input/Actions.json") << BaseAsset().dump();
    const AssetPaths assets(root.path());
    // The name is given without folder or ending: "Input/Actions" is read from
    // Resources/Input/Actions.json under the root.
    auto asset = InputActionAsset::LoadResource(assets, "Input/Actions");
    EXPECT_EQ(asset->name(), "Base");
    ExpectSpaceJumps(*asset, "resource");

    const std::size_t mark = Log::Lines().size();
    // A missing file is handled like unreadable text: an empty asset and one line, which has to
    // contain the path that was tried.
    auto missing = InputActionAsset::LoadResource(assets, "Input/Missing");
    EXPECT_TRUE(missing->maps().empty());
    const auto errors = ErrorsSince(mark);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Resources/Input/Missing.json"), std::string::npos) << errors[0];
}

}  // namespace
