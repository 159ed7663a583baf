/*
 * Checks the easing curves by themselves, then drives tweens through world frames of a sixtieth of
 * a second. The manager belongs to a world: it reads a start value through a getter, writes each
 * step through a setter and runs callbacks on the way, while the tests hold light handles that may
 * outlive their tweens. Much of it concerns endings: completing, being killed, losing the target,
 * or a callback that ends its own tween or others in the middle of a frame. The last test destroys
 * a world and builds another in the same memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

TEST(Easing, EveryCurveEndsExactlyAndPassesItsMidpoint) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The in-out curves are sampled at 0.25 because they all pass through 0.5 at the middle, which
    // would not tell them apart. InOutQuad, for example, gives 2 * 0.25 * 0.25 = 0.125. Back and
    // elastic curves leave the range 0 to 1 on purpose.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 0.292893f},
        {Ease::OutSine, 0.5f, 0.707107f},
        {Ease::InOutSine, 0.25f, 0.146447f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.133975f},
        {Ease::OutCirc, 0.5f, 0.866025f},
        {Ease::InOutCirc, 0.25f, 0.066987f},
        {Ease::InBack, 0.5f, -0.087698f},
        {Ease::OutBack, 0.5f, 1.087698f},
        {Ease::InOutBack, 0.25f, -0.099682f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.011969f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.25f, 0.117188f},
    };
    // Holds as long as InOutBounce is the last ease; adding one before it without a case here
    // stops the build.
    static_assert(std::size(cases) == static_cast<std::size_t>(Ease::InOutBounce) + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        // Compared exactly, since a tween has to land on its end value and not just near it. Times
        // outside 0 to 1 are held to the ends.
        EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(c.ease, 1.5f), 1.0f);
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f);
        EXPECT_EQ(EaseFromName(EaseName(c.ease)), c.ease);
    }
    // Upper and lower case do not matter, but the name must be whole: "InQua" finds nothing.
    EXPECT_EQ(EaseFromName("inOutQuad"), Ease::InOutQuad);
    EXPECT_EQ(EaseFromName("OUTBOUNCE"), Ease::OutBounce);
    EXPECT_EQ(EaseFromName("wobble"), std::nullopt);
    EXPECT_EQ(EaseFromName("InQua"), std::nullopt);
}

class Tweening : public ::testing::Test {
protected:
    World world;
    GameObject* object = world.CreateGameObject("Mover");
    Transform* transform = object->transform();
    float value = 0;

    // The manager comes into being when it is first asked for; until then the world has none.
    Tweens& tweens() { return Tweens::Of(world); }
    void Run(double seconds) {
        // Rounded and not cut off, because the division may come out just under a whole number and
        // lose a frame. 0.25 s are 15 frames.
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) world.Frame(FRAME);
    }
    // Linear, so the expected value can be read off the clock: half the duration is half the way.
    // Without a target, a kill by target does not reach the tween.
    Tween TweenValue(float end, float duration, Object* target = nullptr) {
        return tweens()
            .To(
                target, [this] { return value; }, [this](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

TEST_F(Tweening, MovesAlongItsEaseLandsExactlyAndCompletesOnce) {
    int starts = 0, updates = 0, completes = 0;
    glm::vec3 atComplete{};
    Tween move = DOMove(transform, {10, 0, 0}, 1.0f)
                     .SetEase("linear")
                     .OnStart([&] { ++starts; })
                     .OnUpdate([&] { ++updates; })
                     .OnComplete([&] {
                         ++completes;
                         atComplete = transform->position();
                     });
    // 30 frames, hence 30 updates and half the distance.
    Run(0.5);
    EXPECT_NEAR(transform->position().x, 5.0f, 1e-3f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 30);
    EXPECT_TRUE(move.IsActive());
    // Runs half a second past the end, so an overshoot or a second completion would show.
    Run(1.0);
    EXPECT_EQ(transform->position(), glm::vec3(10, 0, 0));
    // The end value is written before OnComplete runs, so the callback sees the object at its
    // goal.
    EXPECT_EQ(atComplete, glm::vec3(10, 0, 0));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(tweens().ActiveCount(), 0);

    // The default ease is OutQuad, and an unknown name keeps it.
    Tween scale = DOScale(transform, 3.0f, 1.0f).SetEase("wobble");
    EXPECT_TRUE(Log::Contains("Unknown ease \"wobble\""));
    Run(0.5);
    // OutQuad has covered 1 - 0.5 * 0.5 = 0.75 of the way at half time, so the scale goes from 1
    // to 2.5.
    EXPECT_NEAR(transform->localScale().x, 1.0f + 2.0f * 0.75f, 1e-2f);
    scale.Kill();
}

TEST_F(Tweening, ADelayedTweenReadsItsStartWhenTheDelayEnds) {
    int starts = 0;
    // The handle is dropped at once; the tween lives on in the manager.
    TweenValue(10, 1.0f).SetDelay(0.5f).OnStart([&] { ++starts; });
    Run(0.25);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(starts, 0);
    value = 6;  // moved by someone else meanwhile
    Run(0.75);  // 0.5 s into the tween
    EXPECT_EQ(starts, 1);
    // Halfway from 6 to 10. Had the start been read when the tween was made, this would be 5.
    EXPECT_NEAR(value, 8.0f, 1e-3f);
}

TEST_F(Tweening, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    float realValue = 0;
    bool gameCall = false, realCall = false;
    TweenValue(1, 1.0f);
    // SetUpdate(true) puts the tween on real time, as the last argument of the second DelayedCall
    // does.
    tweens()
        .To(
            nullptr, [&] { return realValue; }, [&](float v) { realValue = v; }, 1.0f, 1.0f)
        .SetUpdate(true);
    DelayedCall(world, 0.5f, [&] { gameCall = true; });
    DelayedCall(
        world, 0.5f, [&] { realCall = true; }, true);

    Run(0.25);
    world.time().SetTimeScale(0);
    // A quarter of the way, taken after the scale is set to 0; from here the value must not move
    // at all.
    const float frozen = value;
    Run(2.0);
    EXPECT_EQ(value, frozen);
    EXPECT_FALSE(gameCall);
    EXPECT_EQ(realValue, 1.0f);
    EXPECT_TRUE(realCall);

    world.time().SetTimeScale(0.5f);
    Run(1.0);  // 0.5 s of game time: 0.75 s in
    EXPECT_NEAR(value, 0.75f, 1e-3f);
    // Due after 0.5 s of game time, which it reached during the slow frames.
    EXPECT_TRUE(gameCall);
}

TEST_F(Tweening, LoopsRestartPingPongOrRunForever) {
    struct Case {
        const char* what;
        int loops;
        LoopType type;
        double seconds;
        float expected;
        bool completed;
    };
    // Each cycle lasts 1 s. Under Yoyo the odd cycles, counted from 0, run backwards: after 1.25 s
    // a quarter of the way back is done, which leaves 0.75, and 11.25 s falls into cycle 11 with
    // the same result. An even number of yoyo cycles therefore ends where it began. Loops of -1
    // never end, and 0 counts as 1.
    const Case cases[] = {
        {"restart, second cycle", 3, LoopType::Restart, 1.5, 0.5f, false},
        {"restart, all three done", 3, LoopType::Restart, 3.5, 1.0f, true},
        {"yoyo, on the way back", 2, LoopType::Yoyo, 1.25, 0.75f, false},
        {"yoyo, two cycles end at the start", 2, LoopType::Yoyo, 2.5, 0.0f, true},
        {"yoyo, three cycles end at the end", 3, LoopType::Yoyo, 3.5, 1.0f, true},
        {"forever restart", -1, LoopType::Restart, 10.25, 0.25f, false},
        {"forever yoyo", -1, LoopType::Yoyo, 11.25, 0.75f, false},
        {"zero loops plays once", 0, LoopType::Restart, 1.5, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A tween starts from the current value, so what the last case left behind has to go.
        value = 0;
        int completes = 0;
        Tween t = TweenValue(1, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completes; });
        Run(c.seconds);
        EXPECT_NEAR(value, c.expected, 1e-3f);
        EXPECT_EQ(completes, c.completed ? 1 : 0);
        EXPECT_EQ(t.IsActive(), !c.completed);
        // The endless ones would otherwise go on writing the shared value during the next case.
        t.Kill();
    }
}

TEST_F(Tweening, KillTargetEndsOnlyThatTargetsTweensOptionallyCompletingThem) {
    GameObject* other = world.CreateGameObject("Other");
    int completes = 0;
    DOLocalMove(transform, {4, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    DOScale(transform, {2, 2, 2}, 1.0f).OnComplete([&] { ++completes; });
    Tween otherMove = DOLocalMove(other->transform(), {4, 0, 0}, 1.0f);
    Run(0.25);
    const glm::vec3 stopped = transform->localPosition();

    // Returns how many tweens were ended, here the move and the scale. They stop where they are
    // and OnComplete does not run.
    EXPECT_EQ(tweens().Kill(transform), 2);
    EXPECT_FALSE(tweens().IsTweening(transform));
    Run(0.25);
    EXPECT_EQ(transform->localPosition(), stopped);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(otherMove.IsActive());

    DOLocalMove(transform, {-3, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    // With true, the tween first jumps to its end value and runs its OnComplete, all before Kill
    // returns.
    EXPECT_EQ(tweens().Kill(transform, true), 1);
    EXPECT_EQ(transform->localPosition(), glm::vec3(-3, 0, 0));
    EXPECT_EQ(completes, 1);
}

TEST_F(Tweening, ADestroyedTargetEndsItsTweensSilently) {
    int sets = 0, completes = 0;
    tweens()
        .To(
            transform, [] { return 0.0f; }, [&](float) { ++sets; }, 1.0f, 1.0f)
        .OnComplete([&] { ++completes; });
    bool delayed = false;
    // A delayed call moves nothing, but once it has a target it is dropped along with it.
    DelayedCall(world, 0.5f, [&] { delayed = true; }).SetTarget(object);
    // Counts reads of the start value. This tween is still in its delay when the object goes, so a
    // single read would mean that a dead target was touched.
    int gets = 0;
    tweens()
        .To(
            transform, [&] { return static_cast<float>(++gets); }, [&](float) { ++sets; }, 1.0f, 1.0f)
        .SetDelay(10.0f)
        .OnComplete([&] { ++completes; });
    Run(0.25);
    const int setsBefore = sets;
    Destroy(object);
    // The tweens stop counting at once, without waiting for a frame to clear them out.
    EXPECT_EQ(tweens().ActiveCount(), 0);
    // Completing them now, before the next frame sees the target gone, must not touch it either.
    tweens().KillAll(true);
    Run(2.0);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(gets, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(delayed);
}

TEST_F(Tweening, CallbacksMayKillTheirOwnTweenAndOthers) {
    // Its own tween, from OnUpdate.
    int updates = 0, completes = 0;
    // Declared before it is assigned, so that the callback can refer to the handle. It is captured
    // by reference because it is still empty while the lambda is being made.
    Tween self;
    self = TweenValue(1, 1.0f).OnUpdate([&] {
        if (++updates == 3) self.Kill();
    });
    self.OnComplete([&] { ++completes; });
    // A later tween of the same pass, from an OnComplete; then chains a new tween on the target.
    float later = 0;
    Tween victim = tweens().To(
        nullptr, [&] { return later; }, [&](float v) { later = v; }, 1.0f, 1.0f);
    Tween chained;
    DelayedCall(world, 0.1f, [&] {
        victim.Kill();
        tweens().Kill(transform);
        chained = DOLocalMove(transform, {0, 2, 0}, 0.1f).SetEase(Ease::Linear);
    });
    // Completing itself from its own OnUpdate runs OnComplete once.
    int selfCompletes = 0;
    Tween finisher;
    // Due after 1 s, but completed by its first update; the completion that follows from inside
    // the update must not run the callback again.
    finisher = DelayedCall(world, 1.0f, [&] { ++selfCompletes; });
    finisher.OnUpdate([&] { finisher.Complete(); });
    // Killing everything on a target from that target's own OnComplete.
    int targetCompletes = 0;
    DOScale(transform, 2.0f, 0.05f).OnComplete([&] {
        ++targetCompletes;
        // Asks to complete all tweens on the target, among them the one whose OnComplete is
        // running. That one must not complete a second time.
        tweens().Kill(transform, true);
    });

    // Killing itself from OnStart: the value is never set.
    int startSets = 0;
    Tween quitter;
    quitter = tweens()
                  .To(
                      nullptr, [] { return 0.0f; }, [&](float) { ++startSets; }, 1.0f, 1.0f)
                  .OnStart([&] { quitter.Kill(); });

    // A tween made by a callback takes its first step in the next frame.
    while (!chained.IsActive() && world.time().time() < 1.0) world.Frame(FRAME);
    // The loop above ends with the frame whose callback made the new tween, so a position still at
    // zero shows that it has not stepped yet. The time limit ends the loop even if the callback
    // never comes.
    EXPECT_EQ(transform->localPosition(), glm::vec3(0, 0, 0));
    const float laterAtKill = later;
    Run(0.5);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(later, laterAtKill);
    // The new tween lasts 0.1 s, so it is long finished, and the kill just before it was made did
    // not take it along.
    EXPECT_EQ(transform->localPosition(), glm::vec3(0, 2, 0));
    EXPECT_FALSE(chained.IsActive());
    EXPECT_EQ(selfCompletes, 1);
    EXPECT_EQ(targetCompletes, 1);
    EXPECT_EQ(startSets, 0);
    EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(Tweening, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    bool after = false;
    // Both calls fall due in the same frame. The exception must be caught around the single
    // callback, or the second call would be lost with it.
    DelayedCall(world, 0.1f, [] { throw std::runtime_error("boom"); });
    DelayedCall(world, 0.1f, [&] { after = true; });
    Run(0.2);
    EXPECT_TRUE(Log::Contains("boom"));
    EXPECT_TRUE(after);
}

TEST_F(Tweening, HandlesToFinishedTweensAreInertEvenWhenTheirSlotIsReused) {
    bool firstFired = false;
    Tween first = DelayedCall(world, 0.05f, [&] { firstFired = true; });
    Run(0.1);
    ASSERT_TRUE(firstFired);
    bool secondFired = false;
    // May take over the slot that the first call gave back, so a handle has to tell its own tween
    // from a later one in the same place.
    Tween second = DelayedCall(world, 0.05f, [&] { secondFired = true; });
    first.Kill();
    // Setting a callback through a finished handle does nothing; if it reached the second tween,
    // this would fail when that completes.
    first.OnComplete([] { FAIL() << "a stale handle reached a live tween"; });
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    Run(0.1);
    EXPECT_TRUE(secondFired);
}

// Kills its tweens as it goes, the usual clean-up, which also runs while a world is torn down.
struct KillsOnDestroy : Behaviour {
    // In the test below this runs from within the world's destructor, so KillTweens has to cope
    // with a world that is coming apart.
    void OnDestroy() override { KillTweens(world(), transform()); }
};

TEST(TweenWorlds, EachWorldGetsAFreshManagerEvenAtTheSameAddress) {
    // Worlds made one after another often share an address; this forces it.
    alignas(World) static std::byte storage[sizeof(World)];
    bool fired = false;
    // Built in place, without allocating, so both worlds are ended by calling the destructor by
    // hand; delete must not be used on them.
    World* first = new (storage) World;
    Tween kept = DelayedCall(*first, 0.05f, [&] { fired = true; });
    GameObject* mover = first->CreateGameObject("Mover");
    mover->AddComponent<KillsOnDestroy>();
    DOLocalMove(mover->transform(), {1, 0, 0}, 1.0f);
    ASSERT_NE(first->FindSubsystem<Tweens>(), nullptr);
    // No frame has run, so both the delayed call and the move are still pending when the world
    // goes.
    first->~World();
    EXPECT_FALSE(kept.IsActive()) << "a handle outliving its manager is inert";

    World* second = new (storage) World;
    // Same address, but a new world: it must not be taken for the old one and given its manager.
    EXPECT_EQ(second->FindSubsystem<Tweens>(), nullptr);
    bool secondFired = false;
    Tween fresh = DelayedCall(*second, 0.05f, [&] { secondFired = true; });
    // The new call may sit in the same slot at the same address as the old one, so neither is
    // enough to recognise a tween by.
    kept.Kill();
    EXPECT_TRUE(fresh.IsActive()) << "the old handle does not reach the new world's manager";
    // Ten frames are about 0.17 s, well past both delays, so the old call would have fired by now
    // if it had been carried over.
    for (int i = 0; i < 10; ++i) second->Frame(FRAME);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(secondFired);
    EXPECT_EQ(Tweens::Of(*second).ActiveCount(), 0);
    second->~World();
}

}  // namespace
