/*
 * Checks that registered C++ types can be filled from JSON and called by name, with exact error
 * paths for bad input. A small enum, a record and two components are registered at namespace
 * scope, and the tests then reach them through the shared ComponentRegistry. Reading goes through
 * the fixture's Read, which returns the errors logged, while calls go through Invoke or a CallList
 * and leave a trace in the component. The log is global to all of this, so it is cleared before
 * each check that counts its lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"

using namespace engine;
using nlohmann::json;

namespace {

// The gap between 0 and 5 means that reading the number 5 as Angry proves the enum's value is
// used, not its position in the list.
enum class Mood { Calm = 0, Angry = 5 };

// The default count of 1 differs from int's zero, so a test can tell a field left out of the JSON
// from one that was overwritten.
struct Loot {
    std::string item;
    int count = 1;
    std::vector<float> weights;
};

class Gadget : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    glm::vec4 rect{0};
    Color tint;
    Mood mood = Mood::Calm;
    LayerMask mask;
    Loot loot;
    // Starts non-empty so that the tests can tell replacing from appending, and can see that a
    // rejected value leaves the list untouched.
    std::vector<int> ids{7, 7};
    std::vector<Loot> drops;
    std::vector<bool> switches;

    // Not registered, so JSON cannot set it. Each method below appends its name and argument,
    // which lets a test check order, count and converted value together.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    // std::to_string prints a float with six decimals, so 2 is recorded as "Scale 2.000000".
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Toggle(bool b) { calls.push_back(b ? "Toggle on" : "Toggle off"); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
};

// A derived type inherits the fields and methods of its registered base.
class FancyGadget : public Gadget {
public:
    int extra = 0;
};

}  // namespace

// The order here shows in the error for an unknown name, which lists "Calm, Angry".
TRICKSTEP_REGISTER_ENUM(Mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});

// The strings are the JSON keys, and the record's own name appears in messages such as "unknown
// field of Loot".
TRICKSTEP_REGISTER_RECORD(Loot) {
    type.Field("item", &Loot::item).Field("count", &Loot::count).Field("weights", &Loot::weights);
}

// Field strings are JSON keys and method strings form the second half of a call name such as
// "Gadget.Add". Renaming one breaks the cases below, which spell them out.
TRICKSTEP_REGISTER_COMPONENT(Gadget) {
    type.Field("flag", &Gadget::flag)
        .Field("count", &Gadget::count)
        .Field("speed", &Gadget::speed)
        .Field("precise", &Gadget::precise)
        .Field("label", &Gadget::label)
        .Field("size", &Gadget::size)
        .Field("offset", &Gadget::offset)
        .Field("rect", &Gadget::rect)
        .Field("tint", &Gadget::tint)
        .Field("mood", &Gadget::mood)
        .Field("mask", &Gadget::mask)
        .Field("loot", &Gadget::loot)
        .Field("ids", &Gadget::ids)
        .Field("drops", &Gadget::drops)
        .Field("switches", &Gadget::switches)
        .Method("Ping", &Gadget::Ping)
        .Method("Add", &Gadget::Add)
        .Method("Scale", &Gadget::Scale)
        .Method("Toggle", &Gadget::Toggle)
        .Method("Say", &Gadget::Say);
}

// Base<Gadget> ties this entry to Gadget's, so "speed" and "Ping" are found under FancyGadget
// without being listed again.
TRICKSTEP_REGISTER_COMPONENT(FancyGadget) {
    type.Base<Gadget>().Field("extra", &FancyGadget::extra);
}

namespace {

struct FieldCase {
    const char* name;
    json fields;
    // Checked for rejected values too, where it usually states that the field kept its default.
    std::function<bool(const Gadget&)> holds;
    const char* error;  // the message expected, or nullptr when the value is valid
};

class RegistryTest : public ::testing::Test {
protected:
    // Quiet mode still records lines, which the tests read back through Log::Lines. TearDown
    // switches it off again because the setting outlives the fixture.
    void SetUp() override {
        Log::Clear();
        Log::SetQuiet(true);
    }
    void TearDown() override { Log::SetQuiet(false); }

    // Reads `fields` into a new Gadget; returns the error lines logged.
    std::vector<std::string> Read(const json& fields, Gadget& out, const char* typeName = "Gadget") {
        // typeName must be registered, since the result is dereferenced at once, and it must match
        // the real type of `out`.
        const TypeInfo* type = ComponentRegistry::Get().FindComponent(typeName);
        LoadContext ctx("gadget.json", &services);
        // Held in a variable so that the path segment lasts through ReadFields; errors then start
        // with "gadget.json: components[0].".
        auto scope = ctx.Key("components[0]");
        ComponentRegistry::Get().ReadFields(*type, type->self(out), fields, ctx);
        std::vector<std::string> errors;
        for (const auto& line : Log::Lines()) {
            // Only errors are collected, so a warning would not fail a case that expects none.
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        }
        return errors;
    }

    Services services;
};

TEST_F(RegistryTest, ReadsEveryFieldKindAndRejectsWrongJsonTypes) {
    // Each row sets one field. For example, 5000000000 is above the 32-bit int maximum of
    // 2147483647, so count stays 0 and an error is expected, while 3.0 is accepted because it has
    // no fraction. In "#FF000080" the last pair is alpha, 0x80 = 128, hence 128 / 255.
    const std::vector<FieldCase> cases = {
        {"bool", {{"flag", true}}, [](const Gadget& g) { return g.flag; }, nullptr},
        {"bool from number",
         {{"flag", 1}},
         [](const Gadget& g) { return !g.flag; },
         "flag: expected true or false"},
        {"int", {{"count", -12}}, [](const Gadget& g) { return g.count == -12; }, nullptr},
        {"int written as 3.0", {{"count", 3.0}}, [](const Gadget& g) { return g.count == 3; }, nullptr},
        {"int from fraction",
         {{"count", 2.5}},
         [](const Gadget& g) { return g.count == 0; },
         "count: expected an integer"},
        {"int out of range",
         {{"count", 5000000000LL}},
         [](const Gadget& g) { return g.count == 0; },
         "count: expected an integer"},
        {"float", {{"speed", 2.5}}, [](const Gadget& g) { return g.speed == 2.5f; }, nullptr},
        {"float from int", {{"speed", 4}}, [](const Gadget& g) { return g.speed == 4.0f; }, nullptr},
        {"float from string",
         {{"speed", "fast"}},
         [](const Gadget& g) { return g.speed == 0; },
         "speed: expected a number"},
        {"double", {{"precise", 0.1}}, [](const Gadget& g) { return g.precise == 0.1; }, nullptr},
        {"string", {{"label", "hi"}}, [](const Gadget& g) { return g.label == "hi"; }, nullptr},
        {"string from number",
         {{"label", 3}},
         [](const Gadget& g) { return g.label.empty(); },
         "label: expected a string"},
        {"vec2", {{"size", {1, 2}}}, [](const Gadget& g) { return g.size == glm::vec2(1, 2); }, nullptr},
        {"vec2 too long",
         {{"size", {1, 2, 3}}},
         [](const Gadget& g) { return g.size == glm::vec2(0); },
         "size: expected [x, y]"},
        {"vec3",
         {{"offset", {1, 2, 3}}},
         [](const Gadget& g) { return g.offset == glm::vec3(1, 2, 3); },
         nullptr},
        {"vec3 from two",
         {{"offset", {1, 2}}},
         [](const Gadget& g) { return g.offset == glm::vec3(1, 2, 0); },
         nullptr},
        {"vec3 with a string",
         {{"offset", {1, "2", 3}}},
         [](const Gadget& g) { return g.offset == glm::vec3(0); },
         "offset: expected [x, y, z]"},
        {"vec4",
         {{"rect", {1, 2, 3, 4}}},
         [](const Gadget& g) { return g.rect == glm::vec4(1, 2, 3, 4); },
         nullptr},
        {"colour rgb",
         {{"tint", {0.5, 0, 1}}},
         [](const Gadget& g) { return g.tint == Color(0.5f, 0, 1, 1); },
         nullptr},
        {"colour rgba",
         {{"tint", {0, 0, 0, 0.25}}},
         [](const Gadget& g) { return g.tint == Color(0, 0, 0, 0.25f); },
         nullptr},
        {"colour hex",
         {{"tint", "#FF000080"}},
         [](const Gadget& g) { return g.tint == Color(1, 0, 0, 128 / 255.0f); },
         nullptr},
        {"colour bad hex",
         {{"tint", "#GG0000"}},
         [](const Gadget& g) { return g.tint == Color::White(); },
         "tint: expected a colour"},
        {"enum by name", {{"mood", "Angry"}}, [](const Gadget& g) { return g.mood == Mood::Angry; }, nullptr},
        {"enum by number", {{"mood", 5}}, [](const Gadget& g) { return g.mood == Mood::Angry; }, nullptr},
        {"enum unknown name",
         {{"mood", "Sad"}},
         [](const Gadget& g) { return g.mood == Mood::Calm; },
         "mood: expected one of Calm, Angry (Mood) or a number"},
        {"layer mask",
         {{"mask", {"Default", "UI"}}},
         [](const Gadget& g) { return g.mask.bits == (1u | 1u << 5); },
         nullptr},
        {"layer mask number", {{"mask", 6}}, [](const Gadget& g) { return g.mask.bits == 6u; }, nullptr},
        {"layer mask unknown name",
         {{"mask", {"UI", "Lava"}}},
         [](const Gadget& g) { return g.mask.bits == 1u << 5; },
         "mask[1]: no layer is named \"Lava\""},
        {"record",
         {{"loot", {{"item", "gem"}, {"weights", {0.5, 1}}}}},
         [](const Gadget& g) {
             // The JSON leaves out count, so the default 1 must survive a partial record.
             return g.loot.item == "gem" && g.loot.count == 1 &&
                    g.loot.weights == std::vector<float>{0.5f, 1};
         },
         nullptr},
        {"record unknown field",
         {{"loot", {{"itme", "gem"}}}},
         [](const Gadget& g) { return g.loot.item.empty(); },
         "loot.itme: unknown field of Loot"},
        {"record from list",
         {{"loot", {1}}},
         [](const Gadget& g) { return g.loot.item.empty(); },
         "loot: expected an object (Loot)"},
        {"list",
         {{"ids", {1, 2, 3}}},
         [](const Gadget& g) {
             // Three elements, not five: the list read replaces the default {7, 7}.
             return g.ids == std::vector<int>{1, 2, 3};
         },
         nullptr},
        {"list with a bad element keeps the rest",
         {{"ids", {1, "x", 3}}},
         [](const Gadget& g) {
             // The bad element becomes 0 in its own slot instead of being dropped, so later
             // elements keep their index.
             return g.ids == std::vector<int>{1, 0, 3};
         },
         "ids[1]: expected an integer"},
        {"list from object",
         {{"ids", {{"a", 1}}}},
         [](const Gadget& g) {
             // A value of the wrong shape is refused before the list is cleared, so the default
             // remains.
             return g.ids == std::vector<int>{7, 7};
         },
         "ids: expected a list"},
        {"list of records",
         {{"drops", {{{"item", "a"}}, {{"item", "b"}, {"count", 2}}}}},
         [](const Gadget& g) {
             return g.drops.size() == 2 && g.drops[1].item == "b" && g.drops[1].count == 2;
         },
         nullptr},
        {"error path inside a list of records",
         {{"drops", {{{"count", "many"}}}}},
         [](const Gadget&) { return true; },
         "drops[0].count: expected an integer"},
        {"list of bools",
         {{"switches", {true, false, true}}},
         [](const Gadget& g) {
             // std::vector<bool> packs its elements and hands out proxies instead of bool
             // references, so it needs a case apart from the other lists.
             return g.switches == std::vector<bool>{true, false, true};
         },
         nullptr},
        {"unknown field", {{"sped", 1}}, [](const Gadget&) { return true; }, "sped: unknown field of Gadget"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp clears the log once per test, not per row, so without this the errors of earlier
        // rows would be counted again.
        Log::Clear();
        Gadget gadget;
        const auto errors = Read(c.fields, gadget);
        EXPECT_TRUE(c.holds(gadget));
        if (c.error) {
            // Exactly one error per bad value. The fatal check also guards errors[0] below, and it
            // ends the whole test, so later rows do not run after it fails.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(std::string("gadget.json: components[0].") + c.error), std::string::npos)
                << errors[0];
        } else {
            // The streamed errors[0] is evaluated only when the expectation fails, and then the
            // list has at least one element.
            EXPECT_TRUE(errors.empty()) << errors[0];
        }
    }
}

TEST_F(RegistryTest, ComponentsGetTheirRegisteredNameAndInheritFromTheirBase) {
    auto fancy = ComponentRegistry::Get().Create("FancyGadget");
    ASSERT_NE(fancy, nullptr);
    EXPECT_EQ(fancy->typeName(), "FancyGadget");
    // An unknown name gives a null pointer, so callers must check the result of Create.
    EXPECT_EQ(ComponentRegistry::Get().Create("NoSuchThing"), nullptr);

    // The cast is unchecked; it relies on Create having built the type that the name check above
    // confirmed.
    auto& gadget = static_cast<FancyGadget&>(*fancy);
    // The gadget is passed as its base class, so the type name is what makes "extra" readable;
    // "speed" comes from the base entry.
    const auto errors = Read({{"extra", 3}, {"speed", 1.5}}, gadget, "FancyGadget");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(gadget.extra, 3);
    EXPECT_EQ(gadget.speed, 1.5f);
    EXPECT_TRUE(ComponentRegistry::Get().HasMethod("FancyGadget.Ping"));
    EXPECT_FALSE(ComponentRegistry::Get().HasMethod("FancyGadget.Pong"));
}

TEST_F(RegistryTest, InvokeCallsMethodsAndReportsBadCalls) {
    World world;
    GameObject* object = world.CreateGameObject("Box");
    auto* gadget = object->AddComponent<Gadget>();
    auto& registry = ComponentRegistry::Get();

    EXPECT_TRUE(registry.Invoke(*object, "Gadget.Ping"));
    // An array of one element is unwrapped and passed as the argument, so [4] calls Add(4).
    EXPECT_TRUE(registry.Invoke(*object, "Gadget.Add", json::array({4})));
    // A whole number written as a double converts to int, which gives "Add 2"; the next call
    // converts the other way, from int to float.
    EXPECT_TRUE(registry.Invoke(*object, "Gadget.Add", 2.0));
    EXPECT_TRUE(registry.Invoke(*object, "Gadget.Scale", 2));
    EXPECT_TRUE(registry.Invoke(*object, "Gadget.Toggle", true));
    EXPECT_TRUE(registry.Invoke(*object, "Gadget.Say", "hi"));
    EXPECT_EQ(gadget->calls,
              (std::vector<std::string>{"Ping", "Add 4", "Add 2", "Scale 2.000000", "Toggle on", "Say hi"}));
    // Successful calls must log nothing, since the checks below count lines.
    EXPECT_TRUE(Log::Lines().empty());

    struct BadCall {
        const char* call;
        json args;
        const char* error;
    };
    // A null args value means that no argument was given. Each error is matched as a substring, so
    // the shorter ones leave out the "Cannot call ..." prefix.
    const std::vector<BadCall> bad = {
        {"Gadget.Pong", nullptr, "Cannot call Gadget.Pong on /Box: no such registered method"},
        {"FancyGadget.Ping", nullptr, "Cannot call FancyGadget.Ping on /Box: it has no FancyGadget"},
        {"Gadget.Add", "four", "Cannot call Gadget.Add on /Box: expected an integer argument, got \"four\""},
        {"Gadget.Add", nullptr, "expected an integer argument, got none"},
        {"Gadget.Ping", 1, "it takes no argument, got 1"},
        {"Gadget.Add", json::array({1, 2}), "it takes at most one argument"},
    };
    for (const BadCall& b : bad) {
        SCOPED_TRACE(b.call);
        Log::Clear();
        EXPECT_FALSE(registry.Invoke(*object, b.call, b.args));
        // One line per refused call, checked fatally because the next line indexes it.
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_NE(Log::Lines()[0].text.find(b.error), std::string::npos) << Log::Lines()[0].text;
    }
    // Still the six calls from the first half: a refused call must not reach the method.
    EXPECT_EQ(gadget->calls.size(), 6u);
}

TEST_F(RegistryTest, CallListPassesFixedOrDynamicArgumentsAndSkipsDeadTargets) {
    World world;
    GameObject* object = world.CreateGameObject("Box");
    auto* gadget = object->AddComponent<Gadget>();
    GameObject* doomed = world.CreateGameObject("Doomed");
    doomed->AddComponent<Gadget>();

    CallList list;
    // The stored argument wins over the one given to Invoke, so this records "Add 9" and not 0.5.
    list.Add(object, "Gadget.Add", json::array({9}));
    // No stored argument, so this entry receives the 0.5 passed to Invoke.
    list.Add(object, "Gadget.Scale");
    list.Add(doomed, "Gadget.Ping");
    // Destroyed after being added but before Invoke, so the list holds an entry whose target is
    // gone. It must skip that entry and still run the others.
    world.Destroy(doomed);

    list.Invoke(0.5f);
    EXPECT_EQ(gadget->calls, (std::vector<std::string>{"Add 9", "Scale 0.500000"}));
    ASSERT_EQ(Log::Lines().size(), 1u);
    // A dead target is logged as a warning, unlike the errors expected for bad field values.
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(Log::Lines()[0].text.find("Gadget.Ping skipped"), std::string::npos);
}

TEST_F(RegistryTest, LayersComeFromTheSettingsFile) {
    const Layers& layers = services.Get<Layers>();
    EXPECT_EQ(layers.NameToLayer("Default"), 0);
    // The layer mask cases above expect bit 5 for "UI", so they depend on this index.
    EXPECT_EQ(layers.NameToLayer("UI"), 5);
    EXPECT_EQ(layers.NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(layers.NameToLayer(""), -1);
    EXPECT_EQ(layers.LayerToName(5), "UI");
    EXPECT_EQ(layers.LayerToName(40), "");
    // The indices are left open; each name only has to exist and map back to itself.
    for (const char* name : {"Player", "Ground", "SlipperyGround", "Enemy", "Trap", "Trigger", "Projectile",
                             "IgnoreRaycast", "Water", "TransparentFX"}) {
        const int layer = layers.NameToLayer(name);
        EXPECT_GE(layer, 0) << name;
        EXPECT_EQ(layers.LayerToName(layer), name);
    }
    // "Nothing" is not a layer and must add no bit. The check on layer 0 shows that it does not
    // fall back to "Default".
    const LayerMask mask = layers.Mask({"Ground", "SlipperyGround", "Nothing"});
    EXPECT_TRUE(mask.Contains(layers.NameToLayer("Ground")));
    EXPECT_TRUE(mask.Contains(layers.NameToLayer("SlipperyGround")));
    EXPECT_FALSE(mask.Contains(0));
    // Shifting a 32-bit value by 32 or by a negative amount is undefined in C++, so such indices
    // must answer false. -1 is also what NameToLayer returns for an unknown name, so its result
    // can be passed straight to Contains.
    EXPECT_FALSE(mask.Contains(32));
    EXPECT_FALSE(mask.Contains(-1));
}

}  // namespace
