/*
 * Builds small rooms out of colliders and checks whether a box the size of the character, starting
 * at the spawn, can get out of them. The first two tests put the shapes straight into a world, run
 * the fill over that world's physics and compare the closure it returns. The last two write a
 * whole level as JSON, run the separate levelcheck program on it and judge its exit code and the
 * output lines that contain "open". The room coordinates are shared by the piece helpers, so a
 * change to one helper's extents can open a gap in several cases at once.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "game/Level/LevelArea.h"
#include "game/Objects/DeathZone.h"
#include "tests/support/LevelAssets.h"
#include "tests/support/RunGame.h"
#include "tools/support/LevelClosure.h"

namespace {

using game::LevelArea;

// Says what Build adds to a plain box. Only some kinds are expected to hold the character in:
// walls, death zones and spikes close a room, while a one-way or a moving ceiling counts as a way
// out.
enum class Kind { Wall, DeathZone, Spike, OneWay, Moving };

struct Piece {
    glm::vec2 center;
    glm::vec2 size;
    Kind kind = Kind::Wall;
};

// A room around the spawn (0, -6.5): floor top at y -7, walls inside x -10..30, ceiling at y 14.
Piece Floor(float from = -11.0f, float to = 31.0f) {
    // The defaults give centre x (-11 + 31) / 2 = 10 and width 42. The box is one unit thick
    // around y -7.5, so its top lies at y -7.
    return {{(from + to) / 2, -7.5f}, {to - from, 1}};
}
Piece LeftWall(float top = 15.0f) {
    // The bottom stays at y -8 whatever the top is, so the wall overlaps the end of the floor and
    // leaves no gap in the corner. For top 15 the centre is 3.5 and the height 23; for top 2 they
    // are -3 and 10.
    return {{-10.5f, (top - 8.0f) / 2}, {1, top + 8.0f}};
}
Piece RightWall(float top = 15.0f) {
    return {{30.5f, (top - 8.0f) / 2}, {1, top + 8.0f}};
}
Piece Ceiling(float bottom = 14.0f, Kind kind = Kind::Wall) {
    // The width of 42 around x 10 reaches from -11 to 31, over the tops of both side walls, so the
    // upper corners are shut as well.
    return {{10.0f, bottom + 0.5f}, {42, 1}, kind};
}
// The floor with a hole from x 4 to 8, down to the bottom of the view.
std::vector<Piece> FloorWithHole() {
    return {Floor(-11.0f, 4.0f), Floor(8.0f, 31.0f)};
}

// Half a unit above the floor top. A box 0.8 high centred here ends at y -6.9 and so starts clear
// of the floor at -7.
constexpr glm::vec2 SPAWN{0.0f, -6.5f};

// Turns the pieces into objects in the world. It has to run before the fill, which sees nothing
// but the colliders in the world's physics.
void Build(engine::World& world, const std::vector<Piece>& pieces) {
    const engine::Layers& layers = world.services().Get<engine::Layers>();
    for (const Piece& piece : pieces) {
        engine::GameObject* object = world.CreateGameObject("Piece");
        object->transform()->SetPosition({piece.center, 0.0f});
        object->SetLayer(layers.NameToLayer(piece.kind == Kind::DeathZone ? "Trigger" : "Ground"));
        auto* box = object->AddComponent<engine::BoxCollider2D>();
        box->SetSize(piece.size);
        switch (piece.kind) {
            case Kind::Wall:
                break;
            case Kind::DeathZone:
                box->SetIsTrigger(true);
                object->AddComponent<game::DeathZone>();
                break;
            case Kind::Spike:
                object->tag = "Trap";
                // Replaces the Ground layer set above. The box is still solid and not a trigger,
                // so a spike differs from a wall by its tag and layer alone.
                object->SetLayer(layers.NameToLayer("Trap"));
                break;
            case Kind::OneWay:
                object->AddComponent<engine::PlatformEffector2D>();
                break;
            case Kind::Moving:
                object->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
                break;
        }
    }
}

tools::PlayerShape Player(engine::World& world) {
    // The layer number is looked up in the services of the world under test, so the shape belongs
    // with that world.
    return {{0.7f, 0.8f}, {0.0f, 0.0f}, world.services().Get<engine::Layers>().NameToLayer("Player")};
}

// The left list is taken by value, so appending changes a copy and the result holds the left
// pieces followed by the right ones.
std::vector<Piece> operator+(std::vector<Piece> a, const std::vector<Piece>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LevelClosure, TheFillFromTheSpawnFindsEveryWayOutAtThePlayersSize) {
    // Closed expects neither a leak nor a position outside play, and OutsidePlay expects only the
    // latter: the room is shut, but reaches higher than play should. The three leaks expect both.
    enum Expect { Closed, LeaksUp, LeaksDown, LeaksLeft, OutsidePlay };
    // The slit and the door are measured against the character's height of 0.8. The slit runs from
    // y -6.5 to -6, a gap of 0.5, and keeps it in; the door runs from -6.8 to -5.9, a gap of 0.9,
    // and lets it out.
    const struct {
        const char* level;
        // The hole spans x 4 to 8. A death zone 4 wide around x 6 covers it, while one 3 wide
        // around 5.5 ends at x 7 and leaves one unit free, more than the character's width of 0.7.
        std::vector<Piece> pieces;
        Expect expect;
    } cases[] = {
        {"a closed room", {Floor(), LeftWall(), RightWall(), Ceiling()}, Closed},
        {"no ceiling, walls to the top of the view", {Floor(), LeftWall(18.0f), RightWall(18.0f)}, LeaksUp},
        {"a wall short of the ceiling", {Floor(), LeftWall(2.0f), RightWall(), Ceiling()}, LeaksLeft},
        {"a hole in the floor", FloorWithHole() + std::vector<Piece>{LeftWall(), RightWall(), Ceiling()},
         LeaksDown},
        {"the hole across a death zone",
         FloorWithHole() +
             std::vector<Piece>{{{6, -8.5f}, {4, 1}, Kind::DeathZone}, LeftWall(), RightWall(), Ceiling()},
         Closed},
        {"a death zone a unit short of the hole",
         FloorWithHole() +
             std::vector<Piece>{{{5.5f, -8.5f}, {3, 1}, Kind::DeathZone}, LeftWall(), RightWall(), Ceiling()},
         LeaksDown},
        {"spikes filling the hole",
         FloorWithHole() +
             std::vector<Piece>{{{6, -7.5f}, {4, 1}, Kind::Spike}, LeftWall(), RightWall(), Ceiling()},
         Closed},
        {"a slit in the wall lower than the character",
         {Floor(), {{-10.5f, -6.75f}, {1, 0.5f}}, {{-10.5f, 4.0f}, {1, 20.0f}}, RightWall(), Ceiling()},
         Closed},
        {"a door in the wall the character fits through",
         {Floor(), {{-10.5f, -6.9f}, {1, 0.2f}}, {{-10.5f, 4.05f}, {1, 19.9f}}, RightWall(), Ceiling()},
         LeaksLeft},
        {"a one-way ceiling", {Floor(), LeftWall(), RightWall(), Ceiling(14.0f, Kind::OneWay)}, LeaksUp},
        {"a moving ceiling", {Floor(), LeftWall(), RightWall(), Ceiling(14.0f, Kind::Moving)}, LeaksUp},
        {"a ceiling above the HUD line",
         {Floor(), LeftWall(17.5f), RightWall(17.5f), Ceiling(16.5f)},
         OutsidePlay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        engine::World world;
        Build(world, c.pieces);
        const tools::LevelClosure closure = tools::FillFromSpawn(world.physics(), SPAWN, Player(world));
        // Without this check a fill that never started would look the same as a closed room, since
        // neither has a leak.
        EXPECT_FALSE(closure.spawnBlocked);
        EXPECT_EQ(closure.leak.has_value(),
                  c.expect == LeaksUp || c.expect == LeaksDown || c.expect == LeaksLeft);
        EXPECT_EQ(closure.outsidePlay.has_value(), c.expect != Closed);
        // The optional may be read only when it holds a value. A missing leak in a leaking case
        // has already been reported by the comparison above, which does not stop the loop.
        if (!closure.leak) continue;
        // Where it leaks: the first position found past the edge of the view.
        const glm::vec2 at = *closure.leak;
        switch (c.expect) {
            case LeaksUp:
                EXPECT_GT(at.y, LevelArea::VIEW_MAX.y - 0.5f);
                break;
            case LeaksDown:
                EXPECT_LT(at.y, LevelArea::VIEW_MIN.y + 0.5f);
                break;
            case LeaksLeft:
                EXPECT_LT(at.x, LevelArea::VIEW_MIN.x + 0.5f);
                break;
            default:
                break;
        }
    }
}

TEST(LevelClosure, TileMapsAreWallsAndASpawnInsideOneHasNothingToFill) {
    engine::World world;
    engine::GameObject* map = world.CreateGameObject("Ground");
    map->SetLayer(world.services().Get<engine::Layers>().NameToLayer("Ground"));
    auto* tiles = map->AddComponent<engine::TilemapCollider2D>();
    // At one unit a cell, four rows up from y -8 end at y -4 and the hollow inside spans x -1 to 2
    // and y -7 to -5. The first spawn lies in that hollow.
    tiles->SetOrigin({-2.0f, -8.0f});
    tiles->SetRows({"#####", "#...#", "#...#", "#####"});
    EXPECT_FALSE(tools::FillFromSpawn(world.physics(), {0.5f, -5.5f}, Player(world)).leak)
        << "a room of tiles";
    // Gives the same collider new rows, so the fill must see the changed shape. The missing tile
    // opens a gap one unit high, enough for a character of 0.8.
    tiles->SetRows({"#####", "#...#", "#....", "#####"});
    EXPECT_TRUE(tools::FillFromSpawn(world.physics(), {0.5f, -5.5f}, Player(world)).leak) << "a missing tile";
    // The bottom row fills y -8 to -7, so a spawn at y -7.5 starts inside solid tiles.
    EXPECT_TRUE(tools::FillFromSpawn(world.physics(), {0.5f, -7.5f}, Player(world)).spawnBlocked);
}

// A level of a floor with walls up both sides and no ceiling, and `pieces` (more children).
std::string WalledLevel(const std::string& pieces) {
    // The fixed part ends in a comma, so `pieces` must hold at least one child and no comma after
    // the last, or the JSON does not parse. Both walls run from y -7 to 14.
    return R"({ "name": "Level_0",
      "components": [ { "type": "LevelManagerNew", "PlayerSpawnTransform": "@Spawn" } ],
      "children": [
        { "name": "Spawn", "position": [0, -6.55, 0] },
        { "name": "Floor", "layer": "Ground", "components": [
          { "type": "Tilemap", "origin": [-11, -8], "legend": { "#": "TileGround" },
            "rows": [ "##########################################" ] },
          { "type": "TilemapCollider2D" } ] },
        { "name": "Left", "layer": "Ground", "position": [-10.5, 3.5, 0],
          "components": [ { "type": "BoxCollider2D", "size": [1, 21] } ] },
        { "name": "Right", "layer": "Ground", "position": [30.5, 3.5, 0],
          "components": [ { "type": "BoxCollider2D", "size": [1, 21] } ] },)" +
           pieces + "] }";
}

// levelcheck on a lone level: its exit code, what it wrote and the lines that call the level open.
struct CheckedLevel {
    int exitCode = -1;
    std::string output;
    std::vector<std::string> openLines;
};

CheckedLevel CheckLevel(const std::string& level) {
    // Kept in a local until the function returns, because the program reads the level from this
    // path while it runs.
    const testing_support::LevelAssets assets({level});
    const testing_support::GameRun run =
        testing_support::RunBuilt("levelcheck", {"--skip-replays", "--assets", assets.path().string()});
    CheckedLevel checked{run.exitCode, run.output, {}};
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // Matches the word anywhere in a line, so an unrelated message containing it would upset
        // the tests that expect exactly one such line.
        if (line.find("open") != std::string::npos) checked.openLines.push_back(line);
    }
    return checked;
}

TEST(LevelClosure, LevelcheckFailsAnOpenLevelWithOneLineNamingTheFileAndTheLeak) {
    // Walls up the sides and no ceiling: wall jumps climb out.
    const std::string level = WalledLevel(R"(
        { "prefab": "Prefabs/Objects/Finish", "name": "Finish", "position": [10, -7, 0] })");
    const CheckedLevel checked = CheckLevel(level);
    EXPECT_EQ(checked.exitCode, 1);
    const std::vector<std::string>& closure = checked.openLines;
    // Stops the test here when the list is empty, as the checks below index its first line.
    ASSERT_EQ(closure.size(), 1u) << checked.output;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the text.
    EXPECT_EQ(closure[0].rfind("Resources/Prefabs/Levels/Level_0.json: the level is open", 0), 0u)
        << closure[0];
    // The number is cut after one decimal, so heights from 17.70 to 17.79 pass. The x of 0.00 is
    // the spawn's own: the way out is straight above it.
    EXPECT_NE(closure[0].find("gets out of the view at (0.00, 17.7"), std::string::npos) << closure[0];
}

// The spawn's room is closed, but a teleport leads into a second room without a ceiling: the fill
// from the portal finds the way out that the fill from the spawn never reaches.
TEST(LevelClosure, LevelcheckFillsFromEveryPortalToo) {
    // The middle wall fills x 10 to 11 and the ceiling x -11 to 11, which shuts the left room with
    // the spawn and Portal 0. Portal 1 at x 20 stands in the right room, open above.
    const std::string level = WalledLevel(R"(
        { "name": "Middle", "layer": "Ground", "position": [10.5, 3.5, 0],
          "components": [ { "type": "BoxCollider2D", "size": [1, 21] } ] },
        { "name": "Ceiling", "layer": "Ground", "position": [0, 14.5, 0],
          "components": [ { "type": "BoxCollider2D", "size": [22, 1] } ] },
        { "prefab": "Prefabs/Objects/Teleport", "name": "Teleport", "override": {
          "Portal 0/Transform": { "position": [5, -6.25, 0] },
          "Portal 1/Transform": { "position": [20, -6.25, 0] } } },
        { "prefab": "Prefabs/Objects/Finish", "name": "Finish", "position": [25, -7, 0] })");
    const CheckedLevel checked = CheckLevel(level);
    EXPECT_EQ(checked.exitCode, 1);
    const std::vector<std::string>& closure = checked.openLines;
    // One line only: the fills that start in the closed left room must add none of their own.
    ASSERT_EQ(closure.size(), 1u) << checked.output;
    EXPECT_NE(closure[0].find(
                  "the level is open: from the portal /Level_0/Teleport/Portal 1 the character gets out"),
              std::string::npos)
        << closure[0];
}

}  // namespace
