/*
 * Drives the game's AudioManager in a real world with an audio system and a preferences store, one
 * frame at a time, and checks volumes, mute, effects and music. A Session stands for one run of
 * the game; two Sessions on the same folder stand for a restart, with the preferences file as
 * their only link. Sounds are given to the manager before its first frame, when it starts and
 * makes their sources. Later frames move playback on, so positions follow from the frame count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "game/Audio/AudioManager.h"
#include "tests/support/RunGame.h"

using namespace engine;
using namespace game;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Builds a clip of constant samples whose length follows from their number, so tests can reckon
// the end of playback in frames. The returned pointer refers to the clip held by `clips`, which
// must outlive every sound using it.
const AudioClip* TestClip(AudioClips& clips, const char* name, double seconds) {
    AudioClip clip;
    clip.name = name;
    clip.samples.assign(static_cast<std::size_t>(seconds * AudioClip::SAMPLE_RATE), 500);
    return clips.Add(std::move(clip));
}

// Leaves `source` unset; the tests read it only after the manager has started.
Sound MakeSound(AudioType name, const AudioClip* clip, float volume = 1.0f, bool loop = false) {
    Sound sound;
    sound.name = name;
    sound.clip = clip;
    sound.volume = volume;
    sound.loop = loop;
    return sound;
}

// One run of the game against a preferences file in `dir`: the manager starts on the first frame.
struct Session {
    explicit Session(const std::filesystem::path& dir)
        : store(services.Provide(std::make_unique<PreferencesStore>(dir, services.Get<engine::Clock>()))) {
        // The body runs after all members are built, so the audio system is in the world before
        // any manager starts.
        world.AddSubsystem(&audio);
    }

    // The lists must be filled before the frame that starts the manager. That frame is already
    // over on return, so music may have begun.
    AudioManager* Start(std::vector<Sound> effects, std::vector<Sound> tracks) {
        GameObject* object = world.CreateGameObject("Audio");
        auto* manager = object->AddComponent<AudioManager>();
        manager->effectSounds = std::move(effects);
        manager->bgSounds = std::move(tracks);
        world.Frame(FRAME);
        return manager;
    }
    AudioManager* StartWithShippedSounds() {
        GameObject* object = world.CreateGameObject("Audio");
        auto* manager = object->AddComponent<AudioManager>();
        manager->sounds = world.resources().LoadData<SoundList>("Data/Sounds");
        world.Frame(FRAME);
        return manager;
    }

    // The order of these members matters: the store is made inside `services`, and the world uses
    // both `services` and `audio`. Destruction runs backwards, so the world goes first while they
    // still exist.
    Services services;
    PreferencesStore& store;
    AudioSystem audio{true};
    World world{services};
};

class AudioManagerTest : public ::testing::Test {
protected:
    // Shared by all Sessions of one test, which is what lets a second one read what the first one
    // saved.
    testing_support::TempDir dir;
    AudioClips clips;
    const AudioClip* blip = TestClip(clips, "test_blip", 0.1);
    const AudioClip* tune = TestClip(clips, "test_tune", 0.5);
};

TEST_F(AudioManagerTest, TheShippedSoundsCoverEveryEffectTheGamePlaysAndMinuteLongMusic) {
    Session game(dir.path());
    AudioManager* manager = game.StartWithShippedSounds();
    EXPECT_FLOAT_EQ(manager->mVol, 1.0f);
    EXPECT_FLOAT_EQ(manager->eVol, 1.0f);
    EXPECT_FALSE(manager->isMuted);
    EXPECT_FALSE(AudioListener::pause(game.world));

    // PlaySound logs a warning for an id it cannot play, so an unchanged line count after the loop
    // means that all nine ids were found.
    const std::size_t mark = Log::Lines().size();
    for (AudioType id : {AudioType::characterJump, AudioType::characterDeath, AudioType::characterDash,
                         AudioType::enemyHit, AudioType::levelFinish, AudioType::itemCollect,
                         AudioType::checkpointPass, AudioType::trampoline, AudioType::buttonClick}) {
        manager->PlaySound(id);
        const auto it = std::find_if(manager->effectSounds.begin(), manager->effectSounds.end(),
                                     [id](const Sound& s) { return s.name == id; });
        ASSERT_NE(it, manager->effectSounds.end()) << AudioTypeName(id);
        ASSERT_TRUE(it->source) << AudioTypeName(id);
        EXPECT_TRUE(it->source->isPlaying()) << AudioTypeName(id);
        EXPECT_LT(it->clip->length(), 3.0) << AudioTypeName(id);
    }
    EXPECT_EQ(Log::Lines().size(), mark) << Log::Lines().back().text;

    ASSERT_GE(manager->bgSounds.size(), 2u);
    for (const Sound& track : manager->bgSounds) {
        ASSERT_TRUE(track.source) << AudioTypeName(track.name);
        // Counts the repeats: a 20 s clip played three times is enough.
        EXPECT_GE(track.source->clip->length() * track.source->repeat, 60.0) << AudioTypeName(track.name);
    }
    ASSERT_NE(manager->currBgMusicIndex, -1);
    EXPECT_TRUE(manager->bgSounds[static_cast<std::size_t>(manager->currBgMusicIndex)].source->isPlaying());
}

TEST_F(AudioManagerTest, AFreshInstallPlaysEverythingAtFullVolumeUnmuted) {
    Session fresh(dir.path());
    AudioManager* manager =
        fresh.Start({MakeSound(AudioType::buttonClick, blip, 0.8f)}, {MakeSound(AudioType::bg1, tune, 0.5f)});
    EXPECT_FLOAT_EQ(manager->mVol, 1.0f);
    EXPECT_FLOAT_EQ(manager->eVol, 1.0f);
    EXPECT_FALSE(manager->isMuted);
    EXPECT_FALSE(AudioListener::pause(fresh.world));
    // A source's volume is the sound's own volume times the player's setting, here 0.8 × 1.
    EXPECT_FLOAT_EQ(manager->effectSounds[0].source->volume, 0.8f) << "a sound's own volume, times 1";
    EXPECT_FLOAT_EQ(manager->bgSounds[0].source->volume, 0.5f);
    EXPECT_FALSE(fresh.store.HasKey(AudioManager::PREF_MUSIC_VOLUME)) << "reading writes nothing";
}

TEST_F(AudioManagerTest, StoredVolumesAndMuteSurviveARestart) {
    {
        // The inner scope ends the first run completely before the second opens the same folder.
        Session first(dir.path());
        AudioManager* manager = first.Start({MakeSound(AudioType::buttonClick, blip, 0.8f)},
                                            {MakeSound(AudioType::bg1, tune, 0.5f)});
        manager->musicVolumeChanged(0.25f);
        manager->effectVolumeChanged(0.5f);
        manager->ToggleMuteState();
        EXPECT_TRUE(AudioListener::pause(first.world));
        // 0.5 × 0.25 = 0.125 for music and 0.8 × 0.5 = 0.4 for effects, with no further frame
        // needed.
        EXPECT_FLOAT_EQ(manager->bgSounds[0].source->volume, 0.125f) << "applied to existing sources at once";
        EXPECT_FLOAT_EQ(manager->effectSounds[0].source->volume, 0.4f);
        // Writes the changes to disk now; the second session can learn of them only from the file.
        ASSERT_TRUE(first.store.FlushIfDirty());
    }
    Session second(dir.path());
    // Shows that the pause seen after Start comes from the stored mute and is not left over from
    // the first session.
    EXPECT_FALSE(AudioListener::pause(second.world)) << "a new audio system starts unpaused";
    AudioManager* manager = second.Start({MakeSound(AudioType::buttonClick, blip, 0.8f)},
                                         {MakeSound(AudioType::bg1, tune, 0.5f)});
    EXPECT_FLOAT_EQ(manager->mVol, 0.25f);
    EXPECT_FLOAT_EQ(manager->eVol, 0.5f);
    EXPECT_TRUE(manager->isMuted);
    EXPECT_TRUE(AudioListener::pause(second.world));
    EXPECT_FLOAT_EQ(manager->bgSounds[0].source->volume, 0.125f);
    EXPECT_FLOAT_EQ(manager->effectSounds[0].source->volume, 0.4f);
    EXPECT_EQ(second.store.GetInt(AudioManager::PREF_MUTED, 0), 1);
}

TEST_F(AudioManagerTest, AnIdWithoutAnEffectOnlyLogsAWarning) {
    Session game(dir.path());
    AudioManager* manager =
        game.Start({MakeSound(AudioType::buttonClick, blip)}, {MakeSound(AudioType::bg1, tune, 1, true)});
    struct Case {
        AudioType id;
        const char* line;
    };
    // bg1 exists, but only as a music track, and PlaySound looks only among the effects. 99 is no
    // named value, so the log shows the number.
    for (const Case& c : {Case{AudioType::bg1, "Unable to play sound bg1"},
                          Case{static_cast<AudioType>(99), "Unable to play sound 99"}}) {
        const std::size_t mark = Log::Lines().size();
        manager->PlaySound(c.id);
        ASSERT_EQ(Log::Lines().size(), mark + 1);
        EXPECT_EQ(Log::Lines().back().text, c.line);
        EXPECT_EQ(Log::Lines().back().level, LogLevel::Warning);
        EXPECT_FALSE(manager->effectSounds[0].source->isPlaying());
    }
    manager->StopSound(AudioType::characterDash);
    EXPECT_EQ(Log::Lines().back().text, "Sound: characterDash not found");
}

TEST_F(AudioManagerTest, AnEffectRestartsWhenPlayedAgain) {
    Session game(dir.path());
    AudioManager* manager = game.Start({MakeSound(AudioType::itemCollect, tune)}, {});
    manager->PlaySound(AudioType::itemCollect);
    // 12 frames of 1/60 s are 0.2 s, well inside the 0.5 s clip, so the return to 0 comes from the
    // second PlaySound and not from the clip ending.
    for (int i = 0; i < 12; ++i) game.world.Frame(FRAME);
    AudioSource* source = manager->effectSounds[0].source.Get();
    EXPECT_NEAR(source->time(), 0.2, 1e-6);
    manager->PlaySound(AudioType::itemCollect);
    EXPECT_EQ(source->time(), 0);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioManagerTest, MusicMovesOnWhenATrackEndsAndALoopingTrackNeverEnds) {
    Session game(dir.path());
    AudioManager* manager =
        game.Start({}, {MakeSound(AudioType::bg1, tune), MakeSound(AudioType::bg2, tune)});
    // With false as the first argument the given id picks the track, provided a track has it.
    manager->PlayMusic(false, AudioType::bg2);
    EXPECT_EQ(manager->getCurrBgSongName(), AudioType::bg2);
    AudioSource* bg2 = manager->bgSounds[1].source.Get();
    // 31 frames are about 0.517 s, just past the end of the 0.5 s track, so the next one has
    // barely begun.
    for (int i = 0; i < 31; ++i) game.world.Frame(FRAME);
    // The half-second track ended and a random one (perhaps the same) started from its beginning.
    ASSERT_NE(manager->currBgMusicIndex, -1);
    AudioSource* next = manager->bgSounds[static_cast<std::size_t>(manager->currBgMusicIndex)].source.Get();
    EXPECT_TRUE(next->isPlaying());
    EXPECT_LT(next->time(), 0.05);
    EXPECT_TRUE(next == bg2 || !bg2->isPlaying()) << "one track at a time";

    manager->StopMusic();
    EXPECT_EQ(manager->getCurrBgSongName(), AudioType::None);
    // A full second is twice the length of a track, time enough for the end-of-track check to
    // start a new one if it ignored the stop.
    for (int i = 0; i < 60; ++i) game.world.Frame(FRAME);
    EXPECT_EQ(manager->currBgMusicIndex, -1) << "a stopped music stays stopped";

    manager->PlayMusic(false, AudioType::characterJump);
    EXPECT_NE(manager->currBgMusicIndex, -1) << "an id no track has plays a random track";

    Session looping(dir.path());
    AudioManager* loop = looping.Start({}, {MakeSound(AudioType::bg1, tune, 1, true)});
    AudioSource* source = loop->bgSounds[0].source.Get();
    // 100 frames are about 1.67 s, three full passes of the 0.5 s clip and some 0.17 s into the
    // fourth, hence the lower limit of 0.1.
    for (int i = 0; i < 100; ++i) looping.world.Frame(FRAME);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(source->time(), 0.1) << "never restarted by the end-of-track check";
}

TEST_F(AudioManagerTest, ATrackCanRepeatItsClipAndNoTracksMeansNoMusic) {
    Session game(dir.path());
    Sound track = MakeSound(AudioType::bg1, tune);
    track.repeat = 3;
    AudioManager* manager = game.Start({}, {track});
    AudioSource* source = manager->bgSounds[0].source.Get();
    EXPECT_EQ(source->clip, tune) << "the clip itself is played, not a longer copy";
    EXPECT_EQ(source->repeat, 3);

    Session silent(dir.path());
    AudioManager* none = silent.Start({MakeSound(AudioType::buttonClick, blip)}, {});
    // Asking for music with an empty track list must leave the index at -1, now and in the frames
    // after.
    none->PlayMusic(true, AudioType::None);
    for (int i = 0; i < 10; ++i) silent.world.Frame(FRAME);
    EXPECT_EQ(none->currBgMusicIndex, -1);
    EXPECT_EQ(none->getCurrBgSongName(), AudioType::None);
}

TEST_F(AudioManagerTest, MutingTwiceResumesWhereTheMusicStopped) {
    Session game(dir.path());
    AudioManager* manager = game.Start({}, {MakeSound(AudioType::bg1, tune)});
    AudioSource* source = manager->bgSounds[0].source.Get();
    for (int i = 0; i < 6; ++i) game.world.Frame(FRAME);
    manager->ToggleMuteState();
    const double heldAt = source->time();
    // Only about 0.4 s of the track is left, so a second of muted frames would run past its end if
    // the position still moved.
    for (int i = 0; i < 60; ++i) game.world.Frame(FRAME);
    EXPECT_DOUBLE_EQ(source->time(), heldAt) << "muted music holds its place and no new track starts";
    EXPECT_EQ(manager->currBgMusicIndex, 0);
    manager->ToggleMuteState();
    EXPECT_FALSE(manager->isMuted);
    EXPECT_FALSE(AudioListener::pause(game.world));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(game.store.GetInt(AudioManager::PREF_MUTED, -1), 0);
    game.world.Frame(FRAME);
    EXPECT_GT(source->time(), heldAt);
}

TEST_F(AudioManagerTest, ASceneChangePicksNewMusicWhenAskedUntilTheManagerGoes) {
    Session game(dir.path());
    SceneManager scenes(game.world);
    // Built by hand instead of through Start, so that the scene manager and the flag are in place
    // before the manager's first frame.
    GameObject* object = game.world.CreateGameObject("Audio");
    auto* manager = object->AddComponent<AudioManager>();
    manager->bgSounds = {MakeSound(AudioType::bg1, tune)};
    manager->updateBgMusicOnSceneChange = true;
    game.world.Frame(FRAME);
    for (int i = 0; i < 6; ++i) game.world.Frame(FRAME);
    AudioSource* source = manager->bgSounds[0].source.Get();
    ASSERT_GT(source->time(), 0.05);
    // Raises the event directly, without loading a scene. With a single track the pick has to be
    // the same one, so a position of 0 proves a restart.
    scenes.activeSceneChanged.Raise(SceneInfo{"Menu", "Scenes/Menu", 1},
                                    SceneInfo{"PlayScene", "Scenes/PlayScene", 2});
    EXPECT_EQ(source->time(), 0) << "the track was picked again from its start";
    Destroy(object);
    // The frame lets the destruction take effect. After it the event must have no listener left,
    // or raising it would call into a manager that is gone.
    game.world.Frame(FRAME);
    scenes.activeSceneChanged.Raise(SceneInfo{}, SceneInfo{});
    EXPECT_EQ(scenes.activeSceneChanged.Count(), 0u);
}

}  // namespace
