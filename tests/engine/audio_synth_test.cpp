/*
 * Turns JSON sound recipes into 16-bit samples and checks lengths, values and error lines, then
 * does the same for a store that loads recipe files from a folder and for the mixer's resampling.
 * Good recipes go through one helper that reports a refusal; the bad ones go to the synthesizer
 * directly, and their errors are counted from a mark taken in the log just before. The store tests
 * write their files before asking for the load, and long clips need two more steps there: starting
 * the synthesis, then collecting until the samples arrive.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClips.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Services.h"
#include "tests/support/LogLines.h"
#include "tests/support/RunGame.h"

using namespace engine;
using nlohmann::json;

namespace {

using testing_support::ErrorsSince;

// A refused recipe is reported with its text but does not stop the caller, which then goes on with
// whatever the clip holds. Callers that index into the samples therefore assert the size first.
AudioClip Build(const json& recipe) {
    LoadContext ctx("test.json");
    AudioClip clip;
    EXPECT_TRUE(Synthesizer::Build(recipe, ctx, clip)) << recipe.dump();
    return clip;
}

TEST(Synth, SquareWaveSamplesAreExact) {
    // A quarter of the sample rate gives a four-sample period: two high, two low.
    const AudioClip clip = Build(json::parse(R"({ "voices": [ { "wave": "square", "frequency": 11025,
        "duration": 0.001, "envelope": { "attack": 0, "decay": 0, "sustain": 1, "release": 0 } } ] })"));
    // 0.001 s at 44100 samples a second is 44.1, which is cut to 44 whole samples; the zero
    // release adds no tail.
    ASSERT_EQ(clip.samples.size(), 44u);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        // With no attack or decay and a sustain of 1 the envelope stays at full level, so samples
        // 0 and 1 are 32767, 2 and 3 are -32767, and 4 is high again.
        EXPECT_EQ(clip.samples[i], (i % 4) < 2 ? 32767 : -32767) << i;
    }
}

TEST(Synth, SamplesAreDeterministic) {
    std::ifstream file(std::string(TRICKSTEP_SOURCE_DIR) + "/assets/Audio/loop_example.json");
    const json recipe = json::parse(file);
    const AudioClip a = Build(recipe);
    const AudioClip b = Build(recipe);
    // Two empty clips would also compare equal, so the next check means something only once there
    // are samples.
    ASSERT_FALSE(a.samples.empty());
    EXPECT_EQ(a.samples, b.samples);
    // The noise is seeded: another seed gives other samples, the same seed the same ones.
    json reseeded = recipe;
    // The new seed changes the samples only because this recipe has noise in it; a version of the
    // loop without noise would fail the next check.
    reseeded["seed"] = 99;
    EXPECT_NE(Build(reseeded).samples, a.samples);
    EXPECT_EQ(Build(reseeded).samples, Build(reseeded).samples);
}

TEST(Synth, LengthsFollowTheRecipe) {
    struct Case {
        const char* what;
        const char* recipe;
        double seconds;
    };
    // At tempo 120 a beat is 0.5 s, so three notes and a rest make 2.0 s. At tempo 60 the
    // half-beat note and half-beat rest make 1 s, and three repeats make 3.0 s, with the last rest
    // counted too.
    const std::vector<Case> cases = {
        {"duration plus release", R"({ "voices": [ { "duration": 0.2, "envelope": { "release": 0.1 } } ] })",
         0.3},
        {"the last voice ends it",
         R"({ "voices": [ { "duration": 0.1 }, { "start": 0.5, "duration": 0.1, "envelope": { "release": 0 } } ] })",
         0.6},
        {"four beats at 120",
         R"({ "patterns": [ { "tempo": 120, "notes": "C4 D4 - E4", "envelope": { "release": 0 }, "gate": 1 } ] })",
         2.0},
        {"repeats, note lengths and a trailing rest",
         R"({ "patterns": [ { "tempo": 60, "repeat": 3, "notes": "C4:0.5 -:0.5", "envelope": { "release": 0 }, "gate": 1 } ] })",
         3.0},
        {"a loop's fixed duration", R"({ "duration": 1, "patterns": [ { "tempo": 60, "notes": "C4" } ] })",
         1.0},
    };
    for (const auto& c : cases) {
        const AudioClip clip = Build(json::parse(c.recipe));
        // Lengths come in whole samples, so a result may be off by up to one sample, about 23
        // microseconds.
        EXPECT_NEAR(clip.length(), c.seconds, 1.0 / AudioClip::SAMPLE_RATE) << c.what;
    }
}

TEST(Synth, EnvelopeAndNotesShapeTheSound) {
    // A 10 ms attack ramps up from silence; a rest in a pattern is silent.
    const AudioClip clip = Build(json::parse(R"({ "patterns": [ { "wave": "square", "tempo": 60, "gate": 1,
        "envelope": { "attack": 0.01, "release": 0 }, "notes": "A4 -" } ] })"));
    ASSERT_EQ(clip.samples.size(), 2u * AudioClip::SAMPLE_RATE);
    // The attack lasts 441 samples, so a straight ramp has reached about 743 at sample 10. The
    // absolute value is taken because a square wave may be in either half of its period.
    EXPECT_LT(std::abs(clip.samples[10]), 2000);
    EXPECT_EQ(std::abs(clip.samples[AudioClip::SAMPLE_RATE / 2]), 32767);
    // The note fills the first second and, with no release, nothing of it may spill into the rest
    // that fills the second one.
    for (std::size_t i = AudioClip::SAMPLE_RATE; i < clip.samples.size(); ++i)
        ASSERT_EQ(clip.samples[i], 0) << i;
}

TEST(Synth, RecipeErrorsGiveOneLineWithTheJsonPath) {
    struct Case {
        const char* recipe;
        const char* expected;  // after "bad.json: "
    };
    // The recipes are all well-formed JSON, so it is the synthesizer that refuses them, not the
    // parser. Indexes in the paths count from zero. In the case of 59 and 59, the sum of 118 s is
    // what breaks the limit.
    const std::vector<Case> cases = {
        {R"({ "voices": [ { "wave": "sawtooth" } ] })",
         "voices[0].wave: expected one of sine, square, triangle, saw, noise"},
        {R"({ "voices": [ { "frequency": -5 } ] })",
         "voices[0].frequency: expected a number from 1 to 20000"},
        {R"({ "voices": [ { "note": "H4" } ] })", "voices[0].note: expected a note like \"A4\""},
        {R"({ "voices": [ {}, { "envelope": { "sustain": 2 } } ] })",
         "voices[1].envelope.sustain: expected a number from 0 to 1"},
        {R"({ "voices": [ { "pitch": 2 } ] })", "voices[0].pitch: unknown key"},
        {R"({ "patterns": [ { "notes": "C4 Q9 E4" } ] })", "patterns[0].notes: bad note \"Q9\""},
        {R"({ "patterns": [ { "notes": "C4:zero" } ] })",
         "patterns[0].notes: bad note length in \"C4:zero\""},
        {R"({ "patterns": [ { "tempo": 60 } ] })", "patterns[0].notes: expected a string of notes"},
        {R"({ "volume": 0.5 })", "a recipe needs \"voices\" or \"patterns\""},
        {R"({ "voices": { "wave": "sine" } })", "voices: expected a list of voices"},
        {R"({ "voices": [ { "duration": 59, "start": 59 } ] })", "the sound runs past 60 seconds"},
        {R"([1])", "expected a recipe object"},
    };
    for (const auto& c : cases) {
        // The log keeps the lines of earlier cases, so only those added after this point belong to
        // the recipe at hand.
        const std::size_t mark = Log::Lines().size();
        LoadContext ctx("bad.json");
        AudioClip clip;
        EXPECT_FALSE(Synthesizer::Build(json::parse(c.recipe), ctx, clip)) << c.recipe;
        const auto errors = ErrorsSince(mark);
        ASSERT_EQ(errors.size(), 1u) << c.recipe;
        // Only the start of the line is compared, so the message may go on, for example with a
        // list of known keys.
        EXPECT_TRUE(errors[0].starts_with(std::string("bad.json: ") + c.expected)) << errors[0];
    }
}

TEST(Clips, ABadRecipeIsLeftOutAndTheOthersLoad) {
    testing_support::TempDir dir;
    const std::filesystem::path root = dir.path();
    std::filesystem::create_directories(root / "Audio");
    std::ofstream(root / "Audio/beep.json") << R"({ "voices": [ { "frequency": 880, "duration": 0.05 } ] })";
    std::ofstream(root / "Audio/broken.json") << R"({ "voices": [ { "wave": "kazoo" } ] })";
    // This one fails as JSON, while the one before it is readable but names a wave that does not
    // exist.
    std::ofstream(root / "Audio/truncated.json") << R"({ "voices": [ )";
    std::ofstream(root / "Audio/zap.json")
        << R"({ "voices": [ { "wave": "saw", "frequency": 1200, "slideTo": 100 } ] })";
    Services services(root);
    AudioClips& clips = services.Get<AudioClips>();
    const std::size_t mark = Log::Lines().size();
    clips.EnsureLoaded();
    const auto errors = ErrorsSince(mark);
    // One line for each bad file, in name order: broken comes before truncated.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("Audio/broken.json: voices[0].wave:")) << errors[0];
    EXPECT_NE(errors[1].find("truncated.json"), std::string::npos) << errors[1];
    EXPECT_NE(clips.Find("beep"), nullptr);
    // A clip is found by its bare name or with its folder in front, and this one sorts after both
    // bad files, so loading went on past them.
    EXPECT_NE(clips.Find("Audio/zap"), nullptr);
    EXPECT_EQ(clips.Find("broken"), nullptr);
}

TEST(Clips, TheShippedRecipesAllLoad) {
    Services services(std::string(TRICKSTEP_SOURCE_DIR) + "/assets");
    AudioClips& clips = services.Get<AudioClips>();
    const std::size_t mark = Log::Lines().size();
    clips.Reload();
    EXPECT_TRUE(ErrorsSince(mark).empty());
    for (const char* name : {"click", "jump", "loop_example"}) {
        const AudioClip* clip = clips.Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.01) << name;
    }
    // The tolerance is finer than one sample, so the shipped loop has to last 4 s exactly.
    EXPECT_NEAR(clips.Find("loop_example")->length(), 4.0, 1e-6);
}

TEST(Clips, LongClipsKnowTheirLengthAndGetTheirSamplesFromTheWorker) {
    testing_support::TempDir dir;
    const std::filesystem::path root = dir.path();
    std::filesystem::create_directories(root / "Audio");
    const char* tune = R"({ "duration": 3, "patterns": [ { "wave": "noise", "notes": "x x x x x x" } ] })";
    std::ofstream(root / "Audio/beep.json") << R"({ "voices": [ { "frequency": 880, "duration": 0.05 } ] })";
    std::ofstream(root / "Audio/tune.json") << tune;
    Services services(root);
    AudioClips& clips = services.Get<AudioClips>();
    clips.EnsureLoaded();
    const AudioClip* beep = clips.Find("beep");
    // This pointer is used again after the samples arrive, so the clip must be filled in place and
    // not replaced by another object.
    const AudioClip* tune3 = clips.Find("tune");
    ASSERT_TRUE(beep && tune3);
    EXPECT_TRUE(beep->ready());
    EXPECT_FALSE(beep->samples.empty());
    // The long one is read, not made, until something asks for its samples.
    EXPECT_FALSE(tune3->ready());
    EXPECT_TRUE(tune3->samples.empty());
    EXPECT_NEAR(tune3->length(), 3.0, 1e-9);
    EXPECT_EQ(clips.pendingCount(), 1u);

    clips.SynthesizeLongClips();
    // Finished samples reach the clip through Collect, so it has to be called again on each try;
    // waiting on ready() alone would not be enough.
    ASSERT_TRUE(testing_support::WaitUntil([&] {
        clips.Collect();
        return tune3->ready();
    }));
    EXPECT_EQ(clips.pendingCount(), 0u);
    // Noise makes this a strict check: the samples made in the background must match a direct
    // build from the same text, value for value.
    EXPECT_EQ(tune3->samples, Build(json::parse(tune)).samples);
}

TEST(Mixer, ResamplingByPitchChangesTheLength) {
    AudioClip clip;
    clip.samples = {0, 100, 200, 300, 400, 500, 600, 700};
    std::vector<std::int16_t> out;
    // A pitch of 2 steps two samples a frame, so eight samples give 8 / 2 = 4 frames, read from
    // samples 0, 2, 4 and 6.
    MixerAudioBackend::Resample(clip, 2, out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 200, 400, 600}));
    MixerAudioBackend::Resample(clip, 0.5f, out);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[1], 50);  // halfway between the first two samples
    // The buffer still holds 16 frames from the call before, so a size of 8 shows that its
    // contents are replaced, not added to.
    MixerAudioBackend::Resample(clip, 1, out);
    EXPECT_EQ(out.size(), 8u);
}

TEST(Mixer, ALateStartBeginsPartWayAndWrapsRound) {
    AudioClip clip;
    clip.samples = {0, 100, 200, 300, 400, 500, 600, 700};
    std::vector<std::int16_t> out;
    // The start is given in seconds, here the time of three samples. Output begins with sample 3
    // and wraps to the first three, so the whole clip is still there.
    MixerAudioBackend::Resample(clip, 1, out, 3.0 / AudioClip::SAMPLE_RATE);
    EXPECT_EQ(out, (std::vector<std::int16_t>{300, 400, 500, 600, 700, 0, 100, 200}));
    // The position is in the clip's time: at twice the pitch three samples in is the second frame.
    MixerAudioBackend::Resample(clip, 2, out, 3.0 / AudioClip::SAMPLE_RATE);
    // Three samples at pitch 2 are 1.5 frames, cut to frame 1, which reads sample 2 (200). Samples
    // 4 and 6 follow, then the wrap to sample 0.
    EXPECT_EQ(out, (std::vector<std::int16_t>{200, 400, 600, 0}));
}

}  // namespace
