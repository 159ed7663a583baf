/*
 * Plays the level loop of a play scene frame by frame on small fixture levels and checks loading,
 * progress, ads, rewards, deaths, the bounds around the level and the cheat panel. LoopWorld
 * builds the scene and wires the loop to it. A test first sets the stored preferences, then runs
 * Start for the first frame and the delayed load, calls the loop or moves the player, and steps
 * enough frames for the delayed work to finish. Outcomes are read from the level container, the
 * preferences, the user data and the log. The log is shared by the worlds of a run, so tests
 * compare counts taken before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/device/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/ads/AdSettings.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Camera/CameraFollower.h"
#include "game/Camera/CameraShaker.h"
#include "game/Cheat/CHEAT.h"
#include "game/Level/LevelArea.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Manager/TransitionSceneManager.h"
#include "game/Manager/UserManager.h"
#include "game/Objects/Finish.h"
#include "game/Player/PlayerController.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerMovement.h"
#include "game/UI/LevelCompletePopup.h"
#include "game/UI/PauseManager.h"
#include "game/UI/PopupRateUs.h"
#include "game/Utilities/PlayerPrefsManager.h"
#include "tests/support/LevelAssets.h"
#include "tests/support/PlayerTestLevel.h"
#include "tests/support/RunGame.h"

using game::PlaySceneManager;
using testing_support::PlayerTestLevel;

namespace {

// The preference that holds the interstitial count. The gate tests expect it to run from 0 to 4
// and then start over.
const std::string GATE = PlaySceneManager::PREF_TIME_LOAD_GAME_SCENE;

// Frames of PlayerTestLevel::STEP (0.02 s).
constexpr int LOAD_FRAMES = 21;      // the 0.4 s curtain delay and one frame more
// 50 frames of 0.02 s make up the 1000 ms, and one more lets the finished wait take effect.
constexpr int COMPLETE_FRAMES = 51;  // the 1000 ms wait before the popup

// The fixture templates: a floor with a finish on the right, a heavier level, a flip level, and a
// template without its descriptor.
const char* const LEVEL_0 = R"({ "name": "Level_0",
  "components": [ { "type": "LevelManagerNew", "PlayerSpawnTransform": "@Spawn" } ],
  "children": [
    { "name": "Spawn", "position": [-4, 0.41, 0] },
    { "name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider2D", "size": [60, 1] } ] },
    { "name": "Finish", "position": [6, 0.5, 0],
      "components": [ { "type": "BoxCollider2D", "isTrigger": true, "size": [1, 1] }, { "type": "Finish" } ] } ] })";

// The spawn is a child of Start, so its world x is 2 + 1 = 3. The level gravity of 2 is added to
// the usual scale of 4, which the load test sees as 6.
const char* const LEVEL_1 = R"({ "name": "Level_1",
  "components": [ { "type": "LevelManagerNew", "PlayerSpawnTransform": "@Start/Spawn", "levelGravity": 2 } ],
  "children": [
    { "name": "Start", "position": [2, 0, 0], "children": [ { "name": "Spawn", "position": [1, 0.41, 0] } ] },
    { "name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider2D", "size": [60, 1] } ] } ] })";

// The floor's top is at y 0 and the ceiling's underside at y 8. The spawn at y 3 hangs in between,
// so the character first falls to the floor before a jump can flip it.
const char* const LEVEL_2 = R"({ "name": "Level_2",
  "components": [ { "type": "LevelManagerNew", "PlayerSpawnTransform": "@Spawn", "isFliping": true } ],
  "children": [
    { "name": "Spawn", "position": [0, 3, 0] },
    { "name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider2D", "size": [60, 1] } ] },
    { "name": "Ceiling", "layer": "Ground", "position": [0, 8.5, 0],
      "components": [ { "type": "BoxCollider2D", "size": [60, 1] } ] } ] })";

const char* const LEVEL_3 = R"({ "name": "Level_3", "children": [ { "name": "Spawn" } ] })";

const char* const LEVEL_4 = R"({ "name": "Level_4", "components": [ { "type": "LevelManagerNew" } ] })";

// The game's assets with the level folder replaced by the fixture templates, and services on them.
class FixtureAssets {
public:
    engine::Services& services() { return m_services; }

private:
    // Must stay declared before the services: members are built in this order, and the services
    // are built from this folder's path.
    testing_support::LevelAssets m_levels{{LEVEL_0, LEVEL_1, LEVEL_2, LEVEL_3, LEVEL_4}};
    engine::Services m_services{m_levels.path()};
};

// A play scene in a test world: the player, the camera, the level container, the completion and
// rate-us popups and the level loop, wired as the scene file wires them. Set preferences before
// Start(): the loop reads them before its first frame.
struct LoopWorld {
    // Leaves a scene that is wired but has not run a frame, so a test can still change preferences
    // and ad settings before the loop starts.
    explicit LoopWorld(bool withTransition = false) {
        // Clears what an earlier world may have saved, so the loop begins as on a fresh install
        // unless the test stores something itself.
        level.world.prefs().DeleteAll();
        // A fixed seed makes the random choice of a fallback level the same on each run of a test.
        level.world.random().Seed(7);
        level.AddAudio();
        user = level.world.CreateGameObject("UserManager")->AddComponent<game::UserManager>();

        // Far above the fixture spawns, so finding the player at a spawn later proves that the
        // load moved it there.
        level.SpawnPlayer({0, 20});
        controller = level.playerObject->GetComponent<game::PlayerController>();
        life = level.playerObject->GetComponent<game::PlayerLife>();

        engine::GameObject* cam = level.world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        follower = cam->AddComponent<game::CameraFollower>();
        shaker = cam->AddComponent<game::CameraShaker>();

        // Without this part the scene has no curtain at all, and the loop gives the movement back
        // as soon as the level is loaded.
        if (withTransition) {
            engine::GameObject* holder = level.world.CreateGameObject("Transition");
            curtain = level.world.CreateGameObject("Curtain", holder->transform());
            engine::Animator* animator = curtain->AddComponent<engine::Animator>();
            curtain->SetActive(false);
            transition = holder->AddComponent<game::TransitionSceneManager>();
            transition->animator2 = animator;
        }

        container = level.world.CreateGameObject("Level");
        engine::GameObject* label = level.world.CreateGameObject("LevelLabel");
        levelText = label->AddComponent<engine::Text>();

        engine::GameObject* completeObject = level.world.CreateGameObject("LevelComplete");
        // Hidden before the popup component is added. The tests take an active object to mean that
        // the popup was shown, so it must not start out active; the rate-us popup below is set up
        // the same way.
        completeObject->SetActive(false);
        popup = completeObject->AddComponent<game::LevelCompletePopup>();
        engine::GameObject* rateObject = level.world.CreateGameObject("RateUs");
        rateObject->SetActive(false);
        rateUs = rateObject->AddComponent<game::PopupRateUs>();

        engine::GameObject* loopObject = level.world.CreateGameObject("PlaySceneManager");
        // The references are filled in right after the component is added, and no frame may run in
        // between, because the loop starts in the first frame and uses them from then on.
        loop = loopObject->AddComponent<PlaySceneManager>();
        loop->cameraFollower = follower;
        loop->levelContainerTransform = container->transform();
        loop->playerController = controller;
        loop->levelIndexText = levelText;
        loop->m_popupLevelComplete = popup;
        loop->popupRateUs = rateUs;
    }

    // The first frame (the loop's start) and the load after the curtain delay.
    void Start() { level.Frames(1 + LOAD_FRAMES); }
    void Frames(int count) { level.Frames(count); }
    void Seconds(double seconds) {
        // Rounds to the nearest frame, as the division may come out just under a whole number:
        // 0.98 / 0.02 must give 49 frames, and cutting off the fraction could give 48.
        level.Frames(static_cast<int>(std::lround(seconds / PlayerTestLevel::STEP)));
    }

    // The root of the level in the container ("" when there is none).
    std::string LoadedLevel() const {
        std::string name;
        for (int i = 0; i < container->transform()->childCount(); ++i) {
            engine::GameObject* child = container->transform()->GetChild(i)->gameObject();
            // A level marked as destroyed can still be listed under the container, and it must not
            // count as loaded.
            if (child->IsDestroyed()) continue;
            // Two live levels at once come out as "Level_0+Level_1", so a double load fails a
            // comparison with a single name instead of passing unseen.
            if (!name.empty()) name += "+";
            name += child->name;
        }
        return name;
    }
    // Usable only once a level is loaded, as it goes through the loop's level descriptor to the
    // spawn. After a restart it gives the spawn of the new copy of the level.
    glm::vec2 SpawnPoint() const { return glm::vec2(loop->levelManager->PlayerSpawnTransform->position()); }
    engine::Rigidbody2D& Body() const { return *level.playerObject->GetComponent<engine::Rigidbody2D>(); }
    game::PlayerMovement& Movement() const { return *level.player; }
    int Lives() const { return user->userData().LifeCount; }
    int Coins() const { return user->userData().Coin; }
    // A key that was never stored also reads as 0, so this cannot tell a missing preference from a
    // stored zero.
    int Pref(const std::string& key) { return level.world.prefs().GetInt(key, 0); }

    // Steps until the coin total stops changing for two seconds (every coin flight has landed).
    void LetCoinsLand() {
        int last = Coins();
        int still = 0;
        // 100 still frames of 0.02 s are the two seconds. The limit of 1000 frames, or 20 s, ends
        // the loop even when the total keeps changing.
        for (int i = 0; i < 1000 && still < 100; ++i) {
            Frames(1);
            // A change of the total sets the count back to zero, so a gap between two coins
            // shorter than two seconds does not end the wait.
            still = Coins() == last ? still + 1 : 0;
            last = Coins();
        }
    }

    // Declared before the test level, which is built on these services. Members are destroyed in
    // reverse order, so the world goes before the assets it uses.
    FixtureAssets assets;
    PlayerTestLevel level{assets.services()};
    game::UserManager* user = nullptr;
    game::PlayerController* controller = nullptr;
    game::PlayerLife* life = nullptr;
    engine::Camera* camera = nullptr;
    game::CameraFollower* follower = nullptr;
    game::CameraShaker* shaker = nullptr;
    game::TransitionSceneManager* transition = nullptr;
    engine::GameObject* curtain = nullptr;
    engine::GameObject* container = nullptr;
    engine::Text* levelText = nullptr;
    game::LevelCompletePopup* popup = nullptr;
    game::PopupRateUs* rateUs = nullptr;
    PlaySceneManager* loop = nullptr;
};

// Counts over the whole log, including lines written by earlier worlds, so a caller takes the
// count before the action and compares the difference.
std::size_t LogCount(const std::string& text) {
    return engine::Log::Count(text);
}

// Looks only at lines from `mark` on, which callers take as the number of lines before the action.
// A line has to equal the text in full; a part of it is not enough.
bool LogHas(std::size_t mark, const std::string& text) {
    const auto& lines = engine::Log::Lines();
    for (std::size_t i = mark; i < lines.size(); ++i) {
        if (lines[i].text == text) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST(LevelLoad, AFreshInstallPlaysLevelZeroAfterTheCurtainDelayAtItsSpawnWithItsGravity) {
    LoopWorld w;
    // 19 frames are 0.38 s, just short of the 0.4 s delay. The two frames below bring it to 0.42
    // s, when the level must be there.
    w.Frames(19);
    EXPECT_EQ(w.LoadedLevel(), "") << "the template comes in 0.4 s after the start";
    w.Frames(2);
    ASSERT_EQ(w.LoadedLevel(), "Level_0");
    EXPECT_EQ(w.levelText->text, "LEVEL 0");
    EXPECT_EQ(w.loop->CurrentLevelIndex, 0);
    EXPECT_EQ(w.loop->CurrentLevelPrefabIndex, 0);
    EXPECT_TRUE(w.loop->isOnFirstLevel);
    EXPECT_EQ(w.loop->levelState, game::LevelState::Playing);
    EXPECT_EQ(w.loop->CoinReward(), 100);
    EXPECT_NEAR(glm::distance(w.level.Position(), glm::vec2(-4, 0.41f)), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(w.Body().gravityScale, 4.0f);
    EXPECT_FLOAT_EQ(w.life->currentGravity, 4.0f);
    EXPECT_TRUE(w.Movement().enabled()) << "no curtain: the movement is given back at once";

    // The descriptor's gravity offset and a spawn point nested in the template.
    w.loop->GoToLevel(1);
    // Checked before a frame has run: a level change stores its target at once and only the
    // loading of the template is delayed.
    EXPECT_EQ(w.level.world.prefs().GetInt("LEVEL_SELECTED"), 1);
    EXPECT_EQ(w.Pref("LEVEL_REACHED"), 1) << "a level change never leaves the reached level behind";
    w.Frames(LOAD_FRAMES);
    ASSERT_EQ(w.LoadedLevel(), "Level_1");
    EXPECT_EQ(w.levelText->text, "LEVEL 1");
    EXPECT_FLOAT_EQ(w.Body().gravityScale, 6.0f);
    EXPECT_NEAR(glm::distance(w.level.Position(), glm::vec2(3, 0.41f)), 0.0f, 0.05f);
    EXPECT_TRUE(w.level.Errors().empty());
}

TEST(LevelLoad, BehindTheCurtainTheCharacterStandsAtTheSpawnButMovesOnlyOnceItIsGone) {
    LoopWorld w(true);
    w.Frames(1);
    EXPECT_TRUE(w.transition->IsActivating()) << "the start shows the curtain";
    // Running already before the load: the respawn stops the body, so it does not slide on.
    w.level.Key("d", true);
    w.Frames(LOAD_FRAMES);
    ASSERT_EQ(w.LoadedLevel(), "Level_0");
    // Read after the load, since there is no spawn to ask for before it.
    const glm::vec2 spawn = w.SpawnPoint();
    EXPECT_FALSE(w.Movement().enabled());
    w.Frames(20);
    EXPECT_NEAR(w.level.Position().x, spawn.x, 0.05f) << "input does nothing while the curtain is up";

    w.transition->EndTransition();
    // The key has been held down since before the load. Once the curtain is gone, 0.4 s is enough
    // to run more than one unit, without pressing the key again.
    w.Frames(20);
    EXPECT_TRUE(w.Movement().enabled());
    EXPECT_GT(w.level.Position().x, spawn.x + 1.0f);
    w.level.Key("d", false);

    // With the curtain already showing, the load does not wait the 0.4 s.
    w.transition->StartTransition2(nullptr);
    w.loop->GoToLevel(1);
    // Two frames are far less than the 0.4 s, so a load that still waited for the delay would
    // leave the old level here.
    w.Frames(2);
    EXPECT_EQ(w.LoadedLevel(), "Level_1");

    // A death behind the curtain keeps the movement off when the curtain goes.
    w.life->Die();
    // The end of the curtain normally hands the movement back, but a character that is dying must
    // stay without it.
    w.transition->EndTransition();
    w.Frames(5);
    EXPECT_FALSE(w.Movement().enabled());
}

TEST(LevelLoad, AMissingTemplateFallsBackToAnOlderOneAndReplayPlaysThatOneAgain) {
    // With TOTAL_LEVEL 3 the fallback is drawn from the numbers below 2, so 0 or 1. With 1 or 0
    // nothing is left to draw from and level 0 is expected. The broken levels 3 and 4 therefore
    // never serve as a fallback here.
    struct Case {
        int totalLevel;
        int requested;
        int highestFallback;  // the fallback is below TOTAL_LEVEL - 1
    };
    // Level_3 has no descriptor and Level_4 no spawn point: broken templates fall back too.
    const std::vector<Case> cases = {{3, 7, 1}, {1, 5, 0}, {0, 5, 0}, {3, 3, 1}, {3, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("TOTAL_LEVEL " + std::to_string(c.totalLevel) + ", level " +
                     std::to_string(c.requested));
        LoopWorld w;
        w.level.world.prefs().SetInt("TOTAL_LEVEL", c.totalLevel);
        w.level.world.prefs().SetInt("LEVEL_SELECTED", c.requested);
        const std::size_t mark = engine::Log::Lines().size();
        w.Start();

        const std::string path = "Prefabs/Levels/Level_" + std::to_string(c.requested);
        bool errorLine = false;
        for (const std::string& error : w.level.Errors()) {
            // Only the start of the message is fixed, because the text after "with err :" differs
            // between a missing and a broken template. The flag stays set once a line has matched.
            errorLine =
                errorLine ||
                error.rfind("=== ERROR : Cannot load level by path : " + path + " with err :", 0) == 0;
        }
        EXPECT_TRUE(errorLine);
        // The loop keeps two numbers: this one names the template really loaded, while
        // CurrentLevelIndex and the label keep the level that was asked for. With level 7
        // requested, the label says 7 over the content of level 0 or 1.
        const int fallback = w.loop->CurrentLevelPrefabIndex;
        EXPECT_GE(fallback, 0);
        EXPECT_LE(fallback, c.highestFallback);
        EXPECT_TRUE(LogHas(mark, "=== Now load old randomly level: " + std::to_string(fallback)));
        EXPECT_EQ(w.LoadedLevel(), "Level_" + std::to_string(fallback))
            << "nothing of a broken template stays";
        EXPECT_EQ(w.loop->CurrentLevelIndex, c.requested);
        EXPECT_EQ(w.levelText->text, "LEVEL " + std::to_string(c.requested));
        EXPECT_NEAR(glm::distance(w.level.Position(), w.SpawnPoint()), 0.0f, 0.05f);

        // The error count is taken after the first failure, so the check at the end sees only
        // errors that the replay adds.
        const std::size_t beforeReplay = w.level.Errors().size();
        w.loop->Replay();
        w.Frames(LOAD_FRAMES);
        EXPECT_EQ(w.LoadedLevel(), "Level_" + std::to_string(fallback));
        EXPECT_EQ(w.loop->CurrentLevelPrefabIndex, fallback);
        EXPECT_EQ(w.levelText->text, "LEVEL " + std::to_string(c.requested));
        EXPECT_EQ(w.level.Errors().size(), beforeReplay) << "the replay loads the fallback template directly";
    }
}

// ---------------------------------------------------------------------------------------------
// Progress and level changes

TEST(LevelProgress, SaveLevelToPrefRaisesTheReachedLevelOnlyFromTheFrontier) {
    // In these rows the result is the selected level, plus one for a win, unless the reached level
    // is higher already. Winning level 2 with 4 reached gives 3, so 4 stays; winning level 6 gives
    // 7.
    struct Case {
        int selected;
        int reached;
        bool win;
        int expectReached;
    };
    const std::vector<Case> cases = {
        {4, 4, true, 5},   // the frontier level completed
        {2, 4, true, 4},   // an older level completed
        {6, 4, true, 7},   // beyond the frontier (a cheat jump) completed
        {6, 4, false, 6},  // a level change past the frontier
        {2, 4, false, 4},  // a level change back
        {4, 4, false, 4},
    };
    for (const Case& c : cases) {
        LoopWorld w;
        w.level.world.prefs().SetInt("LEVEL_REACHED", c.reached);
        w.loop->CurrentLevelIndex = c.selected;
        // Called without starting the loop, so no load or level change writes the two preferences
        // besides this call.
        w.loop->SaveLevelToPref(c.win);
        EXPECT_EQ(w.Pref("LEVEL_SELECTED"), c.selected);
        EXPECT_EQ(w.Pref("LEVEL_REACHED"), c.expectReached)
            << c.selected << " / " << c.reached << (c.win ? " won" : " changed");
    }
}

// Stored level numbers are range-checked as they are read: one warning, then the nearest value in
// range, which the store keeps. Whatever they held, no level change overflows.
TEST(LevelProgress, LevelNumbersFromThePreferencesAreRangeCheckedAndTheArithmeticStaysSafe) {
    // The highest level number allowed. TOTAL_LEVEL is a count and not an index, so its own upper
    // limit is one higher.
    constexpr int TOP = game::PlayerPrefsManager::MAX_LEVEL_INDEX;
    struct Case {
        const char* key;
        int stored;
        int reads;
    };
    const Case cases[] = {
        {"LEVEL_SELECTED", INT_MAX, TOP},  {"LEVEL_SELECTED", INT_MIN, 0}, {"LEVEL_SELECTED", -1, 0},
        {"LEVEL_REACHED", INT_MAX, TOP},   {"LEVEL_REACHED", INT_MIN, 0},  {"TOTAL_LEVEL", INT_MIN, 0},
        {"TOTAL_LEVEL", INT_MAX, TOP + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        LoopWorld w;
        // A missing template, so the fallback reads TOTAL_LEVEL too.
        w.level.world.prefs().SetInt("LEVEL_SELECTED", 7);
        // For the LEVEL_SELECTED cases this replaces the 7 stored above; for the other keys the 7
        // stays and leads to the fallback.
        w.level.world.prefs().SetInt(c.key, c.stored);
        const std::size_t warnings = LogCount("\"" + std::string(c.key) + "\" holds");
        w.Start();
        EXPECT_EQ(w.Pref(c.key), c.reads);
        // Exactly one more warning, although the start may read the key several times: the
        // corrected value is written back, so later reads find it in range.
        EXPECT_EQ(LogCount("\"" + std::string(c.key) + "\" holds"), warnings + 1);

        w.loop->NextLevel();
        w.Frames(LOAD_FRAMES);
        // The request is cut to TOP, and the NextLevel after it must stay there. Adding one to an
        // unlimited INT_MAX would overflow, which is undefined for a signed int.
        w.loop->GoToLevel(INT_MAX);
        w.loop->NextLevel();
        w.Frames(LOAD_FRAMES);
        // A win normally raises the reached level to one past the current one, but at the top it
        // has to stay at TOP.
        w.loop->SaveLevelToPref(true);
        EXPECT_EQ(w.loop->CurrentLevelIndex, TOP);
        EXPECT_EQ(w.Pref("LEVEL_REACHED"), TOP);
        // The lower end works the same way: INT_MIN becomes 0, and the step back from there stays
        // at 0.
        w.loop->GoToLevel(INT_MIN);
        w.loop->PrevLevel();
        w.Frames(LOAD_FRAMES);
        EXPECT_EQ(w.loop->CurrentLevelIndex, 0);
        EXPECT_EQ(LogCount("\"" + std::string(c.key) + "\" holds"), warnings + 1)
            << "the store keeps the value in range";
    }
}

TEST(LevelProgress, NextGoesPastTheFrontierAndPrevStopsAtZero) {
    LoopWorld w;
    w.Start();
    w.loop->PrevLevel();
    w.Frames(LOAD_FRAMES);
    EXPECT_EQ(w.loop->CurrentLevelIndex, 0);
    EXPECT_EQ(w.Pref("LEVEL_SELECTED"), 0);
    EXPECT_EQ(w.LoadedLevel(), "Level_0");

    // Two steps without a frame between them. The level number moves at once, from 0 to 1 to 2,
    // and a single load then brings in the last level chosen.
    w.loop->NextLevel();
    w.loop->NextLevel();
    w.Frames(LOAD_FRAMES);
    EXPECT_EQ(w.loop->CurrentLevelIndex, 2);
    EXPECT_EQ(w.LoadedLevel(), "Level_2");
    EXPECT_EQ(w.Pref("LEVEL_REACHED"), 2);
    // Despite its name the flag does not mean level zero: it is set while the current level is the
    // highest reached. Level 2 with 2 reached sets it, and going back to level 1 below clears it.
    EXPECT_TRUE(w.loop->isOnFirstLevel) << "moving past the frontier makes it the frontier";

    w.loop->PrevLevel();
    w.Frames(LOAD_FRAMES);
    EXPECT_EQ(w.loop->CurrentLevelIndex, 1);
    EXPECT_EQ(w.Pref("LEVEL_REACHED"), 2);
    EXPECT_FALSE(w.loop->isOnFirstLevel);
}

TEST(InterstitialGate, CountsZeroToFourAcrossEveryKindOfLevelChangeAndLoadsEachTime) {
    LoopWorld w;
    w.Start();
    // The mix of replays, steps forward and steps back shows that they share one count. The level
    // number only moves between 0 and 1, so a fixture template exists for each load.
    const std::vector<std::function<void()>> changes = {
        [&] { w.loop->Replay(); }, [&] { w.loop->NextLevel(); }, [&] { w.loop->PrevLevel(); },
        [&] { w.loop->Replay(); }, [&] { w.loop->NextLevel(); }, [&] { w.loop->Replay(); },
    };
    std::vector<int> seen;
    for (const auto& change : changes) {
        // Read before the change, so the list holds the value each change finds: the sixth finds 0
        // again and leaves 1 behind.
        seen.push_back(w.Pref(GATE));
        // A replay loads a level of the same name, which would look like no load at all. Renaming
        // the present one makes the exchange visible.
        w.container->transform()->GetChild(0)->gameObject()->name = "old";
        change();
        w.Frames(LOAD_FRAMES + 1);
        EXPECT_EQ(w.LoadedLevel().find("old"), std::string::npos) << "every change loads a level";
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(w.Pref(GATE), 1);

    const int before = w.Pref(GATE);
    w.loop->GoToLevel(2);
    w.Frames(LOAD_FRAMES);
    EXPECT_EQ(w.Pref(GATE), before) << "a jump from the cheat panel passes no gate";
    EXPECT_EQ(w.LoadedLevel(), "Level_2");
}

TEST(InterstitialGate, TheCountCarriesOverFromAnEarlierRun) {
    LoopWorld w;
    // 4 is the last step of the count, so the first replay only wraps it to 0, and it is the
    // second replay that meets the 0.
    w.level.world.prefs().SetInt(GATE, 4);
    w.Start();
    w.loop->Replay();
    EXPECT_EQ(w.Pref(GATE), 0);
    w.loop->Replay();
    EXPECT_EQ(w.Pref(GATE), 1) << "0 asks for the interstitial and starts over";
}

// Ad networks of the world's run that answer quickly: loads take 0.1 s and a full-screen ad runs 1 s.
void QuickAds(engine::World& world, float fill, engine::ads::AdViewer viewer) {
    engine::ads::AdSettings& ads = world.services().Get<engine::ads::AdSimulation>().settings();
    // Starts again from the default settings, so that only the values below differ from them.
    ads = engine::ads::AdSettings{};
    ads.admob.latency = ads.vireo.latency = 0.1f;
    ads.initLatency = 0.1f;
    ads.duration = 1.0f;
    ads.viewer = viewer;
    // A fill rate of 1 lets both networks deliver an ad and 0 lets neither. Callers set this
    // before Start, so the loads made during the first second already follow it.
    ads.admob.fillRate = ads.vireo.fillRate = fill;
}

// At 0 the gate asks for an interstitial and the level loads only once the ad service reports:
// when the ad closes, or, when no network has one, when the failure comes back.
TEST(InterstitialGate, AtZeroTheLoadWaitsForTheInterstitialOrItsFailure) {
    struct Case {
        const char* name;
        float fill;
        bool shows;
    };
    for (const Case& c : {Case{"an ad fills", 1, true}, Case{"no network fills", 0, false}}) {
        SCOPED_TRACE(c.name);
        LoopWorld w;
        QuickAds(w.level.world, c.fill, engine::ads::AdViewer::Watch);
        w.Start();
        w.Seconds(1);  // the networks have loaded what they can
        // Puts the last interstitial a minute into the past, so that a minimum pause between two
        // ads cannot be what keeps this one from showing.
        game::AdsManager::Instance(w.level.world)->lastTimeInterAdShowed =
            static_cast<float>(w.level.world.time().time()) - 60;
        w.container->transform()->GetChild(0)->gameObject()->name = "old";

        w.loop->Replay();
        // The count moves on in the call itself, even though the load it guards is still waiting
        // for the ad.
        EXPECT_EQ(w.Pref(GATE), 1);
        // 22 frames are 0.44 s, longer than the curtain delay. If the old level is still there
        // after that, the ad is holding the load back and not the delay.
        w.Frames(LOAD_FRAMES + 1);
        EXPECT_EQ(w.level.world.Find("/AdOverlay") != nullptr, c.shows);
        if (c.shows) {
            EXPECT_EQ(w.LoadedLevel(), "old") << "the load waits behind the ad";
            // The ad runs for 1 s, and only when it closes does the ordinary load with its curtain
            // delay begin, hence the further frames.
            w.Seconds(1.0);
            w.Frames(LOAD_FRAMES + 1);
            EXPECT_TRUE(engine::Log::Contains("Interstitial ad full screen content closed."));
        } else {
            EXPECT_TRUE(engine::Log::Contains("=== Vireo Ads show failed: Interstitial_Android - NOT_READY"));
        }
        EXPECT_EQ(w.LoadedLevel(), "Level_0");
    }
}

// Skipping goes on one level only after a video watched to the end; a skipped video or none at
// all (with the ad service's toast) leaves the player on the level.
TEST(SkipLevel, OnlyAFinishedVideoSkipsTheLevel) {
    struct Case {
        const char* name;
        engine::ads::AdViewer viewer;
        float fill;
        bool skips;
        bool toast;
    };
    const Case cases[] = {{"finished", engine::ads::AdViewer::Watch, 1, true, false},
                          {"skipped", engine::ads::AdViewer::Skip, 1, false, false},
                          {"failed", engine::ads::AdViewer::Watch, 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the world because the callback below writes to it by reference, and so
        // it must outlive whatever may still call it.
        std::vector<std::string> toasts;
        LoopWorld w;
        game::AdsManager::Instance(w.level.world)->showToast = [&](const std::string& text) {
            toasts.push_back(text);
        };
        QuickAds(w.level.world, c.fill, c.viewer);
        w.Start();
        // One second lets both networks start up and finish loading, at 0.1 s a step, before a
        // video is asked for.
        w.Seconds(1);

        w.loop->SkipLevel();
        // Two seconds cover the 1 s video and its report; the frames after it cover the load that
        // a finished video sets off.
        w.Seconds(2);
        w.Frames(LOAD_FRAMES + 1);
        std::vector<std::string> events;
        for (const engine::AnalyticsEvent& e : w.level.world.analytics().Events()) events.push_back(e.name);
        // The tap itself is logged first in the three cases, while "ads_skip_level" follows only
        // when the video was watched to the end.
        EXPECT_EQ(events.front(), "skip_level");
        EXPECT_EQ(std::count(events.begin(), events.end(), "ads_skip_level"), c.skips ? 1 : 0);
        EXPECT_EQ(w.loop->CurrentLevelIndex, c.skips ? 1 : 0);
        EXPECT_EQ(w.Pref("LEVEL_SELECTED"), c.skips ? 1 : 0);
        EXPECT_EQ(w.LoadedLevel(), c.skips ? "Level_1" : "Level_0");
        EXPECT_EQ(toasts,
                  c.toast ? std::vector<std::string>{"Video ads not ready now"} : std::vector<std::string>{});
    }
}

// A second tap on Skip before the first video opened neither reaches the network nor counts as a
// second skip.
TEST(SkipLevel, ASecondTapBeforeTheVideoOpensIsNoSecondSkip) {
    // The two networks take turns at being asked first, as the second tap must be ignored on
    // either path.
    for (const bool admobFirst : {false, true}) {
        SCOPED_TRACE(admobFirst ? "admob first" : "vireo first");
        LoopWorld w;
        QuickAds(w.level.world, 1, engine::ads::AdViewer::Watch);
        game::AdsManager::Instance(w.level.world)->showAdmobAdsFirst = admobFirst;
        w.Start();
        w.Seconds(1);

        w.loop->SkipLevel();
        // No frame runs between the two calls, so the first video cannot have opened yet. If both
        // counted, the level would end at 2 instead of 1.
        w.loop->SkipLevel();
        w.Seconds(2);
        w.Frames(LOAD_FRAMES + 1);
        std::vector<std::string> events;
        for (const engine::AnalyticsEvent& e : w.level.world.analytics().Events()) events.push_back(e.name);
        EXPECT_EQ(std::count(events.begin(), events.end(), "skip_level"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "ads_skip_level"), 1);
        EXPECT_EQ(w.loop->CurrentLevelIndex, 1);
        EXPECT_FALSE(engine::Log::Contains("Another full-screen ad is showing"));
        EXPECT_FALSE(engine::Log::Contains("Another ad is showing"));
    }
}

// The countdown starts at 19 and drops by one with each replay that counts. At level 9 it reaches
// 15 after 4 replays, 10 after 9 and 5 after 14, and 22 replays leave 19 - 22 = -3. A game already
// rated never counts down.
TEST(RateUs, TheCountdownRunsFromLevelNineOnlyAndOffersAtFifteenTenAndFive) {
    struct Case {
        int level;
        int rated;
        std::vector<int> offeredAt;
        int countdownAfter;
    };
    const std::vector<Case> cases = {
        {8, 0, {}, 19},
        {9, 0, {15, 10, 5}, -3},
        {12, 1, {}, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.rated ? ", rated" : ""));
        LoopWorld w;
        w.level.world.prefs().SetInt("LEVEL_SELECTED", c.level);
        // Levels 8, 9 and 12 have no fixture template, so the start falls back to level 0 or 1.
        // The countdown still goes by the requested level.
        w.level.world.prefs().SetInt("TOTAL_LEVEL", 3);
        w.level.world.prefs().SetInt("isGameRated", c.rated);
        w.Start();
        std::vector<int> offered;
        // No frame is stepped in this loop: the countdown and the offer happen inside the replay
        // call, so the loads do not have to finish.
        for (int i = 0; i < 22; ++i) {
            w.loop->Replay();
            if (w.rateUs->gameObject()->activeSelf()) {
                offered.push_back(w.loop->popupRateShowCountDown);
                // Hidden again after each offer, as otherwise the popup would stay active and
                // count as offered on the replays that follow.
                w.rateUs->gameObject()->SetActive(false);
            }
        }
        w.loop->PrevLevel();
        w.loop->GoToLevel(c.level);
        EXPECT_EQ(offered, c.offeredAt);
        EXPECT_EQ(w.loop->popupRateShowCountDown, c.countdownAfter) << "PrevLevel and GoToLevel do not count";
    }
}

// ---------------------------------------------------------------------------------------------
// Completion and reward

TEST(LevelComplete, TheFinishFreezesThePlayerAndAfterOneRealSecondShowsThePopupAndRecordsProgress) {
    LoopWorld w;
    w.Start();
    engine::GameObject* finish = w.container->transform()->Find("Level_0/Finish")->gameObject();
    // A second collider of the player enters in the same step.
    auto* feet = w.level.playerObject->AddComponent<engine::BoxCollider2D>();
    // The finish is now entered by two colliders at once, and the count below must still rise by
    // one only.
    feet->SetSize({0.5f, 0.2f});
    feet->SetOffset({0.0f, -0.3f});
    const std::size_t completions = LogCount("firebase: complete_level 0");
    // The finish covers x 5.5 to 6.5 and y 0 to 1, so this puts the player right into it.
    w.controller->SetPosition({6, 0.41f, 0});
    w.Frames(2);
    EXPECT_EQ(LogCount("firebase: complete_level 0") - completions, 1u);
    EXPECT_EQ(w.loop->levelState, game::LevelState::Complete);
    EXPECT_TRUE(finish->GetComponent<game::Finish>()->levelCompleted);
    EXPECT_EQ(w.Movement().CurrentCharacterAction(), game::CharacterActionState::sit);
    EXPECT_FALSE(w.Movement().CanMove());
    EXPECT_EQ(w.Body().bodyType, engine::RigidbodyType2D::Static);
    // The player now hangs under an object of the level. It has to be detached before that level
    // is destroyed, or it would be destroyed along with it.
    EXPECT_EQ(w.level.playerObject->transform()->parent(), finish->transform());

    // The wait is real time: a paused game still gets its popup.
    w.level.world.time().SetTimeScale(0);
    // 45 frames after the 2 already run make 0.94 s, just under the second. The 6 frames below
    // bring it to 1.06 s.
    w.Frames(COMPLETE_FRAMES - 6);
    EXPECT_FALSE(w.popup->gameObject()->activeSelf());
    // Touching the finish does not record the progress yet; it is stored together with the popup.
    EXPECT_EQ(w.Pref("LEVEL_REACHED"), 0);
    w.Frames(6);
    EXPECT_TRUE(w.popup->gameObject()->activeSelf());
    EXPECT_EQ(w.popup->coinReceive, 100);
    EXPECT_EQ(w.Pref("LEVEL_REACHED"), 1);
    EXPECT_EQ(w.camera->follow.Get(), w.level.playerObject->transform());
    // Half the usual size of 14, so the camera moves in on the player while the popup is up; the
    // next level change sets it back.
    EXPECT_FLOAT_EQ(w.camera->orthographicSize, 7.0f);
    w.level.world.time().SetTimeScale(1);

    // Needs the time scale of 1 restored above, since the finish places the player after 0.3 s of
    // game time.
    w.Seconds(0.5);
    const glm::vec3 local = w.level.playerObject->transform()->localPosition();
    EXPECT_EQ(w.level.playerObject->transform()->parent(), finish->transform());
    EXPECT_NEAR(glm::distance(local, glm::vec3(0, 0.4f, 0)), 0.0f, 1e-4f)
        << "still on the finish after 0.3 s";

    // The next level takes the player off the finish before the old level goes.
    w.loop->NextLevel();
    // These checks run before a frame is stepped: the popup, the camera and the player's parent
    // are put back by the call itself, while the old level is still there.
    EXPECT_FALSE(w.popup->gameObject()->activeSelf());
    EXPECT_EQ(w.camera->follow.Get(), nullptr);
    EXPECT_FLOAT_EQ(w.camera->orthographicSize, 14.0f);
    EXPECT_EQ(w.level.playerObject->transform()->parent(), nullptr);
    w.Frames(LOAD_FRAMES);
    ASSERT_FALSE(w.level.playerObject->IsDestroyed());
    EXPECT_EQ(w.LoadedLevel(), "Level_1");
    EXPECT_EQ(w.Body().bodyType, engine::RigidbodyType2D::Dynamic);
    EXPECT_TRUE(w.Movement().CanMove());
    // Still 1: the win had already raised it, and entering level 1 adds nothing.
    EXPECT_EQ(w.Pref("LEVEL_REACHED"), 1);
}

TEST(LevelComplete, ALevelChangeRightAfterTheFinishTakesThePlayerAlongToTheNextLevel) {
    struct Case {
        const char* what;
        std::function<void(PlaySceneManager&)> change;
        bool resetsPlayer;
    };
    const std::vector<Case> cases = {
        {"a jump to another level", [](PlaySceneManager& loop) { loop.GoToLevel(1); }, true},
        // SetupLevel does not reset the player first: the load itself takes it off the old level.
        {"a setup of the selected level", [](PlaySceneManager& loop) { loop.SetupLevel(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopWorld w;
        w.Start();
        w.controller->SetPosition({6, 0.41f, 0});
        w.Frames(2);
        ASSERT_EQ(w.loop->levelState, game::LevelState::Complete);
        // Unlike a plain pointer this reference can be tested after the object is gone, so the
        // test can tell when the old level has destroyed the player.
        const engine::Ref<engine::GameObject> player(w.level.playerObject);
        c.change(*w.loop);
        // Past the finish's second placing (0.3 s), before the load (0.4 s).
        w.Frames(17);
        if (c.resetsPlayer) {
            EXPECT_EQ(w.level.playerObject->transform()->parent(), nullptr)
                << "the finish's second placing does not take it back";
        }
        // The remaining 4 frames complete the load. Afterwards both kinds of change must have the
        // player free of the old level.
        w.Frames(LOAD_FRAMES - 17);
        ASSERT_TRUE(player) << "the old level took the player with it";
        EXPECT_EQ(w.level.playerObject->transform()->parent(), nullptr);
        EXPECT_NEAR(glm::distance(w.level.Position(), w.SpawnPoint()), 0.0f, 0.05f);
        // Long enough for the popup wait of the abandoned finish to run out, which must do the
        // player no harm in the new level.
        w.Frames(COMPLETE_FRAMES);
        EXPECT_TRUE(player);
    }
}

TEST(LevelComplete, TheFinishTouchedWhileDyingDoesNothingAndCompletesAfterTheRespawn) {
    LoopWorld w;
    w.Start();
    game::Finish* finish =
        w.container->transform()->Find("Level_0/Finish")->gameObject()->GetComponent<game::Finish>();

    // Dying with the collider still on (the flag alone guards the finish).
    w.life->SetIsDying(true);
    w.controller->SetPosition({6, 0.41f, 0});
    w.Frames(2);
    EXPECT_FALSE(finish->levelCompleted);
    EXPECT_EQ(w.loop->levelState, game::LevelState::Playing);
    w.life->SetIsDying(false);
    // Takes the player off the finish again with the flag cleared, so that the next approach is a
    // new contact and not the old one going on.
    w.controller->SetPosition({-4, 0.41f, 0});
    w.Frames(2);

    // A real death on the way in.
    w.life->Die();
    w.controller->SetPosition({6, 0.41f, 0});
    w.Frames(5);
    EXPECT_FALSE(finish->levelCompleted);
    // One second until the death's restart, then the load. The collider is back on only after
    // both.
    w.Seconds(1.0);
    w.Frames(LOAD_FRAMES);
    ASSERT_FALSE(w.life->IsDying());
    // Looked up again because the restart has replaced the level, and the finish found earlier was
    // destroyed with it.
    finish = w.container->transform()->Find("Level_0/Finish")->gameObject()->GetComponent<game::Finish>();
    w.controller->SetPosition({6, 0.41f, 0});
    w.Frames(2);
    EXPECT_TRUE(finish->levelCompleted);
    EXPECT_EQ(w.loop->levelState, game::LevelState::Complete);
}

TEST(LevelReward, TheFrontierPaysOneHundredAReplayAThirdAndTheVideoMakesEitherThreeTimes) {
    // `shown` is what the call returns and `credited` what reaches the coin total. With the video
    // the plain payout is left out of the credit: 300 - 100 = 200 at the frontier and 100 - 33 =
    // 67 on a replay, where a third of 100 is cut to 33.
    struct Case {
        bool frontier;
        bool video;
        int shown;
        int credited;
    };
    const std::vector<Case> cases = {
        {true, false, 100, 100},
        {true, true, 300, 200},
        {false, false, 33, 33},
        {false, true, 100, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frontier ? "frontier" : "replayed") + (c.video ? " with video" : ""));
        LoopWorld w;
        // Level 0 is played while 2 has been reached, which makes it a replayed level.
        if (!c.frontier) w.level.world.prefs().SetInt("LEVEL_REACHED", 2);
        w.Start();
        EXPECT_EQ(w.loop->isOnFirstLevel, c.frontier);
        const int before = w.Coins();
        EXPECT_EQ(w.loop->ReceiveReward(c.video), c.shown);
        w.LetCoinsLand();
        EXPECT_EQ(w.Coins() - before, c.credited);
        EXPECT_EQ(w.loop->CoinReward(), 100);
    }
}

TEST(LevelReward, BonusRewardTriplesOnceForTheSceneAndEveryLoadResetsTheBase) {
    LoopWorld w;
    w.Start();
    const int before = w.Coins();
    w.loop->BonusReward();
    // The second call must pay nothing: the total rises by 3 x 100 = 300 and not by 600.
    w.loop->BonusReward();
    w.LetCoinsLand();
    EXPECT_EQ(w.Coins() - before, 300);
    EXPECT_EQ(w.loop->CoinReward(), 100);

    w.loop->SetCoinReward(40);
    w.loop->Replay();
    // The base is back to 100 as soon as the replay is called, before the level has loaded.
    EXPECT_EQ(w.loop->CoinReward(), 100);
    w.Frames(LOAD_FRAMES);
    // The flag survives the reload, which is why the bonus can be had once in a scene and not once
    // for each level.
    EXPECT_TRUE(w.loop->isRewardBonused);
}

// ---------------------------------------------------------------------------------------------
// Death and respawn

TEST(PlayerDeath, TwoTrapsTouchedInOneStepGiveOneDeathOneLifeAndOneReplay) {
    LoopWorld w;
    w.Start();
    w.level.Land();
    const int lives = w.Lives();
    // The counts are taken before the spikes exist, so the differences below belong to this death
    // alone.
    const std::size_t deaths = LogCount("Die here");
    const std::size_t replays = LogCount("firebase: restart_level 0");
    const int gate = w.Pref(GATE);
    // Two spikes just under the character's feet, one under each half.
    const glm::vec2 p = w.level.Position();
    for (float dx : {-0.3f, 0.3f}) {
        engine::GameObject* spike = w.level.AddBlock("Spike", {p.x + dx, p.y + 0.1f}, {0.5f, 0.5f});
        spike->tag = "Trap";
        // Part of the level, so the replay takes them away.
        spike->transform()->SetParent(w.container->transform()->GetChild(0), true);
    }
    w.Frames(1);
    EXPECT_TRUE(w.life->IsDying());
    // Taken right after the death, to show that the body stays put with its gravity, speed and
    // collider switched off.
    const glm::vec2 died = w.level.Position();

    // Hanging invisible where it died, the camera shaking, the burst playing.
    w.Frames(10);
    EXPECT_NEAR(glm::distance(w.level.Position(), died), 0.0f, 1e-4f);
    EXPECT_EQ(w.level.Velocity(), glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(w.Body().gravityScale, 0.0f);
    EXPECT_FALSE(w.level.playerObject->GetComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_FALSE(w.Movement().enabled());
    EXPECT_FALSE(w.Movement().CanMove());
    EXPECT_EQ(w.level.playerObject->GetComponent<engine::SpriteRenderer>()->color.a, 0.0f);
    EXPECT_FLOAT_EQ(w.camera->noise.amplitudeGain, 10.0f);
    EXPECT_TRUE(
        w.level.playerObject->transform()->Find("DieEffectPlane/DieEffect")->gameObject()->activeSelf());
    EXPECT_EQ(w.level.SoundRequests("characterDeath"), 1);
    EXPECT_EQ(w.Lives(), lives - 1) << "the life is taken at once";

    // Far longer than the one second wait and the load together, so a second death or replay would
    // have shown up by now.
    w.Seconds(3.0);
    EXPECT_EQ(LogCount("Die here") - deaths, 1u);
    EXPECT_EQ(w.Lives(), lives - 1);
    EXPECT_EQ(LogCount("firebase: restart_level 0") - replays, 1u);
    // A death restarts through the ordinary replay and therefore moves the interstitial count on
    // by one.
    EXPECT_EQ(w.Pref(GATE), gate + 1);
    EXPECT_FLOAT_EQ(w.camera->noise.amplitudeGain, 0.0f);
    EXPECT_FALSE(w.life->IsDying());
}

TEST(PlayerDeath, AfterOneSecondTheLevelRestartsAtItsSpawnVisibleAndAlive) {
    LoopWorld w;
    w.Start();
    w.level.Key("d", true);
    // Runs away from the spawn first; otherwise the position check after the restart would hold
    // without a restart.
    w.Seconds(0.5);
    w.level.Key("d", false);
    const glm::vec2 spawn = w.SpawnPoint();
    ASSERT_GT(w.level.Position().x, spawn.x + 1.0f);
    w.life->Die();
    // 49 frames are just short of the second, and the 2 frames below take it to 1.02 s.
    w.Seconds(0.98);
    EXPECT_TRUE(w.life->IsDying()) << "the replay waits a whole second";
    w.Seconds(0.04);
    EXPECT_EQ(w.loop->levelState, game::LevelState::Playing);
    w.Frames(LOAD_FRAMES);
    EXPECT_FALSE(w.life->IsDying());
    EXPECT_NEAR(glm::distance(w.level.Position(), spawn), 0.0f, 0.05f);
    EXPECT_TRUE(w.level.playerObject->GetComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_EQ(w.level.playerObject->GetComponent<engine::SpriteRenderer>()->color, engine::Color(1, 1, 1, 1));
    EXPECT_TRUE(w.Movement().enabled());
    EXPECT_TRUE(w.Movement().CanMove());
    EXPECT_EQ(w.Movement().CurrentCharacterAction(), game::CharacterActionState::idle);
    EXPECT_FLOAT_EQ(w.Body().gravityScale, 4.0f);
}

// A level change made while a death waits out its second (the pause menu's restart, the skip,
// the cheat panel's level choice) takes the place of the death's own restart, and leaving for the
// menu drops it: the level is neither loaded twice nor restarted on the way out.
TEST(PlayerDeath, ALevelChangeDuringTheDeathsSecondTakesThePlaceOfItsRestart) {
    enum class Change { Replay, Next, GoTo, Home };
    struct Case {
        Change change;
        double after;
        const char* level;
        // By how much the change moves the interstitial count. Replay and next pass the gate, the
        // jump to a level does not, and leaving for the menu loads nothing.
        int gated;
    };
    for (const Case c : {Case{Change::Replay, 0.1, "Level_0", 1}, Case{Change::Replay, 0.9, "Level_0", 1},
                         Case{Change::Next, 0.5, "Level_1", 1}, Case{Change::GoTo, 0.5, "Level_2", 0},
                         Case{Change::Home, 0.9, "Level_0", 0}}) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.after << " s after the death");
        LoopWorld w;
        // Starting from 1 keeps the gate from meeting 0, where the load would wait for an ad.
        w.level.world.prefs().SetInt(GATE, 1);
        auto* pause = w.level.world.CreateGameObject("Pause")->AddComponent<game::PauseManager>();
        w.Start();
        const int lives = w.Lives();
        w.life->Die();
        // The waits of 0.1 to 0.9 s all end before the death's own restart is due at 1 s, so both
        // would happen if the change did not replace it.
        w.Seconds(c.after);
        switch (c.change) {
            case Change::Replay:
                w.loop->Replay();
                break;
            case Change::Next:
                w.loop->NextLevel();
                break;
            case Change::GoTo:
                w.loop->GoToLevel(2);
                break;
            case Change::Home:
                // No HUD here to change the scene: what is left is what the leaving does.
                pause->HomeMenu();
                break;
        }
        w.Seconds(3.0);
        // A gated change leaves 2. Had the death's restart followed as well, the count would be 3.
        EXPECT_EQ(w.Pref(GATE), 1 + c.gated) << "one level change, not two";
        EXPECT_EQ(w.LoadedLevel(), c.level);
        EXPECT_EQ(w.life->IsDying(), c.change == Change::Home) << "no restart on the way out";
        EXPECT_EQ(w.Lives(), lives - 1);
    }
}

// A dash cut short by a death (into a spike, say) does not go on from the spawn after the restart.
TEST(PlayerDeath, ADashCutShortByTheDeathEndsWithIt) {
    LoopWorld w;
    w.Start();
    w.level.Land();
    w.Frames(60);  // past the dash cooldown
    w.level.Tap("leftShift");
    w.Frames(2);
    ASSERT_TRUE(w.Movement().isDashing);
    w.life->Die();
    w.Seconds(1.0);
    w.Frames(LOAD_FRAMES + 2);
    ASSERT_FALSE(w.life->IsDying());
    ASSERT_TRUE(w.Movement().CanMove());
    const glm::vec2 spawn = w.SpawnPoint();
    // The load is over by now. These 0.2 s give a dash that was still going time to carry the
    // character off before its position is checked.
    w.Frames(10);
    EXPECT_FALSE(w.Movement().isDashing);
    EXPECT_NEAR(w.level.Position().x, spawn.x, 0.05f) << "the character dashed off from the spawn";
}

TEST(PlayerDeath, GodModeRefusesEveryDeathWithItsLogLine) {
    LoopWorld w;
    w.Start();
    // The cheat panel's god mode, as the loop would hand it on.
    w.level.HandContext().cheatMode = true;
    const int lives = w.Lives();
    const std::size_t mark = engine::Log::Lines().size();
    w.life->Die();
    // Twice the usual wait before a restart, so a replay that was set off after all would have
    // moved the interstitial count.
    w.Seconds(2.0);
    EXPECT_TRUE(LogHas(mark, "cheat is enabling"));
    EXPECT_FALSE(LogHas(mark, "Die here"));
    EXPECT_FALSE(w.life->IsDying());
    EXPECT_EQ(w.Lives(), lives);
    EXPECT_EQ(w.Pref(GATE), 0) << "no replay";
}

TEST(PlayerDeath, ADeathWithNoLivesLeftStillRestartsAndTheCountGoesBelowZero) {
    LoopWorld w;
    w.Start();
    // Works on a copy of the user data, which takes effect only when it is handed back.
    game::UserData data = w.user->userData();
    data.LifeCount = 0;
    w.user->SetUserData(data);
    w.life->Die();
    w.Seconds(1.0);
    w.Frames(LOAD_FRAMES);
    // The count is not held at zero: 0 minus one life gives -1, and the restart goes ahead all the
    // same.
    EXPECT_EQ(w.Lives(), -1);
    EXPECT_FALSE(w.life->IsDying());
}

TEST(PlayerDeath, OnAFlipLevelTheRestartIsUprightAndFallsWithTheLevelGravity) {
    LoopWorld w;
    w.level.world.prefs().SetInt("LEVEL_SELECTED", 2);
    w.Start();
    ASSERT_EQ(w.LoadedLevel(), "Level_2");
    // The spawn hangs 3 units above the floor, so the character has to reach the ground before the
    // jump.
    w.level.Land();
    w.level.Tap("space");
    w.Seconds(1.0);
    ASSERT_LT(w.Body().gravityScale, 0.0f) << "the jump flipped gravity";
    // The ceiling's underside is at y 8, so a height above 5 shows that the character went up to
    // it and did not just hop.
    ASSERT_GT(w.level.Position().y, 5.0f);

    w.life->Die();
    w.Seconds(1.0);
    w.Frames(LOAD_FRAMES);
    const glm::quat rotation = w.level.playerObject->transform()->rotation();
    // A quaternion and its negative stand for the same rotation, so the absolute value of the dot
    // product is compared. A value of 1 means no rotation at all.
    EXPECT_NEAR(std::abs(glm::dot(rotation, glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(w.Body().gravityScale, 4.0f);
    EXPECT_FALSE(w.Movement().isFlip);
    w.Frames(5);
    EXPECT_LT(w.level.Velocity().y, 0.0f) << "falls down from the spawn";
}

TEST(PlayerDeath, ATrapTagKillsOnContactWhateverElseTheObjectIs) {
    LoopWorld w;
    w.Start();
    w.level.Land();
    engine::GameObject* wall = w.level.AddBlock("Wall", w.level.Position() + glm::vec2(2.0f, 0.5f), {1, 1});
    w.level.Key("d", true);
    w.Seconds(0.6);
    EXPECT_FALSE(w.life->IsDying()) << "an untagged wall only stops the character";
    w.level.Key("d", false);
    wall->tag = "Trap";
    // The character was already against the wall when the tag changed. Setting it back to 0.95
    // from the wall's centre makes it walk into the wall anew with the tag in place.
    w.controller->SetPosition({wall->transform()->position().x - 0.95f, w.level.Position().y, 0.0f});
    w.level.Key("d", true);
    w.Seconds(0.3);
    EXPECT_TRUE(w.life->IsDying());
    w.level.Key("d", false);
    w.Frames(1);
}

// ---------------------------------------------------------------------------------------------
// The safety net around the level

// Puts the character at `at`, held there (no gravity, no speed) until something else moves it.
void HoldAt(LoopWorld& w, glm::vec2 at) {
    // The zero gravity lasts until a load or a respawn sets the scale again, so stepping frames
    // does not let the character fall out of its place.
    w.Body().SetGravityScale(0);
    w.Body().SetVelocity({0.0f, 0.0f});
    w.Body().SetPosition(at);
}

TEST(OutOfBounds, TwoUnitsPastTheViewTheCharacterDiesOnceWithAWarningNamingTheLevel) {
    using game::LevelArea;
    const glm::vec2 lo = LevelArea::VIEW_MIN, hi = LevelArea::VIEW_MAX, mid = LevelArea::VIEW_CENTER;
    // The cases lie 0.1 to either side of the 2 unit margin: 1.9 past the edge must be survived
    // and 2.1 must kill. The last one is far out on both axes at once and still counts as one
    // death.
    const struct {
        const char* where;
        glm::vec2 at;
        bool dies;
    } cases[] = {
        {"left, inside the margin", {lo.x - 1.9f, mid.y}, false},
        {"left, past it", {lo.x - 2.1f, mid.y}, true},
        {"right, inside the margin", {hi.x + 1.9f, mid.y}, false},
        {"right, past it", {hi.x + 2.1f, mid.y}, true},
        {"below, inside the margin", {mid.x, lo.y - 1.9f}, false},
        {"below, past it", {mid.x, lo.y - 2.1f}, true},
        {"above, past it", {mid.x, hi.y + 2.1f}, true},
        {"far out on a corner", {lo.x - 300.0f, lo.y - 300.0f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        LoopWorld w;
        w.Start();
        const int lives = w.Lives();
        const std::size_t warnings = LogCount("=== The player left Level_0 at");
        HoldAt(w, c.at);
        // Five frames outside and not just one, so a warning or a lost life repeated in each frame
        // would show in the counts.
        w.Frames(5);
        EXPECT_EQ(w.life->IsDying(), c.dies);
        EXPECT_EQ(w.Lives(), lives - (c.dies ? 1 : 0));
        EXPECT_EQ(LogCount("=== The player left Level_0 at") - warnings, c.dies ? 1u : 0u);
        // The rest follows the restart after a death, which the cases inside the margin never
        // reach.
        if (!c.dies) continue;
        w.Seconds(1.0);
        w.Frames(LOAD_FRAMES);
        EXPECT_FALSE(w.life->IsDying()) << "the level restarts as after any death";
        EXPECT_NEAR(glm::distance(w.level.Position(), w.SpawnPoint()), 0.0f, 0.05f);
    }
}

TEST(OutOfBounds, BetweenLevelsNothingIsWatched) {
    LoopWorld w;
    HoldAt(w, {0.0f, 100.0f});
    int frames = 0;
    // Steps until the level appears, for at most 42 frames, so a load that never comes ends the
    // loop and fails the check below.
    for (; w.LoadedLevel().empty() && frames < 2 * LOAD_FRAMES; ++frames) {
        EXPECT_FALSE(w.life->IsDying());
        w.Frames(1);
    }
    // Makes sure the loop really ran for more than 10 frames; with the level there at once, the
    // check inside it would have tested nothing.
    ASSERT_GT(frames, LOAD_FRAMES / 2) << "the curtain delay passed with the character far out";
    ASSERT_EQ(w.LoadedLevel(), "Level_0");
    w.Frames(2);
    EXPECT_FALSE(w.life->IsDying()) << "the load put the character at the spawn";
}

TEST(OutOfBounds, InGodModeTheRefusedDeathWarnsOncePerTimeOut) {
    LoopWorld w;
    w.Start();
    // The cheat panel's god mode on the loaded level, as the loop would hand it on.
    testing_support::FakePlayerContext& context = w.level.HandContext();
    context.cheatMode = true;
    // The context handed in takes the place of the loop's own, so it has to name the level that
    // the loop has loaded.
    context.levelDescriptor = w.loop->levelManager;
    // 5 units past the lower left corner on both axes, well beyond the margin of 2.
    const glm::vec2 out = game::LevelArea::VIEW_MIN - glm::vec2(5.0f);
    const std::size_t warnings = LogCount("=== The player left Level_0");
    HoldAt(w, out);
    // The refused death leaves the character outside for 30 frames, and yet only the first of them
    // may warn.
    w.Frames(30);
    EXPECT_EQ(LogCount("=== The player left Level_0") - warnings, 1u);
    EXPECT_FALSE(w.life->IsDying());
    // Coming back into the view is what makes the next way out count as a new one.
    HoldAt(w, game::LevelArea::VIEW_CENTER);
    w.Frames(2);
    HoldAt(w, out);
    w.Frames(2);
    EXPECT_EQ(LogCount("=== The player left Level_0") - warnings, 2u) << "back in, then out again";
}

// ---------------------------------------------------------------------------------------------
// Cheat panel

// The developer panel in the loop's world, with its label and level field; hidden while it is
// put together, as the HUD's developer section is.
struct CheatWorld : LoopWorld {
    // The base is built first, so the panel joins a complete scene without a curtain. It goes
    // active only after the label and the field are attached, so it never runs without them.
    CheatWorld() {
        engine::GameObject* panel = level.world.CreateGameObject("Cheat");
        panel->SetActive(false);
        cheat = panel->AddComponent<game::CHEAT>();
        cheat->cheatSwitchTxt =
            level.world.CreateGameObject("Label", panel->transform())->AddComponent<engine::Text>();
        field = level.world.CreateGameObject("Level", panel->transform())->AddComponent<engine::InputField>();
        cheat->levelInputField = field;
        panel->SetActive(true);
    }
    const std::string& Label() const { return cheat->cheatSwitchTxt->text; }

    game::CHEAT* cheat = nullptr;
    engine::InputField* field = nullptr;
};

TEST(CheatPanel, EachPressFlipsGodModeAndPaysFiveHundredAndTwoPressesGiveTheMovementBack) {
    CheatWorld w;
    w.Start();
    // The label before the first press has no space after the colon, unlike the ones written by a
    // press. The comparisons are exact, so both forms matter.
    EXPECT_EQ(w.Label(), "God mode:False");
    const int coins = w.Coins();
    // The values before god mode, to check that the second press undoes the changes of the first
    // one.
    const int jumps = w.Movement().maxAirJumpCnt;
    const float cooldown = w.Movement().dashCooldownDuration;
    const float speed = w.Movement().dashSpeed;

    w.cheat->SwitchOnOffCheat();
    EXPECT_EQ(w.Label(), "God mode: True");
    EXPECT_EQ(w.Movement().maxAirJumpCnt, jumps + 99999);
    EXPECT_EQ(w.Coins(), coins) << "the coins are credited as they land";
    w.LetCoinsLand();
    EXPECT_EQ(w.Coins(), coins + 500);

    // God mode reaches the death logic through the loop's own context.
    const int lives = w.Lives();
    w.life->Die();
    // Longer than the second a death waits, so a restart would have begun by now.
    w.Seconds(1.5);
    EXPECT_FALSE(w.life->IsDying());
    EXPECT_EQ(w.Lives(), lives);

    w.cheat->SwitchOnOffCheat();
    EXPECT_EQ(w.Label(), "God mode: False");
    w.LetCoinsLand();
    // Switching god mode off pays as well, so two presses add 2 x 500.
    EXPECT_EQ(w.Coins(), coins + 1000);
    EXPECT_EQ(w.Movement().maxAirJumpCnt, jumps);
    // Compared with a tolerance, since undoing a change in floating point need not give back
    // exactly the same bits.
    EXPECT_NEAR(w.Movement().dashCooldownDuration, cooldown, 1e-4f);
    EXPECT_NEAR(w.Movement().dashSpeed, speed, 1e-4f);
    w.life->Die();
    // No frame has passed since the call: the death counts at once.
    EXPECT_TRUE(w.life->IsDying()) << "god mode off: deaths count again";
}

TEST(CheatPanel, GoToLevelTakesOnlyADecimalNumberAndBadTextChangesNothing) {
    CheatWorld w;
    w.Start();
    // Each text breaks the number form in its own way: nothing at all, a sign alone, letters, a
    // letter after the digit, a space before or after, a plus sign, a hex prefix, and a value too
    // large for a 32-bit int.
    for (const char* bad : {"", "-", "abc", "2x", " 2", "2 ", "+2", "0x2", "99999999999"}) {
        SCOPED_TRACE(bad);
        w.field->text = bad;
        // The log line quotes the text of the field, so the count is tied to this very input and
        // must rise by one for one press.
        const std::size_t errors = LogCount("CHEAT: the level field holds \"" + std::string(bad) +
                                            "\", not a decimal level number; no level change");
        w.cheat->GoToLevel();
        w.Frames(LOAD_FRAMES);
        EXPECT_EQ(w.Pref("LEVEL_SELECTED"), 0);
        EXPECT_EQ(w.LoadedLevel(), "Level_0");
        EXPECT_EQ(LogCount("CHEAT: the level field holds \"" + std::string(bad) +
                           "\", not a decimal level number; no level change"),
                  errors + 1);
    }
    // A good number still works after the refused ones, so the bad texts have left nothing behind
    // in the panel.
    w.field->text = "2";
    w.cheat->GoToLevel();
    w.Frames(LOAD_FRAMES);
    EXPECT_EQ(w.Pref("LEVEL_SELECTED"), 2);
    EXPECT_EQ(w.LoadedLevel(), "Level_2");
}

TEST(CheatPanel, WithoutAPlaySceneControllerTheLevelOperationsDoNothing) {
    // A bare test level with a player and no level loop, so the panel finds nothing to pass its
    // calls on to.
    PlayerTestLevel level;
    game::CHEAT* cheat = level.world.CreateGameObject("Cheat")->AddComponent<game::CHEAT>();
    engine::InputField* field = level.world.CreateGameObject("Level")->AddComponent<engine::InputField>();
    cheat->levelInputField = field;
    // A valid number, so GoToLevel cannot stop at the text check and has to cope with the missing
    // loop.
    field->text = "3";
    level.Frames(1);
    cheat->NextLevel();
    cheat->PreviousLevel();
    cheat->GoToLevel();
    level.Frames(2);
    // Asks for the key itself, because reading its value with a default of 0 would hide a stored
    // 0.
    EXPECT_FALSE(level.world.prefs().HasKey("LEVEL_SELECTED"));
}

}  // namespace
