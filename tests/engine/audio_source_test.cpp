/*
 * Checks that a source's clock, not a sound device, decides when a sound ends. Sources advance
 * with the world's frames at their pitch, so the tests count frames until they stop. Most of this
 * runs on a silent system, then the same timing is checked through SDL_mixer on its dummy driver.
 * The last tests use a tune whose samples are made on a worker thread, and a recording backend
 * that notes where playback really began.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/RunGame.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Half the sample rate in samples lasts half a second, which is 30 frames at pitch 1. The clip
// belongs to the world's AudioClips service, so the returned pointer must not outlive the world.
const AudioClip* HalfSecondClip(World& world) {
    AudioClip clip;
    clip.name = "test_half_second";
    clip.samples.assign(AudioClip::SAMPLE_RATE / 2, 1000);
    return world.services().Get<AudioClips>().Add(std::move(clip));
}

class Audio : public ::testing::Test {
protected:
    // Passes a plain pointer: the system remains a member of the fixture and is not handed over to
    // the world.
    Audio() { world.AddSubsystem(&audio); }
    AudioSource* MakeSource(float pitch = 1, bool loop = false) {
        GameObject* object = world.CreateGameObject("Source");
        auto* source = object->AddComponent<AudioSource>();
        source->clip = HalfSecondClip(world);
        source->pitch = pitch;
        source->loop = loop;
        return source;
    }
    // Frames stepped after Play until the source stops; -1 if it never does within `limit`.
    int FramesUntilSilent(AudioSource& source, int limit = 600) {
        // Counting starts at 1, so the result is the number of the frame in which the source
        // stopped: a half-second clip at pitch 1 gives 30, not 29.
        for (int frame = 1; frame <= limit; ++frame) {
            world.Frame(FRAME);
            if (!source.isPlaying()) return frame;
        }
        return -1;
    }

    AudioSystem audio{true};  // outlives the world, as the app's systems do
    World world;
};

TEST_F(Audio, PlayingEndsWhenTheClipWouldAtItsPitch) {
    EXPECT_FALSE(audio.audible());
    struct Case {
        float pitch;
        int frames;  // a half-second clip at 60 frames a second
    };
    // The frames are 30 divided by the pitch, so pitch 1.5 gives 20. When a source ends, its time
    // goes back to 0.
    for (const Case& c : {Case{1, 30}, Case{2, 15}, Case{0.5f, 60}, Case{1.5f, 20}}) {
        AudioSource* source = MakeSource(c.pitch);
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(FramesUntilSilent(*source), c.frames) << "pitch " << c.pitch;
        EXPECT_EQ(source->time(), 0);
    }
}

TEST_F(Audio, TimeScaleDoesNotSlowSound) {
    // With game time stopped the source must still end after 30 frames, so it runs on real time.
    world.time().SetTimeScale(0);
    AudioSource* source = MakeSource();
    source->Play();
    EXPECT_EQ(FramesUntilSilent(*source), 30);
    world.time().SetTimeScale(1);
}

TEST_F(Audio, LoopKeepsPlayingAndWraps) {
    AudioSource* source = MakeSource(1, true);
    source->Play();
    EXPECT_EQ(FramesUntilSilent(*source, 100), -1);
    // 100 frames are about 1.667 s. Three full passes take 1.5 s of that, which leaves the fourth
    // pass at about 0.167 s.
    EXPECT_NEAR(source->time(), 100.0 / 60 - 3 * 0.5, 1e-4);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(Audio, RepeatPlaysTheClipBackToBackThenEnds) {
    struct Case {
        int repeat;
        float pitch;
        int frames;
    };
    // The frames are the passes times 30 divided by the pitch: 3 passes at pitch 1 give 90, 2 at
    // pitch 2 give 30. A repeat of 0 plays the clip once.
    for (const Case& c : {Case{3, 1, 90}, Case{2, 2, 30}, Case{0, 1, 30}}) {
        AudioSource* source = MakeSource(c.pitch);
        source->repeat = c.repeat;
        source->Play();
        EXPECT_EQ(FramesUntilSilent(*source), c.frames) << "repeat " << c.repeat << " pitch " << c.pitch;
        // Would end early if the count left over from the first Play were carried on.
        source->Play();
        EXPECT_EQ(FramesUntilSilent(*source), c.frames) << "a second Play counts the repeats again";
    }
}

// Unlike a source's own Pause, the listener's pause leaves isPlaying true and only stops the
// clocks. It also holds a source that is started while it lasts.
TEST_F(Audio, ListenerPauseHoldsEverySourceWhereItIs) {
    AudioSource* first = MakeSource(1);
    AudioSource* second = MakeSource(2, true);
    first->Play();
    second->Play();
    for (int i = 0; i < 10; ++i) world.Frame(FRAME);
    const double firstAt = first->time();
    const double secondAt = second->time();
    AudioListener::SetPause(world, true);
    for (int i = 0; i < 50; ++i) world.Frame(FRAME);
    EXPECT_EQ(first->time(), firstAt);
    EXPECT_EQ(second->time(), secondAt);
    EXPECT_TRUE(first->isPlaying());
    // A source started during the pause waits at its start.
    AudioSource* late = MakeSource();
    late->Play();
    world.Frame(FRAME);
    EXPECT_EQ(late->time(), 0);
    AudioListener::SetPause(world, false);
    EXPECT_EQ(FramesUntilSilent(*first), 20);  // the 10 frames already played count
    EXPECT_TRUE(second->isPlaying());
    EXPECT_TRUE(late->isPlaying());
}

TEST_F(Audio, SourcePauseStopAndDisable) {
    AudioSource* source = MakeSource();
    source->Play();
    for (int i = 0; i < 10; ++i) world.Frame(FRAME);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Longer than the 20 frames the clip has left, so a pause that failed to hold the position
    // would let it run out here.
    for (int i = 0; i < 30; ++i) world.Frame(FRAME);
    source->UnPause();
    EXPECT_EQ(FramesUntilSilent(*source), 20);

    // Play after the clip has ended starts it anew, so the source is really playing when it is
    // disabled.
    source->Play();
    source->SetEnabled(false);  // a disabled source stops
    EXPECT_FALSE(source->isPlaying());

    source->SetEnabled(true);  // and plays on enable when it plays on awake
    EXPECT_TRUE(source->isPlaying());

    source->Play();
    world.Frame(FRAME);
    source->Play();  // Play again restarts
    EXPECT_EQ(source->time(), 0);
    EXPECT_EQ(FramesUntilSilent(*source), 30);

    // Play with no clip logs a message and starts nothing.
    source->clip = nullptr;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Log::Contains("Play without a clip"));
}

TEST_F(Audio, SourcesAreReadFromSceneData) {
    const TypeInfo* type = ComponentRegistry::Get().FindComponent("AudioSource");
    ASSERT_NE(type, nullptr);
    GameObject* object = world.CreateGameObject("FromData");
    // Kept inactive until its fields are read. Otherwise the source would wake with the default
    // playOnAwake, which does play, before the data could turn it off.
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSource>();
    LoadContext ctx("Scene.json", &world.services());
    ASSERT_TRUE(ComponentRegistry::Get().ReadFields(
        *type, source,
        nlohmann::json::parse(R"({ "clip": "jump", "pitch": 2, "loop": true, "playOnAwake": false })"), ctx));
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name, "jump");
    EXPECT_TRUE(source->loop);
    object->SetActive(true);
    EXPECT_FALSE(source->isPlaying());

    // The context counts errors across reads, so the bad clip is measured as one more than before.
    const std::size_t errors = ctx.errorCount();
    EXPECT_FALSE(ComponentRegistry::Get().ReadFields(*type, source,
                                                     nlohmann::json::parse(R"({ "clip": "boing" })"), ctx));
    EXPECT_EQ(ctx.errorCount(), errors + 1);
    EXPECT_TRUE(Log::Contains("Scene.json: clip: no audio clip named \"boing\""));
}

TEST_F(Audio, SourcesOutlivingTheSystemFallSilent) {
    // The world's only audio system, so the source plays through it.
    world.RemoveSubsystem(&audio);
    auto system = std::make_unique<AudioSystem>(true);
    world.AddSubsystem(system.get());
    AudioSource* source = MakeSource();
    source->Play();
    // Takes the system away while the source is still playing. From here on the source must report
    // silence, and both Stop and its destruction must work with no system behind it.
    world.RemoveSubsystem(system.get());
    system.reset();
    EXPECT_FALSE(source->isPlaying());
    source->Stop();
    world.Destroy(source->gameObject());
    world.Frame(FRAME);
}

}  // namespace

namespace {

// SDL_mixer on SDL's dummy driver: the real backend with nothing to hear. Positions and ends
// are the same as in the silent backend, and channels grow past the first sixteen.
TEST(MixerBackend, PlaysThroughSdlMixerWithTheSameTiming) {
    // Set only while the system is built, then removed, so that the dummy driver is not forced on
    // tests that run later in the same process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSystem audio(false);
    unsetenv("SDL_AUDIODRIVER");
    if (!audio.audible()) GTEST_SKIP() << "no SDL audio here";
    World world;
    world.AddSubsystem(&audio);
    std::vector<AudioSource*> sources;
    // Twenty sources need more than the first sixteen channels. Odd ones run at pitch 2 and even
    // ones at pitch 1, so channels end at different times.
    for (int i = 0; i < 20; ++i) {
        auto* source = world.CreateGameObject("Source")->AddComponent<AudioSource>();
        source->clip = HalfSecondClip(world);
        source->pitch = i % 2 ? 2.0f : 1.0f;
        source->volume = 0.5f;
        source->Play();
        sources.push_back(source);
    }
    // One frame under the listener's pause must not move the sources, so the count below still
    // starts from the beginning of the clip.
    AudioListener::SetPause(world, true);
    world.Frame(FRAME);
    AudioListener::SetPause(world, false);
    for (int frame = 1; frame <= 30; ++frame) {
        world.Frame(FRAME);
        for (int i = 0; i < 20; ++i) {
            const int ends = i % 2 ? 15 : 30;
            // A source is silent from the very frame in which it ends: at pitch 2 it still plays
            // in frame 14 and no longer in frame 15.
            ASSERT_EQ(sources[i]->isPlaying(), frame < ends) << "source " << i << " frame " << frame;
        }
    }
    sources[0]->loop = true;
    sources[0]->Play();
    // Muting takes away the volume, not the playing state.
    sources[0]->mute = true;
    world.Frame(FRAME);
    EXPECT_TRUE(sources[0]->isPlaying());
    // Destroyed in the middle of a loop, so the source has to give up a channel that is still in
    // use.
    world.Destroy(sources[0]->gameObject());
    world.Frame(FRAME);
}

}  // namespace

namespace {

// A three-second tune: long enough to be made on the worker thread, which starts with the first
// frame, so a source playing it from before then has moved on when the samples come.
class LongClip : public ::testing::Test {
protected:
    // Writes the tune into a temporary data folder, which the tests hand to their Services. The
    // stream is a temporary, so the file is closed before a test reads it.
    LongClip() {
        std::filesystem::create_directories(dir.path() / "Audio");
        std::ofstream(dir.path() / "Audio/tune.json")
            << R"({ "duration": 3, "patterns": [ { "wave": "noise", "notes": "x x x x x x" } ] })";
    }
    // The clips must be loaded before Find can return the tune. The reference belongs to the
    // service and lasts as long as it does.
    const AudioClip& Tune(Services& services) {
        AudioClips& clips = services.Get<AudioClips>();
        clips.EnsureLoaded();
        return *clips.Find("tune");
    }
    testing_support::TempDir dir;
};

// What reaches an audible device: each start's position and pause.
struct Start {
    double from;
    bool paused;
};
// Stands in for a device that can be heard, which makes the audio system wait for real samples. It
// notes only the starts. The list belongs to the test and must be declared before the system that
// owns this backend, so that it is destroyed after it.
class RecordingBackend final : public AudioBackend {
public:
    explicit RecordingBackend(std::vector<Start>& starts) : m_starts(starts) {}
    bool audible() const override { return true; }
    // Hands out a new number at each call and does not reuse released ones.
    int AcquireChannel() override { return m_next++; }
    void ReleaseChannel(int) override {}
    void Play(int, const AudioClip& clip, float, int, float, bool paused, double from) override {
        // A start may be passed on only once the clip's samples are there.
        EXPECT_TRUE(clip.ready());
        m_starts.push_back({from, paused});
    }
    void Stop(int) override {}
    void SetPaused(int, bool) override {}
    void SetVolume(int, float) override {}

private:
    std::vector<Start>& m_starts;
    int m_next = 0;
};

TEST_F(LongClip, WithoutADeviceMusicIsNeverMadeAndStillKeepsTime) {
    Services services(dir.path());
    AudioSystem audio{true};
    World world(services);
    world.AddSubsystem(&audio);
    auto* source = world.CreateGameObject("Music")->AddComponent<AudioSource>();
    source->clip = &Tune(services);
    source->Play();
    // Three seconds are 180 frames: the source must still play after 179 and stop in the one that
    // follows.
    for (int frame = 1; frame < 180; ++frame) {
        world.Frame(FRAME);
        ASSERT_TRUE(source->isPlaying()) << frame;
    }
    world.Frame(FRAME);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->clip->ready());
    // The tune is still waiting to be made, so its length alone was enough to time the source.
    EXPECT_EQ(services.Get<AudioClips>().pendingCount(), 1u);
}

TEST_F(LongClip, APlayingSourceIsHeardFromWhereItsClockStandsOnceTheSamplesArrive) {
    Services services(dir.path());
    std::vector<Start> starts;
    AudioSystem audio(std::make_unique<RecordingBackend>(starts));
    World world(services);
    world.AddSubsystem(&audio);
    auto* source = world.CreateGameObject("Music")->AddComponent<AudioSource>();
    source->clip = &Tune(services);
    source->Play();
    // The samples come from a worker thread.
    ASSERT_TRUE(testing_support::WaitUntil([&] {
        world.Frame(FRAME);
        return !starts.empty();
    }));
    // Waiting for the samples must not cause a start of its own: the backend hears exactly one,
    // when they arrive.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(source->isPlaying());
    // Not from the beginning: from the start of the frame that has just moved it on.
    EXPECT_GT(starts[0].from, 0.0);
    // The wait ends in the frame of the start, so the source's time has moved just one frame
    // beyond the position the backend was given.
    EXPECT_NEAR(starts[0].from, source->time() - FRAME, 1e-9);
    EXPECT_FALSE(starts[0].paused);
}

}  // namespace
