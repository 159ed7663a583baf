/*
 * Turns small JSON templates and scenes into GameObject trees and checks what comes out: the
 * logged error lines, bound references, overrides, load caches, async completion and pool reuse. A
 * typical path goes from Prefab::Parse or world.resources().Load through Instantiate to FindChild
 * and GetComponent, where the built values are compared. Scenes go through BuildSceneFrom instead,
 * which builds detached roots, hands them to the world and starts them. The tests read their
 * evidence from two shared logs, Log and g_events, so a step that counts entries must start from a
 * known state. The template and data files live under tests/engine/data, and many expected numbers
 * come from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AssetPaths.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/store/ObjectLoader.h"
#include "engine/store/ObjectPool.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "store_probes.h"

using namespace engine;
using namespace store_test;

namespace {

// One entry of RewardConfig::days. It is registered as a record of its own so that the list field
// can be read element by element from JSON.
struct Reward {
    int day = 0;
    int coins = 0;
};
struct RewardConfig {
    // This default doubles as the marker of a failed load: the data asset test expects 50 from bad
    // or missing files and 150 from the good one.
    int freeCoin = 50;
    std::vector<Reward> days;
};

// Holds one field of each asset kind that JSON names by a plain path string, in contrast to object
// references, which are written with a leading "@".
class StoreShop : public Behaviour {
public:
    // The asset is shared and const: a component's pointer equals the one LoadData returns for the
    // same path, so a change through it would reach other holders too.
    std::shared_ptr<const RewardConfig> rewards;
    PrefabHandle coin;
};

}  // namespace

// The registrations stand at global scope, between two blocks of the unnamed namespace. The types
// are still visible here because both blocks belong to the same translation unit.
TRICKSTEP_REGISTER_RECORD(Reward) {
    type.Field("day", &Reward::day).Field("coins", &Reward::coins);
}
TRICKSTEP_REGISTER_RECORD(RewardConfig) {
    type.Field("freeCoin", &RewardConfig::freeCoin).Field("days", &RewardConfig::days);
}
// The strings given to Field are the keys JSON must use. Renaming one breaks the templates that
// write it, and they then get an unknown field error.
TRICKSTEP_REGISTER_COMPONENT(StoreShop) {
    type.Field("rewards", &StoreShop::rewards).Field("coin", &StoreShop::coin);
}

namespace {

constexpr double FRAME = 1.0 / 60;

// Returns copies of the error texts logged since the last Log::Clear, oldest first. A saved result
// therefore stays valid after the log is cleared, while a fresh call sees the new state.
std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    for (const auto& line : Log::Lines()) {
        if (line.level == LogLevel::Error) errors.push_back(line.text);
    }
    return errors;
}

// Measures the distance between the points, so the 1e-4 tolerance covers the three axes together
// rather than each one alone.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < 1e-4f;
}

// GoogleTest makes a new fixture object for each test, so each one starts with its own World and
// its own resource cache. Only the log and g_events carry over between tests.
class LoaderTest : public ::testing::Test {
protected:
    // Runs after services and world are constructed, so anything logged during their construction
    // is dropped as well. Quiet mode does not stop recording: the tests still find their errors in
    // Log::Lines().
    void SetUp() override {
        Log::Clear();
        Log::SetQuiet(true);
        g_events.clear();
    }
    void TearDown() override { Log::SetQuiet(false); }
    // Declared before world because world is built from it. Members are destroyed in reverse
    // order, so the services also outlive the world.
    Services services{TRICKSTEP_SOURCE_DIR "/tests/engine/data"};
    World world{services};
};

// Runs each faulty template through parse and build, then checks three things: exactly one error
// line, its file and JSON path, and that the healthy parts of the tree exist.
TEST_F(LoaderTest, EachLoadErrorGivesOneLineWithFileAndJsonPathAndTheRestIsBuilt) {
    struct Case {
        const char* name;
        const char* json;
        const char* error;
        // Looks at the tree next to the fault. It shows that one bad entry costs only itself, for
        // example that a speed written after an unknown field is still applied.
        std::function<bool(GameObject&)> built;
    };
    // Paths count from zero and follow the nesting: in the deep case the fault sits in the first
    // child of the second child, hence children[1].children[0].components[0].speed. That child has
    // no name and is found as "GameObject". An unknown component type still takes a slot, so two
    // entries give size 2. A bad value leaves the field at 0, even in an override where the
    // template itself has 1.
    const std::vector<Case> cases = {
        {"unknown component type",
         R"({ "components": [{ "type": "NoSuchBehaviour" }, { "type": "StoreTrap", "speed": 2 }] })",
         "Prefabs/Case.json: components[0].type: unknown component type \"NoSuchBehaviour\"",
         [](GameObject& o) { return o.components().size() == 2 && o.GetComponent<StoreTrap>()->speed == 2; }},
        {"unknown field", R"({ "components": [{ "type": "StoreTrap", "sped": 2, "speed": 3 }] })",
         "Prefabs/Case.json: components[0].sped: unknown field of StoreTrap",
         [](GameObject& o) { return o.GetComponent<StoreTrap>()->speed == 3; }},
        {"wrong JSON type", R"({ "components": [{ "type": "StoreTrap", "speed": "fast" }] })",
         "Prefabs/Case.json: components[0].speed: expected a number",
         [](GameObject& o) { return o.GetComponent<StoreTrap>()->speed == 0; }},
        {"unresolved reference", R"({ "components": [{ "type": "StoreTrap", "target": "@Spwan" }],
                                      "children": [{ "name": "Spawn" }] })",
         "Prefabs/Case.json: components[0].target: no object at \"@Spwan\"",
         [](GameObject& o) { return !o.GetComponent<StoreTrap>()->target; }},
        {"reference to a missing component",
         R"({ "name": "Root", "components": [{ "type": "StoreProbe", "marker": "@Spawn" }],
                                                 "children": [{ "name": "Spawn" }] })",
         "Prefabs/Case.json: components[0].marker: no StoreMarker on /Root/Spawn",
         [](GameObject& o) { return !o.GetComponent<StoreProbe>()->marker; }},
        {"not a reference", R"({ "components": [{ "type": "StoreTrap", "target": "Spawn" }] })",
         "Prefabs/Case.json: components[0].target: expected a reference \"@path\"",
         [](GameObject& o) { return !o.GetComponent<StoreTrap>()->target; }},
        {"error deep in the tree",
         R"({ "children": [{ "name": "A" }, { "name": "B", "children": [{ "components": [{ "type": "StoreTrap", "speed": [1] }] }] }] })",
         "Prefabs/Case.json: children[1].children[0].components[0].speed: expected a number",
         [](GameObject& o) { return o.FindChild("B/GameObject")->GetComponent<StoreTrap>() != nullptr; }},
        {"component without a type", R"({ "components": [{ "speed": 1 }] })",
         "Prefabs/Case.json: components[0].type: expected a component type name",
         [](GameObject& o) { return o.components().size() == 1; }},
        {"unknown object key", R"({ "name": "Root", "posiiton": [1, 2] })",
         "Prefabs/Case.json: posiiton: unknown key", [](GameObject& o) { return o.name == "Root"; }},
        {"unknown layer", R"({ "layer": "Lava" })", "Prefabs/Case.json: layer: no layer is named \"Lava\"",
         [](GameObject& o) { return o.layer() == 0; }},
        {"child that is not an object", R"({ "children": [3, { "name": "Kept" }] })",
         "Prefabs/Case.json: children[0]: expected an object",
         [](GameObject& o) { return o.childCount() == 1 && o.child(0)->name == "Kept"; }},
        {"missing template", R"({ "children": [{ "prefab": "Prefabs/Nope", "name": "Stand-in" }] })",
         "Prefabs/Case.json: children[0].prefab: no template Prefabs/Nope (Resources/Prefabs/Nope.json)",
         [](GameObject& o) { return o.FindChild("Stand-in") != nullptr; }},
        {"override of a component the template lacks",
         R"({ "children": [{ "prefab": "Prefabs/Spike", "override": { "StoreProbe": { "id": "x" } } }] })",
         "Prefabs/Case.json: children[0].override.StoreProbe: the template Prefabs/Spike has no StoreProbe",
         [](GameObject& o) { return o.FindChild("Spike")->GetComponent<StoreTrap>()->speed == 1; }},
        {"bad value in an override",
         R"({ "children": [{ "prefab": "Prefabs/Spike", "override": { "StoreTrap": { "speed": true } } }] })",
         "Prefabs/Case.json: children[0].override.StoreTrap.speed: expected a number",
         [](GameObject& o) { return o.FindChild("Spike")->GetComponent<StoreTrap>()->speed == 0; }},
        {"unknown field in a transform override",
         R"({ "children": [{ "prefab": "Prefabs/Spike", "override": { "Blade/Transform": { "positon": [1, 2] } } }] })",
         "Prefabs/Case.json: children[0].override.Blade/Transform.positon: unknown field of Transform",
         [](GameObject& o) { return o.FindChild("Spike/Blade") != nullptr; }},
        {"transform override of a child the template lacks",
         R"({ "children": [{ "prefab": "Prefabs/Spike", "override": { "Edge/Transform": { "position": [1, 2] } } }] })",
         "Prefabs/Case.json: children[0].override.Edge/Transform: the template Prefabs/Spike has no "
         "Transform on Edge",
         [](GameObject& o) { return o.FindChild("Spike") != nullptr; }},
        {"call of an unknown method",
         R"({ "components": [{ "type": "StoreProbe", "onUse": [{ "target": "@", "call": "StoreProbe.Fly" }] }] })",
         "Prefabs/Case.json: components[0].onUse[0].call: no registered method StoreProbe.Fly",
         [](GameObject& o) { return o.GetComponent<StoreProbe>() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, since the count of one below must not include lines from the case
        // before.
        Log::Clear();
        // The second argument is the path that error lines report, with ".json" added. Nothing is
        // read from disk for it, which is why these lines lack the "Resources/" prefix that loaded
        // templates show.
        auto prefab = Prefab::Parse(c.json, "Prefabs/Case");
        ASSERT_NE(prefab, nullptr);
        GameObject* object = Instantiate(world, *prefab);
        ASSERT_NE(object, nullptr);
        const auto errors = Errors();
        // Fatal on purpose: the next check reads errors[0], which must not happen on an empty
        // list. The message prints the first error when the count is wrong.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + " ...");
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // The message may go on after the expected text, for instance with details of the value.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        EXPECT_TRUE(c.built(*object));
        // A template reports its faults once, not for every instance.
        Log::Clear();
        Instantiate(world, *prefab);
        EXPECT_TRUE(Errors().empty());
        world.Destroy(object);
    }
    // The second, silent instance of each case is still in the world here, so one frame is run
    // with these partly faulty objects alive.
    world.Frame(FRAME);
}

TEST_F(LoaderTest, ReferencesBindBeforeAwakeRelativeNestedAndComponentTyped) {
    PrefabHandle level = world.resources().Load("Prefabs/Levels/Level_0");
    ASSERT_NE(level, nullptr);
    GameObject* root = Instantiate(world, level);
    ASSERT_NE(root, nullptr);
    // The streamed message is evaluated only when the check fails, so Errors()[0] is not reached
    // on an empty list. Other checks below rely on the same behaviour.
    EXPECT_TRUE(Errors().empty()) << Errors()[0];

    auto* probe = root->GetComponent<StoreProbe>();
    ASSERT_NE(probe, nullptr);
    // Awake ran once the whole tree was there and bound.
    ASSERT_FALSE(g_events.empty());
    // Being entry 0 also fixes the order: the root's probe wakes before the other probes in the
    // tree write anything.
    EXPECT_EQ(g_events[0], "Awake level target=/Level_0/Spawn children=5");
    EXPECT_EQ(probe->target.Get(), root->FindChild("Spawn"));
    // "Traps/Move 1" is inactive, as checked further down. Both FindChild and the component
    // reference compared below must therefore reach into inactive branches.
    GameObject* piece = root->FindChild("Traps/Move 1/Piece");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(probe->marker.Get(), piece->GetComponent<StoreMarker>());
    // The third entry is an empty reference, and it keeps its slot. Dropping it would shift the
    // indexes of whatever follows in a list.
    ASSERT_EQ(probe->targets.size(), 3u);
    EXPECT_EQ(probe->targets[0].Get(), root);
    EXPECT_EQ(probe->targets[1].Get(), root->FindChild("Spawn"));
    EXPECT_FALSE(probe->targets[2]);

    // Later instances (built quietly) bind to their own objects.
    GameObject* again = Instantiate(world, level);
    auto* second = again->GetComponent<StoreProbe>();
    EXPECT_EQ(second->target.Get(), again->FindChild("Spawn"));
    EXPECT_EQ(second->marker.Get(), again->FindChild("Traps/Move 1/Piece")->GetComponent<StoreMarker>());
    // The reference comes from an override on a nested template, which makes it the easiest one to
    // bind to the wrong copy: it has to find the Spawn of the second level, not the first.
    EXPECT_EQ(again->FindChild("Spike A")->GetComponent<StoreTrap>()->target.Get(),
              again->FindChild("Spawn"));

    // Object keys.
    EXPECT_EQ(root->tag, "Level");
    Transform* spawn = root->FindChild("Spawn")->transform();
    EXPECT_TRUE(Near(spawn->localPosition(), {-10, -6, 0}));
    EXPECT_TRUE(Near(spawn->localEulerAngles(), {0, 0, 90}));
    EXPECT_TRUE(Near(spawn->localScale(), {2, 3, 1}));
    // activeSelf is the object's own flag, while activeInHierarchy also depends on its ancestors.
    // Piece is off here because Move 1 above it is off.
    EXPECT_FALSE(root->FindChild("Traps/Move 1")->activeSelf());
    EXPECT_FALSE(piece->activeInHierarchy());
}

// Level_0 holds the same Spike template in several places, so the differences between the
// instances show which file supplied each value.
TEST_F(LoaderTest, NestedTemplatesTakeOverridesAndTheOutermostFileWins) {
    GameObject* root = Instantiate(world, world.resources().Load("Prefabs/Levels/Level_0"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Errors().empty());

    GameObject* spikeA = root->FindChild("Spike A");
    ASSERT_NE(spikeA, nullptr);
    EXPECT_TRUE(Near(spikeA->transform()->localPosition(), {4, -7, 0}));
    // The index is looked up by name, so the check holds even if the layer table is reordered.
    EXPECT_EQ(spikeA->layer(), world.services().Get<Layers>().NameToLayer("Trap"));
    EXPECT_EQ(spikeA->GetComponent<StoreTrap>()->speed, 2);
    // A reference in an override is relative to the file that writes it.
    EXPECT_EQ(spikeA->GetComponent<StoreTrap>()->target.Get(), root->FindChild("Spawn"));
    EXPECT_EQ(spikeA->FindChild("Blade")->GetComponent<StoreTrap>()->speed, 9);

    // Without overrides: the template's values, its name and position, and its own references.
    GameObject* plain = root->FindChild("Spike");
    ASSERT_NE(plain, nullptr);
    // This is the position stored in the Spike template. The same {0, 1, 0} returns in later tests
    // wherever nothing overrides the placement.
    EXPECT_TRUE(Near(plain->transform()->localPosition(), {0, 1, 0}));
    EXPECT_EQ(plain->GetComponent<StoreTrap>()->speed, 1);
    // Same template and same field as Spike A, but here the template's own reference applies and
    // resolves inside this instance, to its own Blade.
    EXPECT_EQ(plain->GetComponent<StoreTrap>()->target.Get(), plain->FindChild("Blade"));
    EXPECT_EQ(plain->FindChild("Blade")->GetComponent<StoreTrap>()->speed, 5);

    // Two levels deep: the row's own override (3) loses to the level's (7); the row's Blade
    // override (4) stays.
    GameObject* left = root->FindChild("Row/Left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetComponent<StoreTrap>()->speed, 7);
    EXPECT_EQ(left->FindChild("Blade")->GetComponent<StoreTrap>()->speed, 4);
    // Right still has Spike's own speed of 1, so the overrides keyed to Left do not spill over to
    // its sibling.
    EXPECT_EQ(root->FindChild("Row/Right")->GetComponent<StoreTrap>()->speed, 1);
    EXPECT_TRUE(Near(root->FindChild("Row/Right")->transform()->localPosition(), {2, 0, 0}));
}

// "Child/Transform" places a template's child; over a nested instance's root the outermost file
// wins over the keys of the files inside it.
TEST_F(LoaderTest, TransformOverridesPlaceATemplatesChildren) {
    // The keys mix two depths: Right is a direct child of the row, while Left/Blade lies inside a
    // template that the row itself nests.
    auto prefab = Prefab::Parse(R"({ "children": [{ "prefab": "Prefabs/SpikeRow", "name": "Row", "override": {
        "Right/Transform": { "position": [5, 6, 0], "scale": [2, 2] },
        "Left/Blade/Transform": { "rotation": 90 } } }] })",
                                "Prefabs/Case");
    ASSERT_NE(prefab, nullptr);
    GameObject* root = Instantiate(world, *prefab);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Errors().empty());
    Transform* right = root->FindChild("Row/Right")->transform();
    EXPECT_TRUE(Near(right->localPosition(), {5, 6, 0})) << "the row's own [2, 0, 0] loses";
    // The JSON gives two numbers for scale, and z must then be 1. Taking 0 for the absent axis
    // would flatten the object.
    EXPECT_TRUE(Near(right->localScale(), {2, 2, 1}));
    // Only z is compared, with a wider tolerance than Near has, because the angle passes through a
    // rotation and back to degrees.
    EXPECT_NEAR(root->FindChild("Row/Left/Blade")->transform()->localEulerAngles().z, 90, 1e-3f);
    // Turning Blade must leave its parent alone, so Left keeps the position from the Spike
    // template.
    EXPECT_TRUE(Near(root->FindChild("Row/Left")->transform()->localPosition(), {0, 1, 0}));
}

// LoopA nests LoopB, which nests LoopA again. Without a cut at the repeat, the build would recurse
// without end.
TEST_F(LoaderTest, TemplatesThatContainThemselvesAreCutAtTheRepeat) {
    GameObject* root = Instantiate(world, world.resources().Load("Prefabs/LoopA"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0],
              "Resources/Prefabs/LoopB.json: children[0].prefab: the template Prefabs/LoopA contains itself");
    // LoopA > LoopB > (a plain object in place of LoopA, After)
    GameObject* b = root->FindChild("LoopB");
    ASSERT_NE(b, nullptr);
    // The repeated template still yields a plain child, so the count is 2 and not 1. Siblings
    // after it, such as After, are built as usual.
    EXPECT_EQ(b->childCount(), 2u);
    EXPECT_NE(b->FindChild("After"), nullptr);
}

// Builds a scene file's roots into a new scene of the world and starts it.
Scene* BuildSceneFrom(World& world, const char* text) {
    // Owns the roots between build and adoption. If the build fails, the vector destroys whatever
    // was already made.
    std::vector<std::unique_ptr<GameObject>> roots;
    // Building comes before CreateScene, so a failed build leaves no empty scene in the world.
    // Malformed text never gets this far, because nlohmann's parse throws on it by default.
    if (!ObjectLoader::BuildScene(nlohmann::json::parse(text), "Scenes/Case.json", roots, world))
        return nullptr;
    Scene* scene = world.CreateScene("Case", "Scenes/Case", -1);
    // Ownership moves to the world root by root, in file order, with a null parent so that each
    // lands at the top level of the scene. StartScene comes last, when the whole set is in place.
    for (auto& root : roots) world.Adopt(std::move(root), nullptr, scene);
    world.SetActiveScene(*scene);
    world.StartScene(*scene);
    return scene;
}

// Keeps the scene's root order, so callers comparing against a list check the order as well as the
// names.
std::vector<std::string> RootNames(const Scene& scene) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < scene.rootCount(); ++i) names.push_back(scene.root(i)->name);
    return names;
}

// A scene may start from a scene template: its roots, then the scene's own; overrides are keyed
// from the roots, reach into templates inside it, and the outermost file wins.
TEST_F(LoaderTest, SceneTemplatesGiveTheirRootsWithOverrides) {
    Scene* hall = BuildSceneFrom(world, R"({ "name": "Hall", "prefab": "Prefabs/Scenes/Room",
        "override": { "Board/Title/StoreTrap": { "speed": 4 }, "Room Spike/Blade/StoreTrap": { "speed": 8 },
                      "Referee/StoreProbe": { "target": "@Extra" } },
        "children": [{ "name": "Extra" }] })");
    ASSERT_NE(hall, nullptr);
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    EXPECT_EQ(RootNames(*hall), (std::vector<std::string>{"Referee", "Board", "Room Spike", "Extra"}));
    auto* title = world.Find("/Board/Title")->GetComponent<StoreTrap>();
    EXPECT_EQ(title->speed, 4);
    EXPECT_EQ(title->target.Get(), world.Find("/Referee")) << "the template's own reference";
    EXPECT_EQ(world.Find("/Referee")->GetComponent<StoreProbe>()->target.Get(), world.Find("/Extra"))
        << "a reference in the scene's override";
    EXPECT_EQ(world.Find("/Room Spike/Blade")->GetComponent<StoreTrap>()->speed, 8);
    EXPECT_EQ(world.Find("/Room Spike")->GetComponent<StoreTrap>()->speed, 1);
    // The next scene has roots with the same names. Hall has to go first, or
    // world.Find("/Board/Title") could return the object of the old scene.
    world.UnloadScene(*hall);

    Scene* wing = BuildSceneFrom(world, R"({ "name": "East Wing", "prefab": "Prefabs/Scenes/Wing",
        "override": { "Board/Title/StoreTrap": { "speed": 6 } } })");
    ASSERT_NE(wing, nullptr);
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    EXPECT_EQ(RootNames(*wing), (std::vector<std::string>{"Referee", "Board", "Room Spike", "Wing Door"}));
    EXPECT_EQ(world.Find("/Board/Title")->GetComponent<StoreTrap>()->speed, 6);
    // The speed is 3 here but 1 when Room is used directly. The value comes from the Wing
    // template, and the scene's override of Board/Title leaves it standing.
    EXPECT_EQ(world.Find("/Room Spike")->GetComponent<StoreTrap>()->speed, 3);
    world.UnloadScene(*wing);
}

// Same scheme as the template fault test, but for a scene's own prefab and override keys. Here the
// surviving root names show what was still built.
TEST_F(LoaderTest, SceneTemplateFaultsGiveOneLineAndTheRestIsBuilt) {
    struct Case {
        const char* name;
        const char* scene;
        const char* error;
        std::vector<std::string> roots;
    };
    // The file at the start of each line is the one that contains the fault: Scenes/Case.json for
    // the scene's own keys, the template's file for Loop and Flawed. An empty override is accepted
    // beside a prefab, even a missing one, but is an unknown key without it. With a missing
    // template the scene's own children still come through, hence only "Own".
    const std::vector<Case> cases = {
        {"override of an object the template lacks",
         R"({ "prefab": "Prefabs/Scenes/Room", "override": { "Board/Subtitle/StoreTrap": { "speed": 2 } } })",
         "Scenes/Case.json: override.Board/Subtitle/StoreTrap: the template Prefabs/Scenes/Room has no "
         "StoreTrap "
         "on Board/Subtitle",
         {"Referee", "Board", "Room Spike"}},
        {"override without a root path",
         R"({ "prefab": "Prefabs/Scenes/Room", "override": { "StoreTrap": { "speed": 2 } } })",
         "Scenes/Case.json: override.StoreTrap: the template Prefabs/Scenes/Room has no StoreTrap",
         {"Referee", "Board", "Room Spike"}},
        {"bad value in an override",
         R"({ "prefab": "Prefabs/Scenes/Room", "override": { "Board/Title/StoreTrap": { "speed": "fast" } } })",
         "Scenes/Case.json: override.Board/Title/StoreTrap.speed: expected a number",
         {"Referee", "Board", "Room Spike"}},
        {"missing template",
         R"({ "prefab": "Prefabs/Scenes/Nope", "override": {}, "children": [{ "name": "Own" }] })",
         "Scenes/Case.json: prefab: no template Prefabs/Scenes/Nope (Resources/Prefabs/Scenes/Nope.json)",
         {"Own"}},
        {"override without a template",
         R"({ "override": {}, "children": [{ "name": "Own" }] })",
         "Scenes/Case.json: override: unknown key of a scene",
         {"Own"}},
        {"template that names itself",
         R"({ "prefab": "Prefabs/Scenes/Loop" })",
         "Resources/Prefabs/Scenes/Loop.json: prefab: the template Prefabs/Scenes/Loop contains itself",
         {"Looped"}},
        {"fault inside the template",
         R"({ "prefab": "Prefabs/Scenes/Flawed" })",
         "Resources/Prefabs/Scenes/Flawed.json: children[0].components[0].sped: unknown field of StoreTrap",
         {"Odd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        Scene* scene = BuildSceneFrom(world, c.scene);
        ASSERT_NE(scene, nullptr);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + " ...");
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        EXPECT_EQ(RootNames(*scene), c.roots);
        // Removes this case's objects before the next scene brings in roots with the same names.
        world.UnloadScene(*scene);
    }
    // A template reports its own faults on its first build only; the scene's are its own.
    Log::Clear();
    // Depends on the last table case having built Flawed in this same world. Without that case
    // this would be the first build, and its fault would be reported here.
    world.UnloadScene(*BuildSceneFrom(world, R"({ "prefab": "Prefabs/Scenes/Flawed" })"));
    EXPECT_TRUE(Errors().empty());
}

// Covers both ways of placing an instance and the point at which Awake runs when the parent is
// inactive.
TEST_F(LoaderTest, InstantiateAwakensOnlyActiveTreesAndPlacesThem) {
    auto prefab = Prefab::Parse(
        R"({ "name": "Box", "position": [1, 1, 0], "components": [{ "type": "StoreProbe", "id": "box" }] })",
        "Prefabs/Box");
    GameObject* parent = world.CreateGameObject("Parent");
    parent->transform()->SetPosition({10, 0, 0});

    GameObject* local = Instantiate(world, *prefab, parent->transform());
    EXPECT_EQ(local->parent(), parent);
    // Without an explicit position the template's [1, 1, 0] counts as local to the parent, so the
    // parent at x = 10 gives 11 in world space.
    EXPECT_TRUE(Near(local->transform()->position(), {11, 1, 0}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake box target=none children=0", "OnEnable box"}));

    GameObject* placed =
        Instantiate(world, *prefab, parent->transform(), {3, 4, 0}, Transform::EulerToQuat({0, 0, 45}));
    // An explicit position is a world position: neither the parent's 10 nor the template's own [1,
    // 1, 0] is added to it.
    EXPECT_TRUE(Near(placed->transform()->position(), {3, 4, 0}));
    EXPECT_TRUE(Near(placed->transform()->eulerAngles(), {0, 0, 45}));

    g_events.clear();
    parent->SetActive(false);
    // Cleared again because deactivating the parent can make the two active boxes write events of
    // their own. The emptiness check below is about the new instance only.
    g_events.clear();
    Instantiate(world, *prefab, parent->transform());
    EXPECT_TRUE(g_events.empty());
    parent->SetActive(true);
    // Three boxes sit under the parent by now, but two woke earlier and must not wake twice.
    // Counting the Awake text, instead of comparing the whole list, leaves room for the OnEnable
    // entries.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "Awake box target=none children=0"), 1);

    Log::Clear();
    EXPECT_EQ(Instantiate(world, PrefabHandle()), nullptr);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(LoaderTest, ResourcesCacheListAndLoadLater) {
    PrefabHandle first = world.resources().Load("Prefabs/Spike");
    ASSERT_NE(first, nullptr);
    // Handles are compared, not contents, so this shows that the second call returns the cached
    // template.
    EXPECT_EQ(world.resources().Load("Prefabs/Spike"), first);
    EXPECT_EQ(first->name(), "Spike");

    EXPECT_EQ(world.resources().Load("Prefabs/Nothing"), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Resources/Prefabs/Nothing.json"), std::string::npos);

    // Natural order, only templates, only this folder.
    EXPECT_EQ(world.resources().List("Prefabs/Levels"),
              (std::vector<std::string>{"Prefabs/Levels/Level_0", "Prefabs/Levels/Level_1",
                                        "Prefabs/Levels/Level_2", "Prefabs/Levels/Level_10"}));
    // A plain text sort would put Level_10 right after Level_1. In natural order it comes last, at
    // index 3, and LoadAll follows the same order as List.
    const auto all = world.resources().LoadAll("Prefabs/Levels");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3]->name(), "Level_10");
    EXPECT_EQ(world.resources().Load("Prefabs/Levels/Level_1"), all[1]);
    EXPECT_TRUE(world.resources().List("Prefabs/Nowhere").empty());

    SceneManager scenes(world);
    std::vector<std::string> done;
    world.Frame(FRAME);
    world.resources().LoadAsync(world.time(), "Prefabs/SpikeRow",
                                [&](PrefabHandle p) { done.push_back(p ? p->name() : "null"); });
    world.resources().LoadAsync(world.time(), "Prefabs/Nothing",
                                [&](PrefabHandle p) { done.push_back(p ? p->name() : "null"); });
    // The callback is never run from inside LoadAsync, not even for a path that fails, so callers
    // can finish their own setup first.
    EXPECT_TRUE(done.empty());
    world.Frame(FRAME);
    // Completions keep the order of the requests, and a failed load still calls back, with a null
    // handle. A caller waiting for its answer is therefore not left hanging.
    EXPECT_EQ(done, (std::vector<std::string>{"SpikeRow", "null"}));
    EXPECT_EQ(world.resources().pendingAsyncLoads(), 0u);
}

TEST_F(LoaderTest, AsyncLoadsAskedForDuringAFrameCompleteOnTheNext) {
    SceneManager scenes(world);
    // Requests a load from inside Update, which is the case where a completion could slip into the
    // same frame.
    struct Asker : Behaviour {
        std::vector<std::string>* done = nullptr;
        bool asked = false;
        void Update() override {
            // Limits the test to one request. Without the flag each frame would queue another
            // load, and done could grow past the single expected entry.
            if (asked) return;
            asked = true;
            world().resources().LoadAsync(world().time(), "Prefabs/Spike",
                                          [this](PrefabHandle p) { done->push_back(p->name()); });
        }
    };
    std::vector<std::string> done;
    // done is set after AddComponent returns and before the first frame, so Update never sees the
    // null pointer.
    world.CreateGameObject("Asker")->AddComponent<Asker>()->done = &done;
    world.Frame(FRAME);
    EXPECT_TRUE(done.empty());
    world.Frame(FRAME);
    EXPECT_EQ(done, std::vector<std::string>{"Spike"});
}

TEST_F(LoaderTest, DataAssetsAreReadOnceWithADefaultForBadFiles) {
    auto rewards = world.resources().LoadData<RewardConfig>("Data/Rewards");
    ASSERT_NE(rewards, nullptr);
    // Differs from the default of 50, so the number must have come from the file.
    EXPECT_EQ(rewards->freeCoin, 150);
    ASSERT_EQ(rewards->days.size(), 2u);
    EXPECT_EQ(rewards->days[1].coins, 200);
    EXPECT_EQ(world.resources().LoadData<RewardConfig>("Data/Rewards"), rewards);
    EXPECT_TRUE(Errors().empty());

    // One file has a value of the wrong type and the other does not exist. Both must give a usable
    // default object rather than null, so callers need no null check for them.
    const struct {
        const char* path;
        const char* error;
    } bad[] = {{"Data/BadRewards", "Resources/Data/BadRewards.json: freeCoin: expected an integer"},
               {"Data/Missing", "Resources/Data/Missing.json: cannot read the file"}};
    for (const auto& b : bad) {
        Log::Clear();
        auto fallback = world.resources().LoadData<RewardConfig>(b.path);
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->freeCoin, 50);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0].rfind(b.error, 0), 0u) << Errors()[0];
    }
}

TEST_F(LoaderTest, AssetFieldsNameTemplatesAndDataAssetsByPath) {
    auto shop = Prefab::Parse(
        R"({ "components": [{ "type": "StoreShop", "rewards": "Data/Rewards", "coin": "Prefabs/Spike" }] })",
        "Prefabs/Shop");
    auto* fields = Instantiate(world, *shop)->GetComponent<StoreShop>();
    ASSERT_NE(fields->rewards, nullptr);
    // Pointer equality: the field and a direct LoadData call share one cached object.
    EXPECT_EQ(fields->rewards, world.resources().LoadData<RewardConfig>("Data/Rewards"));
    EXPECT_EQ(fields->coin, world.resources().Load("Prefabs/Spike"));
    EXPECT_TRUE(Errors().empty());

    auto broken =
        Prefab::Parse(R"({ "components": [{ "type": "StoreShop", "rewards": 3, "coin": "Prefabs/Nope" }] })",
                      "Prefabs/BrokenShop");
    auto* none = Instantiate(world, *broken)->GetComponent<StoreShop>();
    EXPECT_EQ(none->rewards, nullptr);
    EXPECT_EQ(none->coin, nullptr);
    // The line for coin comes first although the JSON writes rewards first. That matches the
    // alphabetical key order of nlohmann's default object type. The two bad fields are also
    // reported independently, each left null.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Prefabs/BrokenShop.json: components[0].coin: no template Prefabs/Nope "
                            "(Resources/Prefabs/Nope.json)",
                            "Prefabs/BrokenShop.json: components[0].rewards: expected a data asset path"}));
}

// Follows two instances through the pool. InstanceCount covers used and free ones alike, while
// FreeCount covers only those ready for reuse.
TEST_F(LoaderTest, ObjectPoolReusesInactiveInstances) {
    PrefabHandle spike = world.resources().Load("Prefabs/Spike");
    GameObject* holder = world.CreateGameObject("Holder");
    GameObject* a = world.pool().Spawn(spike, holder->transform(), {1, 2, 0});
    GameObject* b = world.pool().Spawn(spike, nullptr, {5, 5, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, a);
    EXPECT_EQ(a->parent(), holder);
    EXPECT_TRUE(Near(a->transform()->position(), {1, 2, 0}));
    EXPECT_EQ(world.pool().InstanceCount(spike), 2u);

    world.pool().Despawn(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(world.pool().FreeCount(spike), 1u);
    GameObject* again = world.pool().Spawn(spike, nullptr, {7, 8, 0});
    // The same object comes back, so whoever kept a pointer from before the Despawn now holds the
    // new user's instance. Parent and position are those of the new call; the old holder is
    // dropped.
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->parent(), nullptr);
    EXPECT_TRUE(Near(again->transform()->position(), {7, 8, 0}));

    // Deactivating itself frees an instance too; the keep-local spawn restores the template pose.
    b->SetActive(false);
    GameObject* local = world.pool().Spawn(spike, holder->transform());
    EXPECT_EQ(local, b);
    // b last stood at {5, 5, 0}. Getting {0, 1, 0} shows that the pose is reset from the template
    // rather than left over from the earlier use.
    EXPECT_TRUE(Near(local->transform()->localPosition(), {0, 1, 0}));
    EXPECT_EQ(world.pool().InstanceCount(spike), 2u);

    // Destroyed instances leave the pool; objects it did not make are destroyed.
    world.Destroy(a);
    world.Frame(FRAME);
    // a was destroyed directly and not handed back, so the pool must forget it. Otherwise a later
    // Spawn could hand out a dead object.
    EXPECT_EQ(world.pool().InstanceCount(spike), 1u);
    GameObject* stranger = world.CreateGameObject("Stranger");
    world.pool().Despawn(stranger);
    // The destroyed mark is set at once, with no frame in between, so it can be read straight
    // after Despawn.
    EXPECT_TRUE(stranger->IsDestroyed());
}

}  // namespace
