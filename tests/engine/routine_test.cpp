/*
 * Runs coroutines on a behaviour and steps the world by sixtieths of a second to check when they
 * resume, what stops them and how they wait for each other. StartCoroutine runs a routine up to
 * its first wait; world frames then carry it on from wait to wait. Routines report through a log
 * or counters passed in by reference, which therefore have to outlive them. The count of routines
 * left in the world shows whether finished and stopped ones are let go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

struct Host : Behaviour {};

class Routines : public ::testing::Test {
protected:
    // The order of these members matters: the object is made in the world and the host on the
    // object, each by its initialiser.
    World world;
    GameObject* object = world.CreateGameObject("Host");
    Host* host = object->AddComponent<Host>();
    std::vector<std::string> log;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(FRAME);
    }
};

TEST_F(Routines, RunsToItsFirstWaitAtOnceAndResumesNextFrame) {
    // What the routine needs comes in as parameters, not captures. Parameters are kept in the
    // coroutine's own frame, while captures stay in the lambda object and would dangle if that
    // died before the routine resumed.
    auto routine = [](std::vector<std::string>& out, const Time& time) -> Routine {
        out.push_back("start");
        co_await NextFrame();
        out.push_back("frame " + std::to_string(time.frameCount()));
        co_await NextFrame();
        out.push_back("frame " + std::to_string(time.frameCount()));
    };
    host->StartCoroutine(routine(log, world.time()));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // The routine ends in the second frame; the third shows that nothing more is logged.
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "frame 1", "frame 2"}));
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(Routines, WaitsFollowTheirClocks) {
    struct Case {
        const char* what;
        float timeScale;
        int frames;
        bool gameWaitDone;
        bool realWaitDone;
    };
    // 61 frames are just over 1 s, one more than the bare 60 so that rounding cannot decide the
    // result. At scale 0.5 they make about 0.51 s of game time, and 121 frames about 1.01 s.
    const Case cases[] = {
        {"1 s of frames at scale 1 ends both waits", 1.0f, 61, true, true},
        {"scale 0 freezes the game-time wait only", 0.0f, 61, false, true},
        {"scale 0.5 needs twice the frames", 0.5f, 61, false, true},
        {"scale 0.5 after 2 s of frames", 0.5f, 121, true, true},
    };
    for (const auto& c : cases) {
        bool gameDone = false, realDone = false;
        world.time().SetTimeScale(c.timeScale);
        auto game = [](bool& done) -> Routine {
            co_await WaitForSeconds(1.0f);
            done = true;
        };
        auto real = [](bool& done) -> Routine {
            co_await WaitForSecondsRealtime(1.0f);
            done = true;
        };
        host->StartCoroutine(game(gameDone));
        host->StartCoroutine(real(realDone));
        Frames(c.frames);
        EXPECT_EQ(gameDone, c.gameWaitDone) << c.what;
        EXPECT_EQ(realDone, c.realWaitDone) << c.what;
        // A game-time wait may still be pending here, and its routine holds a reference to a flag
        // that ends with this pass of the loop.
        host->StopAllCoroutines();
    }
    world.time().SetTimeScale(1);
}

TEST_F(Routines, TimeScaleZeroStopsFixedSteps) {
    struct Counter : Behaviour {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto* counter = object->AddComponent<Counter>();
    Frames(60);
    // 60 frames make 1 s, which holds 50 fixed steps of 0.02 s; rounding may shift one step over
    // the edge.
    EXPECT_NEAR(counter->fixed, 50, 1);
    world.time().SetTimeScale(0);
    const int before = counter->fixed;
    Frames(60);
    EXPECT_EQ(counter->fixed, before);
    world.time().SetTimeScale(1);
}

TEST_F(Routines, StopOnDeactivationButNotOnDisabling) {
    int ticks = 0;
    auto ticker = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    };
    // The first tick comes from the start itself, so three frames bring the count to 4.
    host->StartCoroutine(ticker(ticks));
    host->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(ticks, 4) << "disabling the behaviour keeps its routines running";
    object->SetActive(false);
    Frames(3);
    EXPECT_EQ(ticks, 4) << "deactivating the object stops them";
    object->SetActive(true);
    Frames(3);
    EXPECT_EQ(ticks, 4) << "and they do not come back";
    object->SetActive(false);
    // The returned handle tests false when nothing was started.
    EXPECT_FALSE(host->StartCoroutine(ticker(ticks))) << "an inactive object cannot start one";
}

TEST_F(Routines, NestedRoutinesUntilEndOfFrameAndAwaitingAStartedOne) {
    auto inner = [](std::vector<std::string>& out) -> Routine {
        out.push_back("inner start");
        // Takes about six of the ten frames run below, which leaves enough for the end-of-frame
        // wait and the three polls.
        co_await WaitForSeconds(0.1f);
        out.push_back("inner end");
    };
    // This lambda does capture, so it has to outlive its routine; as a local of the test it does.
    auto outer = [inner](std::vector<std::string>& out) -> Routine {
        co_await inner(out);
        out.push_back("after inner");
        co_await WaitForEndOfFrame();
        out.push_back("end of frame");
        bool flag = false;
        int frames = 0;
        // The condition is asked again until it holds, here at the third call. It may refer to the
        // routine's locals because they live on in the coroutine's frame while it is suspended.
        co_await WaitUntil([&] { return ++frames == 3 || flag; });
        out.push_back("until");
    };
    host->StartCoroutine(outer(log));
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "after inner", "end of frame", "until"}));

    log.clear();
    Coroutine first = host->StartCoroutine(inner(log));
    auto waiter = [](Coroutine c, std::vector<std::string>& out) -> Routine {
        // Awaiting a handle joins the routine that is already running and does not start it again:
        // "inner start" is logged once.
        co_await c;
        out.push_back("waited");
    };
    host->StartCoroutine(waiter(first, log));
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "waited"}));
}

TEST_F(Routines, StoppingAWaitingNestedRoutineFreesItAndARoutineMayStopItself) {
    auto inner = []() -> Routine { co_await WaitForSeconds(100); };
    auto outer = [inner]() -> Routine { co_await inner(); };
    Coroutine c = host->StartCoroutine(outer());
    EXPECT_TRUE(world.routines().IsRunning(c));
    // The outer routine is suspended inside the inner one here, so stopping it has to end both.
    host->StopCoroutine(c);
    EXPECT_FALSE(world.routines().IsRunning(c));

    auto suicide = [](GameObject* o, int& after) -> Routine {
        co_await NextFrame();
        // Stops the very routine that is running. It still goes on to its next wait, so its frame
        // must not be destroyed under it: the first count happens, the second does not.
        o->SetActive(false);
        ++after;
        co_await NextFrame();
        ++after;
    };
    int after = 0;
    host->StartCoroutine(suicide(object, after));
    Frames(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(world.routines().Count(), 0u);
}

}  // namespace
