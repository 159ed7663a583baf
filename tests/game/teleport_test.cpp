#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Player/PlayerLife.h"
#include "game/Player/PlayerMovement.h"
#include "game/Trap/ArcMovement.h"
#include "game/Trap/Portal.h"
#include "game/Trap/Teleport.h"
#include "tests/support/LevelAssets.h"
#include "tests/support/PlayerTestLevel.h"
#include "tests/support/RunGame.h"

using testing_support::PlayerTestLevel;

namespace {

constexpr float STEP = static_cast<float>(PlayerTestLevel::STEP);
// Where the two portals stand: their centres 0.75 above the floor, as a portal standing on it.
const glm::vec2 PORTAL_0{2.0f, 0.75f};
const glm::vec2 PORTAL_1{12.0f, 0.75f};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

glm::vec2 At(const engine::Transform* t) {
    return glm::vec2(t->position());
}

// A floor (top at y 0), an audio manager counting the sounds asked of it, the player standing at
// x -6 and a teleport template with its portals at PORTAL_0 and PORTAL_1.
struct TeleportLevel {
    PlayerTestLevel level;
    game::Teleport* teleport = nullptr;
    game::Portal* portals[2] = {nullptr, nullptr};
    game::ArcMovement* marker = nullptr;

    explicit TeleportLevel(const char* templatePath = "Prefabs/Objects/Teleport") {
        level.AddAudio();
        level.AddFloor();
        level.SpawnPlayer({-6.0f, 0.0f});
        level.HandContext();
        const engine::PrefabHandle prefab = level.world.resources().Load(templatePath);
        if (!prefab) throw std::runtime_error(std::string("no template ") + templatePath);
        engine::GameObject* object = engine::Instantiate(level.world, *prefab, nullptr, glm::vec3(0.0f));
        teleport = object->GetComponent<game::Teleport>();
        portals[0] = teleport->portal0.Get();
        portals[1] = teleport->portal1.Get();
        marker = teleport->arcMovement.Get();
        portals[0]->transform()->SetPosition({PORTAL_0, 0.0f});
        portals[1]->transform()->SetPosition({PORTAL_1, 0.0f});
        level.Land();
    }

    engine::GameObject* player() { return level.playerObject; }
    bool PlayerShown() { return player()->activeSelf(); }
    float Scale(int portal) { return portals[portal]->transform()->localScale().x; }
    glm::vec2 PortalAt(int portal) { return At(portals[portal]->transform()); }

    // Puts the player's feet at `feet`; the next physics step sees it there.
    void MovePlayer(glm::vec2 feet) { player()->transform()->SetPosition({feet.x, feet.y + 0.41f, 0.0f}); }
    // Steps the frame in which the player walks into the portal; false if it did not vanish.
    bool Enter(int portal) {
        MovePlayer({PortalAt(portal).x, 0.0f});
        level.Frames(1);
        return !PlayerShown();
    }
    // Steps frames until the player is shown again (at most `seconds`); the game time it took.
    double UntilShown(double seconds) {
        const double from = level.world.time().time();
        while (!PlayerShown() && level.world.time().time() - from < seconds) level.Frames(1);
        return level.world.time().time() - from;
    }
};

TEST(ArcMovement, TheArcMeetsItsEndsAndPeaksAtHeightHalfWay) {
    const glm::vec3 start(0, 0, 0), end(8, 2, 0);
    struct Case {
        float height, t;
        glm::vec3 expected;
    };
    const std::vector<Case> cases = {
        {5, 0, start},
        {5, 1, end},
        {5, 0.5f, {4, 1 + 5, 0}},
        {-3, 0.5f, {4, 1 - 3, 0}},  // a negative height dips below the line
        {5, 0.25f, {2, 0.5f + 0.75f * 5, 0}},
        {5, -1, start},  // clamped
        {5, 2, end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", t " << c.t);
        const glm::vec3 point = game::ArcMovement::CalculateArcPoint(start, end, c.height, c.t);
        EXPECT_NEAR(point.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(point.y, c.expected.y, 1e-5f);
    }
}

// The defaults: one-time, 2 s. From either portal the player vanishes, the entry portal shrinks
// away in 0.4 s, the marker flies the arc for 2 s, and at 2.1 s the player comes out of the other
// portal as that one starts to shrink. The teleport is spent: nothing takes the player again.
TEST(Teleport, OneTimeTripFromEitherPortalKeepsItsTimingsAndNeverReArms) {
    for (int entry : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "entering portal " << entry);
        TeleportLevel t;
        const int exit = 1 - entry;
        ASSERT_TRUE(t.Enter(entry));
        EXPECT_FALSE(t.teleport->isTeleportReady);
        EXPECT_TRUE(t.teleport->isOnteleDuration);
        EXPECT_EQ(t.teleport->indexPortal, entry);
        EXPECT_TRUE(t.marker->gameObject()->activeSelf());
        EXPECT_EQ(t.level.SoundRequests("teleportStart"), 1);

        t.level.Frames(9);
        EXPECT_GT(t.Scale(entry), 0.0f);
        EXPECT_LT(t.Scale(entry), 1.0f);
        t.level.Frames(11);
        EXPECT_FLOAT_EQ(t.Scale(entry), 0.0f) << "shrunk away 0.4 s after the entry";

        // Half-way (1 s in) the marker stands at the top of its arc.
        t.level.Frames(30);
        const glm::vec2 mid = (t.PortalAt(entry) + t.PortalAt(exit)) * 0.5f;
        ExpectNear(At(t.marker->transform()), mid + glm::vec2(0.0f, t.marker->randomHeight), 0.15f);
        EXPECT_LE(std::abs(t.marker->randomHeight), t.marker->height);

        t.level.Frames(50);
        EXPECT_FALSE(t.PlayerShown());
        EXPECT_FLOAT_EQ(t.Scale(exit), 1.0f);
        const double shown = 2.0 + t.UntilShown(1.0);
        EXPECT_NEAR(shown, 2.1, STEP + 1e-4);
        ExpectNear(At(t.player()->transform()), t.PortalAt(exit));
        EXPECT_FALSE(t.marker->gameObject()->activeSelf());
        EXPECT_EQ(t.level.SoundRequests("teleportArrive"), 1);
        EXPECT_LT(t.Scale(exit), 1.0f) << "the exit starts shrinking as the player comes out";
        t.level.Frames(20);
        EXPECT_FLOAT_EQ(t.Scale(exit), 0.0f);

        // Out of the exit, into either portal again: nothing happens.
        t.level.Land();
        for (int portal : {exit, entry}) {
            t.MovePlayer({t.PortalAt(portal).x + 3, 0.0f});
            t.level.Frames(30);
            EXPECT_FALSE(t.Enter(portal));
            t.level.Frames(10);
            EXPECT_TRUE(t.PlayerShown());
        }
        EXPECT_FALSE(t.teleport->isTeleportReady);
        EXPECT_TRUE(t.teleport->isOnteleDuration);
        EXPECT_EQ(t.level.SoundRequests("teleportStart"), 1);
        EXPECT_TRUE(t.level.Errors().empty());
    }
}

// A reusable teleport sends the player either way. It stays unusable through the flight and while
// the player stands in the exit portal it came out of; leaving that portal re-arms it 0.2 s later.
TEST(Teleport, ReusableTripGoesEitherWayAndReArmsOnlyAfterALeave) {
    TeleportLevel t("Prefabs/Objects/TeleportReusable");
    for (int entry : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "entering portal " << entry);
        const int exit = 1 - entry;
        ASSERT_TRUE(t.Enter(entry));
        // The player's own leave as it vanishes does not count: the trip is in flight.
        const double flown = t.UntilShown(3.0);
        EXPECT_NEAR(flown, 2.1, STEP + 1e-4);
        EXPECT_FALSE(t.teleport->isTeleportReady);
        EXPECT_FALSE(t.teleport->isOnteleDuration) << "the flight ended 0.1 s before";
        EXPECT_FALSE(t.marker->gameObject()->activeSelf());
        EXPECT_FALSE(t.marker->startPoint);
        EXPECT_FLOAT_EQ(t.marker->timeElapsed, 0.0f);
        ExpectNear(At(t.player()->transform()), t.PortalAt(exit));
        EXPECT_FLOAT_EQ(t.Scale(0), 1.0f);
        EXPECT_FLOAT_EQ(t.Scale(1), 1.0f);

        // Came out inside the exit portal, and stays in it: no trip back.
        t.level.Land();
        t.level.Frames(30);
        EXPECT_TRUE(t.PlayerShown());
        EXPECT_FALSE(t.teleport->isTeleportReady);

        // Out of it: ready 0.2 s after the leave.
        t.MovePlayer({t.PortalAt(exit).x + 3, 0.0f});
        t.level.Frames(1);
        t.level.Frames(9);
        EXPECT_FALSE(t.teleport->isTeleportReady);
        t.level.Frames(2);
        EXPECT_TRUE(t.teleport->isTeleportReady);
    }
    EXPECT_EQ(t.level.SoundRequests("teleportStart"), 2);
    EXPECT_EQ(t.level.SoundRequests("teleportArrive"), 2);
    EXPECT_TRUE(t.level.Errors().empty());
}

TEST(Teleport, OnlyThePlayerTakesATrip) {
    TeleportLevel t;
    engine::GameObject* crate = t.level.world.CreateGameObject("Crate");
    crate->transform()->SetPosition({PORTAL_0.x, 2.0f, 0.0f});
    crate->AddComponent<engine::Rigidbody2D>()->gravityScale = 4;
    crate->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
    t.level.Frames(40);
    EXPECT_TRUE(crate->activeSelf());
    EXPECT_LT(crate->transform()->position().y, 1.0f) << "it fell through the portal onto the floor";
    EXPECT_TRUE(t.teleport->isTeleportReady);
    EXPECT_FALSE(t.marker->gameObject()->activeSelf());
}

TEST(Teleport, ThePlayerComesOutWhereTheExitPortalStandsThen) {
    TeleportLevel t;
    ASSERT_TRUE(t.Enter(0));
    t.level.Frames(50);
    t.portals[1]->transform()->SetPosition({-4.0f, 3.0f, 0.0f});
    t.UntilShown(2.0);
    ExpectNear(At(t.player()->transform()), {-4.0f, 3.0f});
}

TEST(Teleport, ThePlayerComesOutStillOrMovingAsTheTeleportSays) {
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "velocity reset" : "velocity kept");
        TeleportLevel t;
        t.teleport->isResetVelocity = reset;
        t.MovePlayer({PORTAL_0.x - 3, 0.0f});
        t.level.Key("d", true);
        while (t.PlayerShown() && t.level.Position().x < PORTAL_0.x) t.level.Frames(1);
        ASSERT_FALSE(t.PlayerShown());
        t.level.Key("d", false);
        t.UntilShown(3.0);
        const glm::vec2 velocity = t.level.Velocity();
        if (reset) {
            ExpectNear(velocity, {0.0f, 0.0f});
        } else {
            EXPECT_GT(velocity.x, 5.0f) << "still running as it went in";
        }
    }
}

// Broken level data costs its trip and nothing else: one line per entry, the player stays in play.
TEST(Teleport, ABrokenTeleportLogsAndThePlayerPlaysOn) {
    struct Case {
        const char* name;
        void (*breakIt)(TeleportLevel&);
        const char* line;
        bool vanishes;  // the player still makes the trip
    };
    const std::vector<Case> cases = {
        {"a portal that belongs to no teleport", [](TeleportLevel& t) { t.portals[0]->teleport = nullptr; },
         "the portal belongs to no teleport", false},
        {"a teleport without its other portal", [](TeleportLevel& t) { t.teleport->portal1 = nullptr; },
         "the teleport has no portal at the other end", false},
        {"a portal index out of bound", [](TeleportLevel& t) { t.portals[0]->portalIndex = 2; },
         "Teleport index out of bound. WTF?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeleportLevel t;
        c.breakIt(t);
        const std::size_t mark = engine::Log::Count(c.line);
        EXPECT_EQ(t.Enter(0), c.vanishes);
        EXPECT_EQ(engine::Log::Count(c.line) - mark, 1u);
        if (c.vanishes) {
            // On time, where the destination last pointed: portal 1, as for a trip from portal 0.
            EXPECT_NEAR(t.UntilShown(3.0), 2.1, STEP + 1e-4);
            ExpectNear(At(t.player()->transform()), PORTAL_1);
        } else {
            t.level.Frames(10);
            EXPECT_TRUE(t.PlayerShown());
            const float x = t.level.Position().x;
            t.level.Key("d", true);
            t.level.Frames(10);
            EXPECT_GT(t.level.Position().x, x + 0.5f);
        }
    }
}

// A level unloaded while the player is away takes the trip with it; the respawn that follows every
// level load brings the player back into play.
TEST(Teleport, ARespawnDuringATripBringsThePlayerBack) {
    TeleportLevel t;
    ASSERT_TRUE(t.Enter(0));
    t.level.Frames(10);
    t.level.world.Destroy(t.teleport->gameObject());
    t.level.Frames(1);
    t.player()->GetComponent<game::PlayerLife>()->Respawn();
    EXPECT_TRUE(t.PlayerShown());
    t.level.Frames(150);
    EXPECT_TRUE(t.PlayerShown());
    EXPECT_TRUE(t.level.player->enabled()) << "the movement comes back after the respawn";
}

// Scripts and the replay finder follow the player through a trip: while a teleport hides it, the
// dump still has it, where it went in and unable to move.
TEST(TeleportScript, TheDumpKeepsThePlayerWhileATeleportHidesIt) {
    const testing_support::LevelAssets assets({R"({ "name": "Level_0",
      "components": [ { "type": "LevelManagerNew", "PlayerSpawnTransform": "@Spawn" } ],
      "children": [
        { "name": "Spawn", "position": [-9, -6.55, 0] },
        { "name": "Floor", "layer": "Ground", "position": [10, -7.5, 0],
          "components": [ { "type": "BoxCollider2D", "size": [42, 1] } ] },
        { "prefab": "Prefabs/Objects/Teleport", "name": "Teleport", "override": {
          "Portal 0/Transform": { "position": [-5, -6.25, 0] },
          "Portal 1/Transform": { "position": [5, -6.25, 0] } } },
        { "prefab": "Prefabs/Objects/Finish", "name": "Finish", "position": [25, -7, 0] } ] })"});
    const testing_support::TempDir data;
    testing_support::WriteFile(data / "trip.json", R"({ "steps": [
      { "set_pref": { "LEVEL_SELECTED": 0 } }, { "load_scene": "PlayScene" },
      { "until": { "active": "/Level/Level_0" }, "timeout_s": 5 },
      { "until": { "player": { "canMove": true } }, "timeout_s": 5 },
      { "key": "d", "down": true },
      { "until": { "player": { "canMove": false } }, "timeout_s": 3 },
      { "key": "d", "down": false },
      { "frames": 30 },
      { "expect": { "player": { "canMove": false, "within": [[-6, -7], [-4, -5]] } } },
      { "until": { "player": { "canMove": true, "within": [[4, -7], [6, -5]] } }, "timeout_s": 3 } ] })");
    const testing_support::GameRun run = testing_support::RunBuilt(
        "trickstep", {"--headless", "--seed", "1", "--assets", assets.path().string(), "--data-dir",
                      (data / "save").string(), "--script", (data / "trip.json").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
