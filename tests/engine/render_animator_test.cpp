/*
 * Steps a World at 60 frames a second and checks what an Animator does to a small hero with two
 * children: the state it is in, the probe methods it calls and the values its curves write. The
 * fixture loads sprites, parses one controller against them and then builds the hero, in that
 * order, because parsing looks sprite names up. The RenderAnimatorData tests do without the
 * fixture: they parse faulty controllers and compare the logged lines with the parts that survive.
 * They read the static Log, so they clear it or note its length before parsing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/LogLines.h"

namespace engine {

// Receives the animation events of these tests.
class AnimEventProbe : public Behaviour {
public:
    // Calls pile up in these members in the order they arrive, so a test can check how often, in
    // what order and with which argument a clip called the probe.
    int landed = 0;
    std::vector<int> hits;
    std::vector<float> levels;
    void OnLanded() { ++landed; }
    void SetLevel(float level) { levels.push_back(level); }
    void Hit(int power) { hits.push_back(power); }
};

// Clips name their targets as text, such as "AnimEventProbe.Hit", and the parser looks that text
// up among registered methods. A method renamed here must be renamed in the controllers below too,
// or its events are reported and dropped.
TRICKSTEP_REGISTER_COMPONENT(AnimEventProbe) {
    type.Method("OnLanded", &AnimEventProbe::OnLanded)
        .Method("Hit", &AnimEventProbe::Hit)
        .Method("SetLevel", &AnimEventProbe::SetLevel);
}

namespace {

// Durations turn into frame counts through this step: 0.3 s of clip is 18 frames and 0.5 s is 30.
// Changing it shifts the counts that the tests expect.
constexpr double FRAME = 1.0 / 60;

// The tests count on these lengths: Run is 3 frames at 10 fps, so 0.3 s, and loops; Jump and Fade
// last 0.5 s and Land 0.3 s, without looping. Run and Land are scaled by "speed", whose default of
// 1 keeps those lengths. Still has no clip, so it writes nothing over what an earlier clip left
// behind. Still and Fade have no transition of their own, so only the Any one leads out of them.
const char* CONTROLLER = R"({
  "parameters": [ { "name": "Jump", "type": "trigger" }, { "name": "running", "type": "bool" },
                  { "name": "speed", "type": "float", "default": 1 } ],
  "defaultState": "Idle",
  "states": [ { "name": "Idle", "clip": "Idle" },
              { "name": "Run", "clip": "Run", "speedParameter": "speed" },
              { "name": "Jump", "clip": "Jump" },
              { "name": "Land", "clip": "Land", "speedParameter": "speed" },
              { "name": "Still" }, { "name": "Fade", "clip": "Fade" } ],
  "transitions": [
    { "from": "Any", "to": "Jump", "conditions": [ { "trigger": "Jump" } ] },
    { "from": "Idle", "to": "Run", "conditions": [ { "bool": "running", "value": true } ] },
    { "from": "Run", "to": "Idle", "conditions": [ { "bool": "running", "value": false } ] },
    { "from": "Jump", "to": "Land", "exitTime": 1 },
    { "from": "Land", "to": "Idle", "exitTime": 1 } ],
  "clips": {
    "Idle": { "frames": ["F0"], "fps": 1 },
    "Run": { "frames": ["F0", "F1", "F2"], "fps": 10,
             "events": [ { "t": 0.1, "call": "AnimEventProbe.Hit", "args": [7] } ] },
    "Jump": { "length": 0.5, "loop": false,
              "curves": [
                { "path": "Body", "property": "localPosition",
                  "keys": [ { "t": 0, "value": [0, 0, 0] }, { "t": 0.5, "value": [0, 2, 0] } ] },
                { "path": "Shadow", "property": "active",
                  "keys": [ { "t": 0, "value": false }, { "t": 0.25, "value": true } ] },
                { "property": "alpha", "keys": [ { "t": 0, "value": 0 }, { "t": 0.5, "value": 1 } ] } ] },
    "Fade": { "length": 0.5, "loop": false,
              "curves": [ { "property": "call", "call": "AnimEventProbe.SetLevel",
                            "keys": [ { "t": 0, "value": 0 }, { "t": 0.5, "value": 1 } ] } ] },
    "Land": { "length": 0.3, "loop": false,
              "events": [ { "t": 0.3, "call": "AnimEventProbe.OnLanded" } ] } } })";

// Gives each test a fresh world with a hero already in Idle. The Jump curves find Body and Shadow
// by path among the hero's children, while curves without a path act on the hero itself, which is
// why the renderer and the probe sit there.
class RenderAnimator : public ::testing::Test {
protected:
    void SetUp() override {
        // The atlas has to know F0, F1 and F2 before the controller is parsed, since a frame
        // naming an unknown sprite is reported and left out of its curve.
        world.sprites().LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
            { "name": "F0", "size": [4, 4] }, { "name": "F1", "size": [4, 4] }, { "name": "F2", "size": [4, 4] } ] })")}});
        controller = AnimatorController::Parse(nlohmann::json::parse(CONTROLLER), "Animations/Test.json",
                                               &world.services());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // the null animator.
        ASSERT_NE(controller, nullptr);
        hero = world.CreateGameObject("Hero");
        body = world.CreateGameObject("Body", hero->transform());
        shadow = world.CreateGameObject("Shadow", hero->transform());
        sprite = hero->AddComponent<SpriteRenderer>();
        probe = hero->AddComponent<AnimEventProbe>();
        // The animator enters its default state on activation, so the hero is off while the
        // component is added and given its controller, then on again. That is why
        // currentStateName() already answers "Idle" before the first frame.
        hero->SetActive(false);
        animator = hero->AddComponent<Animator>();
        animator->controller = controller;
        hero->SetActive(true);
    }

    // Steps until the animator leaves `state`, returning the frames it took (or -1).
    int FramesUntilLeaving(std::string_view state, int limit = 600) {
        // The count includes the frame on which the state changed, so leaving on the first step
        // gives 1. The state is looked at after stepping, so a caller must already be in `state`;
        // if it is not, the answer is 1 too. The default limit of 600 frames is 10 s.
        for (int i = 1; i <= limit; ++i) {
            world.Frame(FRAME);
            if (!animator->IsInState(state)) return i;
        }
        // No real count is negative, so a state that is never left fails the "above 0" checks as
        // well as the "near 18" ones.
        return -1;
    }

    // Declared first and so destroyed last, after the controller reference. The raw pointers below
    // refer to objects created through this world, and the fixture never deletes them.
    World world;
    AnimatorControllerRef controller;
    GameObject* hero = nullptr;
    GameObject* body = nullptr;
    GameObject* shadow = nullptr;
    SpriteRenderer* sprite = nullptr;
    AnimEventProbe* probe = nullptr;
    Animator* animator = nullptr;
};

TEST_F(RenderAnimator, ATriggerTakesItsTransitionOnce) {
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->SetTrigger("Jump");
    world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    // Jump -> Land -> Idle by exit times; the consumed trigger does not jump again.
    EXPECT_GT(FramesUntilLeaving("Jump"), 0);
    EXPECT_GT(FramesUntilLeaving("Land"), 0);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // A further second in Idle gives a trigger that was still set 60 chances to take the Any
    // transition back to Jump.
    for (int i = 0; i < 60; ++i) world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

// Covers both ends of a trigger's life: cleared before a frame sees it, it leaves Idle alone; set
// while in Still, it is taken on the very next frame.
TEST_F(RenderAnimator, AResetTriggerIsForgottenAndAPendingOneWaitsForItsTransition) {
    animator->SetTrigger("Jump");
    animator->ResetTrigger("Jump");
    world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // "Still" has no way out but the Any transition, which takes the trigger at once.
    animator->Play("Still");
    animator->SetTrigger("Jump");
    world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Jump");
}

TEST_F(RenderAnimator, TheClipEndEventCallsTheBoundMethodOnce) {
    animator->Play("Land");
    // Entering the state must not fire an event that lies 0.3 s ahead.
    EXPECT_EQ(probe->landed, 0);
    // Land is 0.3 s; its event sits exactly on the end, then the exit-time transition leaves.
    const int frames = FramesUntilLeaving("Land");
    // 0.3 s at 60 frames a second is 18 frames; the margin of one allows for rounding as the steps
    // add up and for the frame that takes the transition.
    EXPECT_NEAR(frames, 18, 1);
    EXPECT_EQ(probe->landed, 1);
    // Two more seconds, spent in Idle, would show the event coming a second time after its state
    // was left.
    for (int i = 0; i < 120; ++i) world.Frame(FRAME);
    EXPECT_EQ(probe->landed, 1);
}

TEST_F(RenderAnimator, LoopingEventsFireOncePerPassWithTheirArguments) {
    // The first of the 60 frames takes the transition, which leaves 59 in Run, or about 0.983 s.
    // The event falls due at 0.1, 0.4 and 0.7 s; the fourth time, at 1.0 s, is just out of reach,
    // hence three hits.
    animator->SetBool("running", true);
    // Run is 0.3 s long with an event at 0.1; one second is three passes and a bit.
    for (int i = 0; i < 60; ++i) world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_EQ(probe->hits, (std::vector<int>{7, 7, 7}));
}

TEST_F(RenderAnimator, BoolsSwitchStatesBothWays) {
    EXPECT_TRUE(animator->HasParameter("running"));
    animator->SetBool("running", true);
    world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_TRUE(animator->GetBool("running"));
    // Unlike a trigger, a bool keeps its value once a transition has used it. A second frame with
    // it still true must stay in Run, because the way back asks for false.
    world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Run");
    animator->SetBool("running", false);
    world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(RenderAnimator, ExitTimeWaitsForTheClipAndSpeedScalesIt) {
    animator->Play("Land");
    EXPECT_NEAR(FramesUntilLeaving("Land"), 18, 1);
    // Land takes its speed from this parameter: at 2 its 0.3 s pass in 0.15 s, which is 9 frames
    // instead of 18. Play is needed again because the exit-time transition has already gone on to
    // Idle.
    animator->SetFloat("speed", 2);
    EXPECT_EQ(animator->GetFloat("speed"), 2);
    animator->Play("Land");
    EXPECT_NEAR(FramesUntilLeaving("Land"), 9, 1);
}

TEST_F(RenderAnimator, ClipsKeySpritesPositionsAlphaAndActiveFlags) {
    animator->SetBool("running", true);
    world.Frame(FRAME);  // enters Run, showing its first frame
    EXPECT_EQ(sprite->sprite.name(), "F0");
    // At 10 fps F1 is on show from 0.1 to 0.2 s, so 8/60 = 0.133 s falls well inside its span.
    for (int i = 0; i < 8; ++i) world.Frame(FRAME);  // 0.133 s into Run
    EXPECT_EQ(sprite->sprite.name(), "F1");

    animator->Play("Jump");
    // No frame runs between Play and these checks, so Play itself has to write the clip's values
    // at time 0: shadow off, alpha 0.
    EXPECT_FALSE(shadow->activeSelf());
    EXPECT_EQ(sprite->color.a, 0);
    for (int i = 0; i < 15; ++i) world.Frame(FRAME);  // 0.25 s: halfway
    // Halfway through 0.5 s, y is 2 * 0.5 = 1 and alpha 0.5. One frame moves y by about 0.067 and
    // alpha by 0.033, both more than the tolerances, so a clip running one frame early or late
    // would fail.
    EXPECT_NEAR(body->transform()->localPosition().y, 1.0f, 0.05f);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.03f);
    EXPECT_TRUE(shadow->activeSelf());
}

TEST_F(RenderAnimator, SpriteKeysReachTheRendererTheTargetHasNow) {
    animator->SetBool("running", true);
    world.Frame(FRAME);
    EXPECT_EQ(sprite->sprite.name(), "F0");
    // From here on `sprite` must not be used: the renderer it points to goes away during the next
    // frame.
    Destroy(sprite);
    world.Frame(FRAME);  // keys nothing, and the renderer goes at the end of the frame
    auto* replacement = hero->AddComponent<SpriteRenderer>();
    for (int i = 0; i < 8; ++i) world.Frame(FRAME);
    // Run has gone on playing without a renderer: one frame with the old one leaving plus these 8
    // make 9/60 = 0.15 s, inside F1's span of 0.1 to 0.2 s.
    EXPECT_EQ(replacement->sprite.name(), "F1") << "a renderer added later is keyed";
}

TEST_F(RenderAnimator, CallCurvesHandTheirValueToARegisteredMethodWhenItChanges) {
    animator->Play("Fade");
    for (int i = 0; i < 60; ++i) world.Frame(FRAME);
    // Fatal, because front() and back() on an empty vector are undefined. Fade lasts 30 frames and
    // its value changes on each, which with the starting 0 gives about 31 calls; the bounds of 30
    // and 32 leave room for one either way.
    ASSERT_GE(probe->levels.size(), 30u);
    EXPECT_EQ(probe->levels.front(), 0);
    EXPECT_EQ(probe->levels.back(), 1);
    EXPECT_TRUE(std::is_sorted(probe->levels.begin(), probe->levels.end()));
    EXPECT_LE(probe->levels.size(), 32u);  // nothing more once the value holds at the end
}

// What a one-shot clip switches on or moves for a moment must not stay when a transition cuts
// it short; what was still to happen in it does not happen.
TEST_F(RenderAnimator, AOneShotClipCutShortEndsWhereItWouldHaveWithoutItsLaterEvents) {
    animator->Play("Jump");
    for (int i = 0; i < 5; ++i) world.Frame(FRAME);
    // Five frames are 0.083 s, well before the shadow's key at 0.25 s. It is therefore still off
    // here, and finding it on below can only come from the clip being cut short.
    ASSERT_FALSE(shadow->activeSelf());
    animator->Play("Still");
    // Play("Still") writes the end values of Jump at once, with no frame in between: shadow on, y
    // 2, alpha 1. Still has no clip, so nothing covers them up.
    EXPECT_TRUE(shadow->activeSelf());
    EXPECT_EQ(body->transform()->localPosition().y, 2.0f);
    EXPECT_EQ(sprite->color.a, 1.0f);

    animator->Play("Fade");
    world.Frame(FRAME);
    // The same rule when a transition does the cutting instead of Play: Fade is one frame old when
    // the Any transition takes over, and its call curve still has to deliver its last key, 1.
    animator->SetTrigger("Jump");
    world.Frame(FRAME);
    ASSERT_EQ(animator->currentStateName(), "Jump");
    EXPECT_EQ(probe->levels.back(), 1.0f) << "the call curve was handed its end value";

    animator->Play("Land");
    world.Frame(FRAME);
    animator->Play("Still");
    // Half a second is more than the 0.3 s at which OnLanded was due, so an event left pending by
    // the cut Land clip would have shown up by now.
    for (int i = 0; i < 30; ++i) world.Frame(FRAME);
    EXPECT_EQ(probe->landed, 0);
}

TEST_F(RenderAnimator, ACycleOffsetStartsTheDefaultClipPartWayWithoutItsEarlierEvents) {
    // Four frames at 4 fps make a pass of exactly 1 s. F0 appears twice, but F2 just once, at 0.5
    // s, so seeing it first proves that the clip began in the middle.
    const AnimatorControllerRef cycle = AnimatorController::Parse(nlohmann::json::parse(R"({
      "states": [ { "name": "Cycle", "clip": "Cycle" } ],
      "clips": { "Cycle": { "frames": ["F0", "F1", "F2", "F0"], "fps": 4,
                            "events": [ { "t": 0.1, "call": "AnimEventProbe.Hit", "args": [1] },
                                        { "t": 0.9, "call": "AnimEventProbe.Hit", "args": [9] } ] } } })"),
                                                                  "Animations/Cycle.json", &world.services());
    ASSERT_NE(cycle, nullptr);
    struct Case {
        float offset;
        const char* firstFrame;
        std::vector<int> hitsInFirstSecond;
    };
    // From offset 0 the events come at 0.1 and 0.9 s. From 0.5 the one at 0.1 is already behind,
    // so 9 comes after 0.4 s and 1 after 0.6 s, in the next pass. An offset of 1.5 wraps round to
    // the same point as 0.5.
    for (const Case& c : {Case{0, "F0", {1, 9}}, Case{0.5f, "F2", {9, 1}}, Case{1.5f, "F2", {9, 1}}}) {
        SCOPED_TRACE(c.offset);
        GameObject* fire = world.CreateGameObject("Fire");
        auto* fireSprite = fire->AddComponent<SpriteRenderer>();
        auto* fireProbe = fire->AddComponent<AnimEventProbe>();
        // The offset is applied on activation, so the object stays off until both the controller
        // and the offset are set. The first frame is then checked before the world steps at all.
        fire->SetActive(false);
        auto* fireAnimator = fire->AddComponent<Animator>();
        fireAnimator->controller = cycle;
        fireAnimator->cycleOffset = c.offset;
        fire->SetActive(true);
        EXPECT_EQ(fireSprite->sprite.name(), c.firstFrame);
        for (int i = 0; i < 60; ++i) world.Frame(FRAME);
        // The fires of earlier cases stay in the world and keep playing, but each has its own
        // probe, so their hits do not mix.
        EXPECT_EQ(fireProbe->hits, c.hitsInFirstSecond);
    }
}

// Switching the object off and on drops the current state and the parameter values alike:
// "running" is back at its default of false, otherwise the next frame would lead from Idle to Run.
TEST_F(RenderAnimator, ReenablingStartsOverInTheDefaultState) {
    animator->Play("Still");
    animator->SetBool("running", true);
    hero->SetActive(false);
    hero->SetActive(true);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("running"));
}

TEST(RenderAnimatorData, BadControllersReportTheirPathAndKeepTheGoodParts) {
    Services services;
    services.Get<SpriteAtlas>().LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
        { "name": "F0", "size": [4, 4] } ] })")}});
    Log::Clear();
    // A controller without a single state is refused as a whole. The one parsed next has many
    // faults but at least one state, and so still gives a usable result.
    EXPECT_EQ(
        AnimatorController::Parse(nlohmann::json::parse(R"({ "states": [] })"), "Animations/Empty.json"),
        nullptr);
    EXPECT_TRUE(Log::Contains("Animations/Empty.json"));
    auto c = AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": [ { "name": "Go", "type": "trigger" }, { "name": "x", "type": "vector" } ],
        "defaultState": "Nowhere",
        "states": [ { "name": "A", "clip": "A" }, { "name": "B", "clip": "Missing" } ],
        "transitions": [ { "from": "A", "to": "C", "conditions": [ { "trigger": "Go" } ] },
                         { "from": "A", "to": "B", "conditions": [ { "bool": "Go" } ] },
                         { "from": "A", "to": "B", "conditions": [ { "trigger": "Go" } ] } ],
        "clips": { "A": { "frames": ["F0", "Unknown"], "events": [ { "t": 0, "call": "Nobody.Home" } ] } } })"),
                                       "Animations/Bad.json", &services);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parameters.size(), 1u);
    EXPECT_EQ(c->states.size(), 2u);
    // An unknown default falls back to the first state instead of leaving none.
    EXPECT_EQ(c->defaultState, 0);
    // Of the three transitions one leads to a state that does not exist and one asks for the
    // trigger "Go" as a bool; just the last is kept.
    EXPECT_EQ(c->transitions.size(), 1u);
    // The frame list has become a sprite curve with a key for each frame it could find: F0 is
    // there, Unknown is not.
    EXPECT_EQ(c->clips[0].curves[0].keys.size(), 1u);
    EXPECT_TRUE(c->clips[0].events.empty());
    for (const char* expected :
         {"parameters[1].type", "defaultState", "states[1].clip", "transitions[0]",
          "transitions[1].conditions[0].bool", "clips.A.frames[1]", "clips.A.events[0].call"}) {
        // The indices in these paths count entries as the file has them, including those that are
        // dropped, so a reader can find the bad one directly.
        EXPECT_TRUE(Log::Contains(std::string("Animations/Bad.json: ") + expected)) << expected;
    }
}

// A flip-book whose sprites are all unknown (or with no sprites folder at all) leaves no curve to
// play: each unknown sprite is one line naming the clip, and the animator draws nothing from it.
TEST(RenderAnimatorData, AFlipBookOfUnknownSpritesPlaysNothing) {
    World world;
    Log::Clear();
    const auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
        "states": [ { "name": "Run", "clip": "Run" }, { "name": "Idle", "clip": "Idle" } ],
        "transitions": [ { "from": "Run", "to": "Idle", "exitTime": 1 } ],
        "clips": { "Run": { "fps": 10, "frames": ["Gone0", "Gone1"] }, "Idle": { "frames": [] } } })"),
                                                      "Animations/Lost.json", &world.services());
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->clips[0].curves.empty());
    EXPECT_TRUE(controller->clips[1].curves.empty());
    // The search text stops at the bracket, so it matches frames[0] and frames[1]: one line for
    // each missing sprite. Playing the clip later must not be needed to learn of them.
    EXPECT_EQ(Log::Count("Animations/Lost.json: clips.Run.frames["), 2u);

    GameObject* hero = world.CreateGameObject("Hero");
    hero->SetActive(false);
    auto* sprite = hero->AddComponent<SpriteRenderer>();
    hero->AddComponent<Animator>()->controller = controller;
    hero->SetActive(true);
    for (int i = 0; i < 30; ++i) world.Frame(FRAME);
    // The renderer was never given a sprite, so after half a second of playing it is still empty.
    EXPECT_FALSE(sprite->sprite);
}

// Every section of a controller reports its own faults, in file order, each once, with the path
// down to the bad value.
TEST(RenderAnimatorData, EachSectionNamesItsBadValues) {
    Services services;
    services.Get<SpriteAtlas>().LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
        { "name": "F0", "size": [4, 4] } ] })")}});
    // Marks the end of the log instead of clearing it; only the errors after this point are
    // compared.
    const std::size_t mark = Log::Lines().size();
    auto c = AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": [ { "type": "bool" }, { "name": "s", "type": "float" }, { "name": "Go" },
                        { "name": "on", "type": "bool" } ],
        "clips": {
          "A": { "length": 0, "loop": 3, "fps": "fast", "frames": "F0" },
          "B": { "curves": [ { "property": "size", "keys": [ { "t": 0, "value": 1 } ] },
                             { "property": "call", "call": "Nobody.Home", "keys": [ { "t": 0, "value": 1 } ] },
                             { "property": "alpha" },
                             { "property": "alpha", "keys": [ 4, { "t": 0, "value": "x" } ] },
                             { "property": "localScale", "keys": [ { "t": "late", "value": [1, 2, 1] } ] },
                             { "property": "color", "keys": [ { "t": 0, "value": "teal" } ] },
                             { "property": "active", "keys": [ { "t": 0, "value": 1 } ] },
                             { "property": "sprite", "keys": [ { "t": 0, "value": "Nope" } ] } ],
                 "events": [ 5, { "t": 0, "call": 7 } ] },
          "C": 4 },
        "states": [ { "clip": "A" }, { "name": "A", "clip": 3, "speed": "x", "speedParameter": "on" },
                    { "name": "B", "speedParameter": "s" } ],
        "defaultState": 2,
        "transitions": [ 1, { "from": "A", "to": "B" },
                         { "from": "A", "to": "B", "conditions": [ { "float": "s" } ] },
                         { "from": "A", "to": "B", "conditions": [ 3 ] },
                         { "to": "B", "conditions": [ { "colour": "red" } ] },
                         { "to": "B", "conditions": [ { "bool": "s" } ] },
                         { "from": "B", "to": "A", "exitTime": "end" },
                         { "from": "B", "to": "A", "conditions": [ { "float": "s", "less": 0.5 } ] } ] })"),
                                       "Animations/Bad.json", &services);
    ASSERT_NE(c, nullptr);
    // The order matters, as line i is compared with entry i. nlohmann::json sorts object keys, so
    // the order comes from the one in which the parser reads sections and fields, not from the
    // text: the length of clip A, for example, is written first but reported last.
    const std::vector<std::string> expected = {
        "parameters[0]: a parameter needs a \"name\"",
        "clips.A.loop: expected true or false",
        "clips.A.fps: expected a number",
        "clips.A.frames: expected a list of sprite names",
        "clips.A.length: must be above 0; using 1",
        "clips.B.curves[0].property: expected sprite, localPosition, localScale, localEulerAngles, alpha, "
        "color, "
        "active or call",
        "clips.B.curves[1].call: no registered method \"Nobody.Home\"",
        "clips.B.curves[2]: a curve needs \"keys\": [{\"t\", \"value\"}, ...]",
        "clips.B.curves[3].keys[0]: expected {\"t\", \"value\"}",
        "clips.B.curves[3].keys[1].value: expected a number",
        "clips.B.curves[4].keys[0].t: expected a number",
        "clips.B.curves[5].keys[0].value: expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"",
        "clips.B.curves[6].keys[0].value: expected true or false",
        "clips.B.curves[7].keys[0].value: no sprite named \"Nope\"",
        "clips.B.events[0]: an event needs \"call\": \"Type.Method\"",
        "clips.B.events[1]: an event needs \"call\": \"Type.Method\"",
        "clips.C: expected a clip object",
        "states[0]: a state needs a \"name\"",
        "states[1].clip: no clip of that name; the state shows nothing",
        "states[1].speed: expected a number",
        "states[1].speedParameter: expected the name of a float parameter",
        "defaultState: no state of that name; starting in the first state",
        "transitions[0]: expected a transition object",
        "transitions[1]: a transition needs conditions or an exitTime",
        "transitions[2].conditions[0]: a float condition needs \"greater\" or \"less\"",
        "transitions[3].conditions[0]: expected a condition object",
        "transitions[4].conditions[0]: expected {\"trigger\"}, {\"bool\", \"value\"} or {\"float\", "
        "\"greater\"|\"less\"}",
        "transitions[5].conditions[0].bool: no parameter of that name and kind",
        "transitions[6].exitTime: expected a number",
    };
    const std::vector<std::string> errors = testing_support::ErrorsSince(mark);
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(errors.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(errors[i].find("Animations/Bad.json: " + expected[i]), std::string::npos)
            << "line " << i << ": " << errors[i];
    }
    // Only the nameless parameter is dropped. "Go" has no type, yet it is kept and no line
    // complains about it.
    EXPECT_EQ(c->parameters.size(), 3u);
    EXPECT_EQ(c->states.size(), 2u);
    // A clip that is not an object is reported but still counts, so C is the third one here.
    EXPECT_EQ(c->clips.size(), 3u);
    // A bad exitTime costs a line in the log but not the transition that carries it.
    EXPECT_EQ(c->transitions.size(), 2u) << "the exit-time one and the good float one";
    // The scale key survives although its time "late" does not read; a key whose value does not
    // read is dropped, and a curve left without keys goes with it.
    EXPECT_EQ(c->clips[1].curves.size(), 1u) << "only the scale curve has a key that reads";
}

}  // namespace
}  // namespace engine
