/*
 * Checks when and in what order a World calls the hooks of its behaviours, from creation through
 * frames, switching on and off, and destruction. Recording behaviours append each hook call to one
 * global list; a test performs a step, takes the list, which empties it, and compares it with the
 * exact sequence expected. Some calls come at once, inside the call that causes them, while others
 * wait for a frame, so whether the list is taken before or after Frame() is part of what is
 * tested. The remaining tests cover lookups, unloading scenes and the tie between a world and its
 * subsystems.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// One list for all recorders, so the order between components shows as well as the order within
// one. Being global, it keeps the OnDestroy entries of components that no longer exist.
std::vector<std::string> g_calls;

// Writes one "Hook id" entry per call, the id telling apart several recorders on one object.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::string id = "R") : id(std::move(id)) {}
    std::string id;
    void Awake() override { g_calls.push_back("Awake " + id); }
    void OnEnable() override { g_calls.push_back("OnEnable " + id); }
    void Start() override { g_calls.push_back("Start " + id); }
    void Update() override { g_calls.push_back("Update " + id); }
    void FixedUpdate() override { g_calls.push_back("FixedUpdate " + id); }
    void LateUpdate() override { g_calls.push_back("LateUpdate " + id); }
    void OnDisable() override { g_calls.push_back("OnDisable " + id); }
    void OnDestroy() override { g_calls.push_back("OnDestroy " + id); }
};

constexpr double FRAME = 1.0 / 60.0;

class Lifecycle : public ::testing::Test {
protected:
    // The list outlives each test, so entries left by an earlier one are dropped here.
    void SetUp() override { g_calls.clear(); }
    // Fixed steps fall on most frames at 1/60 s; only the first test follows them.
    std::vector<std::string> Take(bool withFixed = false) {
        // Moves the entries out and leaves the list empty, so each call returns just what happened
        // since the previous one.
        auto calls = std::exchange(g_calls, {});
        if (!withFixed)
            std::erase_if(calls, [](const std::string& c) { return c.starts_with("FixedUpdate"); });
        return calls;
    }
    World world;
};

using Calls = std::vector<std::string>;

TEST_F(Lifecycle, HookOrderAcrossTheFirstFrames) {
    struct Case {
        const char* what;
        std::function<void(World&)> act;
        Calls expected;
    };
    // Filled in by the first case and used by later ones through their by-reference captures. The
    // cases are steps of one story on one world and cannot be reordered or run alone.
    GameObject* object = nullptr;
    const std::vector<Case> cases = {
        {"instantiate runs Awake then OnEnable per component before returning",
         [&](World& w) {
             object = w.CreateGameObject("Obj");
             object->AddComponent<Recorder>("A");
             object->AddComponent<Recorder>("B");
         },
         {"Awake A", "OnEnable A", "Awake B", "OnEnable B"}},
        {"first frame: Start before Update, no fixed step yet at 1/60 s",
         [](World& w) { w.Frame(FRAME); },
         {"Start A", "Start B", "Update A", "Update B", "LateUpdate A", "LateUpdate B"}},
        {"second frame: one fixed step before Update",
         [](World& w) { w.Frame(FRAME); },
         {"FixedUpdate A", "FixedUpdate B", "Update A", "Update B", "LateUpdate A", "LateUpdate B"}},
        {"disabling a behaviour calls OnDisable at once and stops its updates",
         [&](World& w) {
             object->GetComponent<Recorder>()->SetEnabled(false);
             w.Frame(FRAME);
         },
         {"OnDisable A", "FixedUpdate B", "Update B", "LateUpdate B"}},
        {"destroy runs OnDisable and OnDestroy at the end of the frame",
         [&](World& w) {
             Destroy(object);
             // A marker between the call and the frame: any hook run inside Destroy itself would
             // be listed before it. A was disabled in the previous step, so it gets OnDestroy
             // without a second OnDisable, and B gets no Update in the frame that removes it.
             g_calls.push_back("after Destroy");
             w.Frame(FRAME);
         },
         {"after Destroy", "OnDestroy A", "OnDisable B", "OnDestroy B"}},
        {"nothing is called once destroyed", [](World& w) { w.Frame(FRAME); }, {}},
    };
    for (const auto& c : cases) {
        c.act(world);
        EXPECT_EQ(Take(true), c.expected) << c.what;
    }
}

TEST_F(Lifecycle, InactiveObjectsDeferAwakeUntilActivated) {
    GameObject* parent = world.CreateGameObject("Parent");
    parent->SetActive(false);
    // The child is active itself, but its parent is not, so activeInHierarchy() is false and even
    // Awake is held back.
    GameObject* child = world.CreateGameObject("Child", parent->transform());
    child->AddComponent<Recorder>("C");
    world.Frame(FRAME);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->activeInHierarchy());

    // Awake and OnEnable run inside SetActive, before any frame. Start still waits for the next
    // frame.
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"Awake C", "OnEnable C"}));
    world.Frame(FRAME);
    EXPECT_EQ(Take(), (Calls{"Start C", "Update C", "LateUpdate C"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Calls{"OnDisable C"}));
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"OnEnable C"})) << "Awake and Start run once";
}

// A recorder that, in its Update, switches another behaviour on or off.
class Switcher : public Recorder {
public:
    using Recorder::Recorder;
    Behaviour* other = nullptr;
    bool turnOn = true;
    void Update() override {
        // Records its own Update before switching, so "OnEnable B" appears right after the entry
        // of the switcher that caused it.
        Recorder::Update();
        if (other) other->SetEnabled(turnOn);
        // Cleared so that the switch happens in one Update and not in each later frame.
        other = nullptr;
    }
};

TEST_F(Lifecycle, BehaviourSwitchedOffForFramesComesBackInItsPlace) {
    // A, B and C on one object, B off for a few frames (long enough to leave the update lists),
    // then switched back on from a frame, from an Update before its place and from one after it.
    struct Case {
        const char* what;
        std::function<void(Switcher& a, Recorder& b, Switcher& c)> turnOn;
        Calls firstFrame;  // Update and LateUpdate of the frame B is switched on in
    };
    const Case cases[] = {
        {"between frames",
         [](Switcher&, Recorder& b, Switcher&) { b.SetEnabled(true); },
         {"OnEnable B", "Update A", "Update B", "Update C", "LateUpdate A", "LateUpdate B", "LateUpdate C"}},
        {"by an Update before it: its Update runs this frame",
         [](Switcher& a, Recorder& b, Switcher&) { a.other = &b; },
         {"Update A", "OnEnable B", "Update B", "Update C", "LateUpdate A", "LateUpdate B", "LateUpdate C"}},
        {"by an Update after it: its Update waits a frame, C runs once",
         [](Switcher&, Recorder& b, Switcher& c) { c.other = &b; },
         {"Update A", "Update C", "OnEnable B", "LateUpdate A", "LateUpdate B", "LateUpdate C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so no case inherits the update lists left by the one
        // before.
        World w;
        GameObject* object = w.CreateGameObject("Obj");
        auto* a = object->AddComponent<Switcher>("A");
        auto* b = object->AddComponent<Recorder>("B");
        auto* cc = object->AddComponent<Switcher>("C");
        // This first frame uses up the Start calls, so the lists compared below hold none.
        w.Frame(FRAME);
        b->SetEnabled(false);
        for (int i = 0; i < 3; ++i) w.Frame(FRAME);
        // Throws away the entries of the setup, B's OnDisable included.
        Take();
        // In the last case B's turn in the Update pass has gone by when C enables it, so it gets
        // no Update, but the LateUpdate pass is still to come and includes it.
        c.turnOn(*a, *b, *cc);
        w.Frame(FRAME);
        EXPECT_EQ(Take(), c.firstFrame);
        // One more frame shows that B is back between A and C for good, whichever way it was
        // switched on.
        w.Frame(FRAME);
        EXPECT_EQ(Take(), (Calls{"Update A", "Update B", "Update C", "LateUpdate A", "LateUpdate B",
                                 "LateUpdate C"}));
    }
}

TEST_F(Lifecycle, ComponentMadeDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        bool done = false;
        void Update() override {
            if (done) return;
            // Set before adding, so later frames do not create another recorder. The second
            // expected list would otherwise hold a further Awake and OnEnable.
            done = true;
            gameObject()->AddComponent<Recorder>("New");
        }
    };
    world.CreateGameObject("S")->AddComponent<Spawner>();
    world.Frame(FRAME);
    // The new component gets no LateUpdate in its first frame either, although that pass comes
    // after the Update that made it.
    EXPECT_EQ(Take(), (Calls{"Awake New", "OnEnable New"})) << "no Start inside the creating call";
    world.Frame(FRAME);
    EXPECT_EQ(Take(), (Calls{"Start New", "Update New", "LateUpdate New"}));
}

TEST_F(Lifecycle, DestroyEmptiesRefsAtOnceAndTearsChildrenDownFirst) {
    GameObject* parent = world.CreateGameObject("Parent");
    parent->AddComponent<Recorder>("P");
    GameObject* child = world.CreateGameObject("Child", parent->transform());
    auto* childRecorder = child->AddComponent<Recorder>("C");
    // Unlike the raw pointers, a Ref tests false once its object is destroyed, so it can be asked
    // after Destroy.
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> childRef(childRecorder);
    Take();

    Destroy(parent);
    // Refs and lookups lose the objects straight away, while the hooks wait for the end of the
    // frame below.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children are destroyed with their parent";
    EXPECT_EQ(world.Find("/Parent"), nullptr);
    world.Frame(FRAME);
    // Both objects were destroyed before their first frame, so neither Start nor Update appears:
    // just the teardown, child before parent.
    EXPECT_EQ(Take(), (Calls{"OnDisable C", "OnDestroy C", "OnDisable P", "OnDestroy P"}));
    EXPECT_EQ(world.ActiveScene().rootCount(), 0u);
}

TEST_F(Lifecycle, HookThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    GameObject* o = world.CreateGameObject("Bad");
    o->AddComponent<Thrower>();
    // Added after the throwing component, so its Update comes later in the same pass and would be
    // lost if the exception ended the frame.
    o->AddComponent<Recorder>("After");
    Log::Clear();
    world.Frame(FRAME);
    EXPECT_TRUE(Log::Contains("/Bad threw: boom"));
    EXPECT_EQ(Take(),
              (Calls{"Awake After", "OnEnable After", "Start After", "Update After", "LateUpdate After"}));
}

TEST_F(Lifecycle, FindByTypeTagAndPath) {
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B", a->transform());
    b->tag = "Player";
    b->AddComponent<Recorder>("X");
    // A leading slash gives a full path from a root object; a bare name finds the object at a
    // deeper level too.
    EXPECT_EQ(world.Find("/A/B"), b);
    EXPECT_EQ(world.Find("B"), b);
    EXPECT_EQ(world.FindWithTag("Player"), b);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), b->GetComponent<Recorder>());
    // Searches by tag and by type now pass B over, unless the type search is given true to include
    // inactive objects.
    b->SetActive(false);
    EXPECT_EQ(world.FindWithTag("Player"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_EQ(world.Find("/A/B"), b) << "a path finds inactive objects too";
}

TEST_F(Lifecycle, DontDestroyOnLoadSurvivesUnloadingTheActiveScene) {
    GameObject* keep = world.CreateGameObject("Keep");
    keep->AddComponent<Recorder>("K");
    GameObject* drop = world.CreateGameObject("Drop");
    drop->AddComponent<Recorder>("D");
    DontDestroyOnLoad(keep);
    Take();
    Scene* next = world.CreateScene("Next", "Next", 1);
    // Taken before the switch, because afterwards ActiveScene() returns the new scene and the old
    // one could not be named for unloading.
    Scene& old = world.ActiveScene();
    world.SetActiveScene(*next);
    world.UnloadScene(old);
    world.StartScene(*next);
    // Drop's hooks have run without any frame in between. Keep has no entries at all, so it was
    // carried over without being disabled and enabled again.
    EXPECT_EQ(Take(), (Calls{"OnDisable D", "OnDestroy D"}));
    EXPECT_EQ(world.Find("/Keep"), keep);
}

// A subsystem the world does not own may go first, or outlive it: neither reaches the other after.
TEST(Subsystems, OneThatGoesLeavesItsWorldAndOneLeftBehindForgetsIt) {
    struct Counter : Subsystem {
        int polls = 0;
        void PollEvents() override { ++polls; }
    };
    World world;
    {
        // The inner block ends the subsystem's life while the world lives on. The Frame after it
        // would poll a dead object if the world still held the pointer.
        Counter early;
        world.AddSubsystem(&early);
        world.Frame(FRAME);
        EXPECT_EQ(early.polls, 1);
    }
    world.Frame(FRAME);
    EXPECT_EQ(world.FindSubsystem<Counter>(), nullptr);

    auto late = std::make_unique<Counter>();
    {
        // The opposite order: the world goes first, and the subsystem must drop its link so that
        // its own destructor does not reach back.
        World shortLived;
        shortLived.AddSubsystem(late.get());
    }
    late.reset();  // under the sanitizers: no touch of the world that went
}

}  // namespace
