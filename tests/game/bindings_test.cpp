/*
 * Checks that the calls written into scene, template, input and animation data reach a component
 * method whose parameter fits, and that a bad one shows up as a load error. A probe component
 * registers three methods by name, so the JSON built in the tests can bind to them and record what
 * arrives. Two tests walk the shipped scenes and templates through one shared builder, while the
 * others build a small template around a single child's components. Log lines outlive a single
 * test, so a test that looks for errors first notes how many lines exist and then examines only
 * those added later.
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
#include "engine/core/Registry.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/AnimatorController.h"
#include "engine/store/ObjectLoader.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "engine/ui/Slider.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempAssets.h"

using namespace engine;
using testing_support::ErrorsSince;

namespace {

// Takes calls of every shape a binding can make.
class BindingProbe : public Behaviour {
public:
    // Calls in the order they arrived, so a test can check both the sequence and the argument
    // text.
    std::vector<std::string> heard;
    void Ping() { heard.push_back("Ping"); }
    // std::to_string writes six decimals, so 0.25 becomes "0.250000" and the first four characters
    // leave "0.25".
    void Take(float value) { heard.push_back("Take " + std::to_string(value).substr(0, 4)); }
    void Name(const std::string& name) { heard.push_back("Name " + name); }
};

}  // namespace

// The strings given here are the names that JSON uses after the component type, as in
// "BindingProbe.Take". Renaming one breaks the templates written in the tests below.
TRICKSTEP_REGISTER_COMPONENT(BindingProbe) {
    type.Method("Ping", &BindingProbe::Ping)
        .Method("Take", &BindingProbe::Take)
        .Method("Name", &BindingProbe::Name);
}

namespace {

// Puts each message on its own line, so a failed check prints the whole list instead of just its
// size.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Searches subfolders too. The order of the result is whatever the file system gives, so callers
// must not depend on it, and a folder that does not exist throws instead of giving an empty list.
std::vector<std::filesystem::path> JsonFilesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    return files;
}

// A template "Prefabs/Case": a probe at the root and one child "Part" holding `part`'s components.
std::string CaseTemplate(const std::string& partComponents) {
    // The text is pasted between the brackets of the child's component array: one object becomes
    // children[0].components[0], and several must be separated by commas.
    return R"({"name": "Case", "components": [{"type": "BindingProbe"}],
               "children": [{"name": "Part", "components": [)" +
           partComponents + "]}]}";
}

// Builds every shipped scene and template, handing each built tree to `visit` with its name.
struct ShippedTrees {
    std::size_t scenes = 0;
    std::size_t templates = 0;
};

// Each tree is owned by a local variable here and destroyed soon after its visit, so `visit` must
// copy what it wants to keep and not store pointers into the tree. Failures are reported with
// EXPECT, which lets the walk go on and name every broken file in one run.
ShippedTrees BuildEveryShippedTree(World& world,
                                   const std::function<void(const std::string&, const GameObject&)>& visit) {
    ShippedTrees built;
    const AssetPaths& assets = world.services().assets();
    for (const auto& file : JsonFilesUnder(assets.Resolve("Scenes"))) {
        std::ifstream in(file);
        const std::string name = "Scenes/" + file.filename().string();
        // Declared inside the loop so that the objects of one scene are gone before the next scene
        // is built.
        std::vector<std::unique_ptr<GameObject>> roots;
        EXPECT_TRUE(ObjectLoader::BuildScene(nlohmann::json::parse(in), name, roots, world)) << name;
        for (const auto& root : roots) visit(name, *root);
        ++built.scenes;
    }
    const std::filesystem::path resources = assets.Resolve("Resources");
    for (const auto& file : JsonFilesUnder(resources / "Prefabs")) {
        // Turns the file into the key that Load takes: relative to Resources and without its
        // extension, so Resources/Prefabs/Player.json becomes "Prefabs/Player".
        const std::string path = std::filesystem::relative(file, resources).replace_extension().string();
        const PrefabHandle prefab = world.resources().Load(path);
        EXPECT_NE(prefab, nullptr) << path;
        // The failure is already recorded. Skipping here avoids dereferencing null, and leaves the
        // template out of the count.
        if (!prefab) continue;
        std::unique_ptr<GameObject> root = ObjectLoader::BuildPrefab(*prefab, world);
        EXPECT_NE(root, nullptr) << path;
        if (root) visit(path, *root);
        ++built.templates;
    }
    return built;
}

}  // namespace

// Every call the shipped data binds (button clicks, slider changes, input events, clip events and
// call curves of the controllers the animators use) reaches a component that takes it, with
// arguments that fit: a wrong binding is a load error, so this fails on it.
TEST(Bindings, EveryShippedSceneAndTemplateLoadsWithoutAnError) {
    World world;
    const std::size_t mark = Log::Lines().size();
    // The visitor does nothing because building the trees is what makes the bindings resolve and
    // log their errors.
    const ShippedTrees built = BuildEveryShippedTree(world, [](const std::string&, const GameObject&) {});
    // Lower bounds keep the test from passing merely because the folders were empty or the search
    // found nothing.
    EXPECT_GE(built.scenes, 5u);
    EXPECT_GE(built.templates, 20u);
    const std::vector<std::string> errors = ErrorsSince(mark);
    EXPECT_TRUE(errors.empty()) << Joined(errors);
}

// A controller shared by several templates animates only parts every one of them has: a part one
// lacks is a warning each time its animator starts (a ground shooter has no wings).
TEST(Bindings, EveryShippedAnimatorAnimatesOnlyPartsItsObjectHas) {
    World world;
    // Collects every miss before checking, so one failing run lists all the parts to correct.
    std::vector<std::string> missing;
    BuildEveryShippedTree(world, [&](const std::string& name, const GameObject& root) {
        std::vector<Animator*> animators;
        root.GetComponentsInChildren(animators, true);
        for (const Animator* animator : animators) {
            if (!animator->controller) continue;
            for (const AnimationClip& clip : animator->controller->clips) {
                for (const AnimationCurve& curve : clip.curves) {
                    // Paths are looked up from the animator's own object, not from the root of the
                    // tree, because an animator may sit on a child. A curve with an empty path
                    // names no part, so there is nothing to look up.
                    if (curve.path.empty() || animator->gameObject()->FindChild(curve.path)) continue;
                    missing.push_back(name + ": " + animator->gameObject()->Path() + " clip " + clip.name +
                                      " animates \"" + curve.path + "\"");
                }
            }
        }
    });
    EXPECT_TRUE(missing.empty()) << Joined(missing);
}

// Runs one template per mistake. In the targets below "@" stands for the template's root, which
// carries the probe, and "@Part" for the child, which does not.
TEST(Bindings, EachKindOfWrongBindingIsOneLoadErrorNamingTheFileAndTheBinding) {
    testing_support::TempAssets assets({"Main"});
    assets.Write("Sprites/None.json", R"({"sprites": []})");
    // Declares only the action "Jump". The case bound to "Jump" therefore gets as far as the
    // missing handler component, while the one bound to "Jumpp" stops at the action name.
    assets.Write("Resources/Input/Probe.json", R"({"maps": [{"name": "Player", "actions": [
        {"name": "Jump", "type": "Button"}], "bindings": [{"path": "<Keyboard>/space", "action": "Jump"}]}]})");
    // Clip A holds two mistakes: an event aimed at an object that does not exist, and a call curve
    // whose empty path means the animator's own object, /Case/Part, which has no probe. Both are
    // expected inside one error, joined by "; ".
    assets.Write("Animations/Probe.json", R"({"defaultState": "A", "states": [{"name": "A", "clip": "A"}],
        "clips": {"A": {"length": 1, "events": [{"t": 0.5, "path": "Missing", "call": "BindingProbe.Ping"}],
                        "curves": [{"path": "", "property": "call", "call": "BindingProbe.Name",
                                    "keys": [{"t": 0, "value": 0}, {"t": 1, "value": 1}]}]}}})");
    // `what` labels a failure, `part` is the JSON of the child's component, and `expected` needs
    // to be only a piece of the logged message.
    struct Case {
        const char* what;
        std::string part;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a click gives a number method nothing",
         R"({"type": "Button", "onClick": [{"target": "@", "call": "BindingProbe.Take"}]})",
         "components[0].onClick[0].target: BindingProbe.Take takes a number and none is given"},
        {"a slider hands its number to a text method",
         R"({"type": "Slider", "onValueChanged": [{"target": "@", "call": "BindingProbe.Name"}]})",
         "BindingProbe.Name takes a string but is given a number"},
        {"arguments for a method that takes none",
         R"({"type": "Button", "onClick": [{"target": "@", "call": "BindingProbe.Ping", "args": [2]}]})",
         "BindingProbe.Ping takes no argument, got 2"},
        {"an argument of the wrong kind",
         R"({"type": "Button", "onClick": [{"target": "@", "call": "BindingProbe.Name", "args": [true]}]})",
         "BindingProbe.Name takes a string, got true"},
        {"a target without the method's component",
         R"({"type": "Button", "onClick": [{"target": "@Part", "call": "BindingProbe.Ping"}]})",
         "BindingProbe.Ping: /Case/Part has no BindingProbe"},
        {"an input event on an object without the handler's component",
         R"({"type": "PlayerInput", "actions": "Input/Probe",
             "events": [{"action": "Jump", "target": "@", "call": "PlayerMovement.ReadJump"}]})",
         "events[0].target: PlayerMovement.ReadJump: /Case has no PlayerMovement"},
        {"an input event naming an action the asset lacks",
         R"({"type": "PlayerInput", "actions": "Input/Probe",
             "events": [{"action": "Jumpp", "target": "@", "call": "BindingProbe.Ping"}]})",
         "events[0]: no action \"Jumpp\" in Resources/Input/Probe.json"},
        {"clip events and call curves that cannot run",
         R"({"type": "Animator", "controller": "Animations/Probe"})",
         "Animations/Probe.json clip A: BindingProbe.Name: /Case/Part has no BindingProbe; "
         "Animations/Probe.json clip A: BindingProbe.Ping: no object \"Missing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reads the assets afresh, so each reports its own load errors.
        Services services(assets.path());
        // The services are declared before the world that uses them, so they are destroyed after
        // it.
        World world(services);
        const PrefabHandle prefab = Prefab::Parse(CaseTemplate(c.part), "Resources/Prefabs/Case");
        ASSERT_NE(prefab, nullptr);
        // Taken after parsing, so that only errors logged while the template is built are counted.
        const std::size_t mark = Log::Lines().size();
        // A wrong binding is reported but does not stop the build: the object must still come
        // back.
        EXPECT_NE(ObjectLoader::BuildPrefab(*prefab, world), nullptr);
        const std::vector<std::string> errors = ErrorsSince(mark);
        // Must be an ASSERT, since the next checks read errors[0]. It also ends the whole test, so
        // the cases after a failing one do not run.
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        // rfind with position 0 matches only at the start of the string, so this demands that the
        // message open with the file and the place in it. The PlayerInput cases are checked by
        // their expected text alone.
        if (c.part.find("PlayerInput") == std::string::npos) {
            EXPECT_EQ(errors[0].rfind("Resources/Prefabs/Case.json: children[0].components[0]", 0), 0u)
                << errors[0];
        }
    }
}

// A slider hands its value to the calls that take one; a method without a parameter is still
// called, reading what it needs itself (the settings volume handlers).
TEST(Bindings, ASliderCallsMethodsWithAndWithoutAParameter) {
    World world;
    // Ping is bound before Take, and the expected list below relies on the calls being made in
    // that order.
    const PrefabHandle prefab = Prefab::Parse(
        CaseTemplate(R"({"type": "Slider", "onValueChanged": [{"target": "@", "call": "BindingProbe.Ping"},
                                                             {"target": "@", "call": "BindingProbe.Take"}]})"),
        "Resources/Prefabs/Case");
    const std::size_t mark = Log::Lines().size();
    GameObject* root = Instantiate(world, prefab);
    ASSERT_NE(root, nullptr);
    // 0.25 is exact in binary, so the probe's four-character text is exactly "0.25".
    root->FindChild("Part")->GetComponent<Slider>()->SetValue(0.25f);
    EXPECT_EQ(root->GetComponent<BindingProbe>()->heard, (std::vector<std::string>{"Ping", "Take 0.25"}));
    EXPECT_TRUE(ErrorsSince(mark).empty()) << Joined(ErrorsSince(mark));
}
