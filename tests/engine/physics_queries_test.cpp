/*
 * Checks casts, overlaps and collider shapes against geometry whose answers can be worked out by
 * hand. MakeBox places named boxes on a layer, and the tests compare the distance, normal, point
 * or name that a query returns. Most scenes are queried without running a frame; where a transform
 * or a tile grid changes later, a frame is run first so that the physics shapes catch up. Grid
 * feeds solid cells to a TilemapCollider2D in the last test, which also checks how cells are
 * merged into rectangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/TileGridSource.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"

using namespace engine;

namespace {

constexpr double STEP = 0.02;

// The position is the box's centre, so a floor of height 1 with its top at y 0 is placed at y
// -0.5. The layer is looked up by name in this world's own Layers.
GameObject* MakeBox(World& world, const char* name, glm::vec2 position, glm::vec2 size,
                    const char* layer = "Ground", bool trigger = false) {
    GameObject* o = world.CreateGameObject(name);
    o->transform()->SetPosition({position, 0.0f});
    o->SetLayer(world.services().Get<Layers>().NameToLayer(layer));
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return o;
}

class PhysicsQueries : public ::testing::Test {
protected:
    World world;
    // Its initialiser reads world, so it must stay declared after it: members are initialised in
    // order of declaration. The box cast test also uses this mask on worlds of its own.
    const LayerMask ground = world.services().Get<Layers>().Mask({"Ground", "SlipperyGround"});
};

// The player's ground probe: its own bounds cast 0.1 units down.
TEST_F(PhysicsQueries, BoxCastFindsGroundWithinItsReach) {
    struct Case {
        const char* what;
        float gap;  // from the box's bottom to the ground's top; negative overlaps
        const char* layer;
        bool trigger;
        std::optional<float> distance;  // empty: no hit
    };
    const Case cases[] = {
        {"ground 0.05 below", 0.05f, "Ground", false, 0.05f},
        {"ground 0.15 below", 0.15f, "Ground", false, std::nullopt},
        {"slippery ground 0.02 below", 0.02f, "SlipperyGround", false, 0.02f},
        {"resting on the ground", 0.0f, "Ground", false, 0.0f},
        {"starting inside the ground", -0.3f, "Ground", false, 0.0f},
        {"an enemy 0.05 below is not ground", 0.05f, "Enemy", false, std::nullopt},
        {"a trigger 0.05 below", 0.05f, "Ground", true, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World local;
        MakeBox(local, "Floor", {0.0f, -0.5f}, {10.0f, 1.0f}, c.layer, c.trigger);
        // The floor's top is at y 0 and half the box is 0.5, so a gap of 0.05 puts the centre at
        // 0.55. The cast is 0.1 long, which reaches across 0.05 but not across 0.15.
        const glm::vec2 center(0.3f, 0.5f + c.gap);
        const RaycastHit2D hit =
            local.physics().BoxCast(center, {1.0f, 1.0f}, 0.0f, {0.0f, -1.0f}, 0.1f, ground);
        ASSERT_EQ(static_cast<bool>(hit), c.distance.has_value());
        if (!hit) continue;
        EXPECT_NEAR(hit.distance, *c.distance, 1e-4f);
        EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
        EXPECT_NEAR(hit.normal.x, 0.0f, 1e-5f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
        // A box that starts touching or inside is held only to distance 0 and the upward normal;
        // its point and fraction are left unchecked. For a gap of 0.05 the fraction is 0.05 / 0.1
        // = 0.5.
        if (c.gap > 0.0f) {
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << "on the ground's surface";
            EXPECT_NEAR(hit.fraction, *c.distance / 0.1f, 1e-3f);
        }
    }
}

TEST_F(PhysicsQueries, QueriesHitTriggersOnlyWhenTheSettingSaysSo) {
    MakeBox(world, "Zone", {0.0f, 0.0f}, {2.0f, 2.0f}, "Trigger", true);
    const LayerMask mask = world.services().Get<Layers>().Mask({"Trigger"});
    EXPECT_TRUE(world.physics().OverlapCircle({0.0f, 0.0f}, 0.1f, mask));
    world.physics().settings().SetQueriesHitTriggers(false);
    // The same circle and mask found the zone just before, so the setting alone makes the
    // difference. The ray and the box cast below cross the zone, which spans x -1 to 1, and must
    // miss it too.
    EXPECT_FALSE(world.physics().OverlapCircle({0.0f, 0.0f}, 0.1f, mask));
    EXPECT_FALSE(world.physics().Raycast({-5.0f, 0.0f}, {1.0f, 0.0f}, 10.0f, mask));
    EXPECT_FALSE(world.physics().BoxCast({-5.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, {1.0f, 0.0f}, 10.0f, mask));
}

TEST_F(PhysicsQueries, BoxCastAlongWallsAndAtAnAngle) {
    MakeBox(world, "Floor", {0.0f, -0.5f}, {10.0f, 1.0f});
    MakeBox(world, "Wall", {2.0f, 2.0f}, {1.0f, 4.0f});
    // A player pressed against the wall, casting down: the wall beside it is not under it.
    const glm::vec2 pressed(1.0f - 0.015f, 2.0f);
    // The box's right side is at 1.485 and the wall's face at 1.5, a gap of 0.015. Its bottom goes
    // from 1.5 down to 1.4, well above the floor at 0, so neither may be hit.
    const RaycastHit2D down =
        world.physics().BoxCast(pressed, {1.0f, 1.0f}, 0.0f, {0.0f, -1.0f}, 0.1f, ground);
    EXPECT_FALSE(down);
    // Sideways it meets the wall's face.
    const RaycastHit2D side =
        world.physics().BoxCast({-1.0f, 2.0f}, {1.0f, 1.0f}, 0.0f, {1.0f, 0.0f}, 5.0f, ground);
    ASSERT_TRUE(side);
    EXPECT_EQ(side.collider->gameObject()->name, "Wall");
    // The distance is the travel of the box, not of its centre to the wall: the leading face goes
    // from -0.5 to 1.5.
    EXPECT_NEAR(side.distance, 2.0f, 1e-4f);
    EXPECT_NEAR(side.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(side.point.x, 1.5f, 1e-4f);
    // A diamond (a box turned 45 degrees) falling on the floor touches it with its corner.
    const RaycastHit2D diamond =
        world.physics().BoxCast({-2.0f, 3.0f}, {1.0f, 1.0f}, 45.0f, {0.0f, -1.0f}, 5.0f, ground);
    ASSERT_TRUE(diamond);
    // Half the diagonal of a unit square is the root of 0.5, about 0.707, so the lowest corner
    // starts at about 2.293 above the floor.
    EXPECT_NEAR(diamond.distance, 3.0f - std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(diamond.point.x, -2.0f, 1e-3f);
    EXPECT_NEAR(diamond.normal.y, 1.0f, 1e-4f);
    // The closest of several candidates wins.
    MakeBox(world, "Ledge", {-2.0f, 1.0f}, {1.0f, 0.2f});
    const RaycastHit2D first =
        world.physics().BoxCast({-2.0f, 3.0f}, {0.5f, 0.5f}, 0.0f, {0.0f, -1.0f}, 5.0f, ground);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.collider->gameObject()->name, "Ledge");
    // The box's bottom starts at 3 - 0.25 = 2.75 and the ledge's top is at 1.1, which leaves 1.65.
    // The floor under it would be 2.75 away.
    EXPECT_NEAR(first.distance, 3.0f - 0.25f - 1.1f, 1e-4f);
}

TEST_F(PhysicsQueries, RaycastDistancesNormalsMasksAndStartInside) {
    MakeBox(world, "Floor", {0.0f, -0.5f}, {10.0f, 1.0f});
    GameObject* ball = world.CreateGameObject("Ball");
    ball->transform()->SetPosition({3.0f, 2.0f, 0.0f});
    ball->SetLayer(world.services().Get<Layers>().NameToLayer("Enemy"));
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);

    // The direction has length 2 on purpose: the distance must still come back as 4 units, and the
    // fraction as 4 of the 10 allowed.
    const RaycastHit2D floor = world.physics().Raycast({0.0f, 4.0f}, {0.0f, -2.0f}, 10.0f, ground);
    ASSERT_TRUE(floor);
    EXPECT_NEAR(floor.distance, 4.0f, 1e-5f);
    EXPECT_NEAR(floor.fraction, 0.4f, 1e-5f);
    EXPECT_NEAR(floor.normal.y, 1.0f, 1e-5f);
    EXPECT_FALSE(world.physics().Raycast({0.0f, 4.0f}, {0.0f, -1.0f}, 3.9f, ground)) << "too short";
    EXPECT_FALSE(world.physics().Raycast({0.0f, 4.0f}, {0.0f, 1.0f}, 10.0f, ground)) << "pointing away";

    // Without a length or mask the ray reaches the ball on the Enemy layer. Its near side is at 3
    // - 0.5 = 2.5.
    const RaycastHit2D enemy = world.physics().Raycast({0.0f, 2.0f}, {1.0f, 0.0f});
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy.collider->gameObject()->name, "Ball");
    EXPECT_NEAR(enemy.distance, 2.5f, 1e-4f);
    EXPECT_NEAR(enemy.normal.x, -1.0f, 1e-4f);
    EXPECT_FALSE(world.physics().Raycast({0.0f, 2.0f}, {1.0f, 0.0f}, 10.0f, ground)) << "masked out";

    // A ray that starts inside a collider reports it at distance 0, with a normal opposite to the
    // ray's direction.
    const RaycastHit2D inside = world.physics().Raycast({0.0f, -0.5f}, {0.0f, -1.0f}, 10.0f, ground);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.distance, 0.0f);
    EXPECT_EQ(inside.normal, glm::vec2(0.0f, 1.0f));

    world.physics().settings().IgnoreLayerCollision(0, world.services().Get<Layers>().NameToLayer("Ground"));
    EXPECT_TRUE(world.physics().Raycast({0.0f, 4.0f}, {0.0f, -1.0f}, 10.0f, ground))
        << "queries ignore the matrix";
}

TEST_F(PhysicsQueries, OverlapsReportTheFirstMadeAndFilterByLayer) {
    MakeBox(world, "A", {0.0f, 0.0f}, {1.0f, 1.0f});
    MakeBox(world, "B", {0.6f, 0.0f}, {1.0f, 1.0f});
    MakeBox(world, "C", {0.3f, 0.0f}, {1.0f, 1.0f}, "Enemy");
    // The wall probes: a circle beside the player.
    Collider2D* hit = world.physics().OverlapCircle({0.3f, 0.0f}, 0.2f, ground);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject()->name, "A");
    EXPECT_EQ(world.physics().OverlapCircle({1.5f, 0.0f}, 0.3f, ground), nullptr) << "0.4 from B's face";
    EXPECT_NE(world.physics().OverlapCircle({1.5f, 0.0f}, 0.41f, ground), nullptr);
    EXPECT_EQ(world.physics()
                  .OverlapCircle({0.3f, 0.0f}, 0.2f, world.services().Get<Layers>().Mask({"Enemy"}))
                  ->gameObject()
                  ->name,
              "C");

    std::vector<Collider2D*> all;
    // No mask is given, so C on the Enemy layer counts as well. The results come in the order the
    // boxes were made.
    EXPECT_EQ(world.physics().OverlapBoxAll({0.3f, 0.0f}, {0.2f, 0.2f}, 0.0f, all), 3);
    EXPECT_EQ(all[0]->gameObject()->name, "A");
    EXPECT_EQ(all[2]->gameObject()->name, "C");
    EXPECT_EQ(world.physics().OverlapBox({2.0f, 0.0f}, {0.5f, 0.5f}, 0.0f), nullptr);
    // B ends at x 1.1 and this box starts at 1.4 - 0.25 = 1.15. Turned by 45 degrees its corner
    // reaches 0.354 from the centre, to about 1.046, and overlaps B.
    EXPECT_EQ(world.physics().OverlapBox({1.4f, 0.3f}, {0.5f, 0.5f}, 0.0f), nullptr);
    EXPECT_NE(world.physics().OverlapBox({1.4f, 0.3f}, {0.5f, 0.5f}, 45.0f), nullptr)
        << "turned, its corner reaches B";
    EXPECT_EQ(world.physics().OverlapPoint({1.0f, 0.0f}, ground)->gameObject()->name, "B");

    // A destroyed collider is gone for queries at once.
    world.Destroy(world.Find("A"));
    EXPECT_EQ(world.physics().OverlapCircle({-0.3f, 0.0f}, 0.1f, ground), nullptr);
}

TEST_F(PhysicsQueries, QueriesSeeTransformMovesAfterTheNextStep) {
    GameObject* box = MakeBox(world, "Box", {0.0f, 0.0f}, {1.0f, 1.0f});
    world.Frame(STEP);
    box->transform()->SetPosition({5.0f, 0.0f, 0.0f});
    // No frame has run since the move, so the query still finds the box at its old place.
    EXPECT_TRUE(world.physics().OverlapPoint({0.0f, 0.0f}));
    world.Frame(STEP);
    EXPECT_FALSE(world.physics().OverlapPoint({0.0f, 0.0f}));
    EXPECT_TRUE(world.physics().OverlapPoint({5.0f, 0.0f}));
    // A body moved through its Rigidbody2D is there at once.
    auto* rb = box->AddComponent<Rigidbody2D>();
    rb->SetPosition({-5.0f, 0.0f});
    EXPECT_TRUE(world.physics().OverlapPoint({-5.0f, 0.0f}));
}

TEST_F(PhysicsQueries, ColliderBoundsFollowScaleOffsetAndRotation) {
    GameObject* o = world.CreateGameObject("Player");
    o->transform()->SetPosition({2.0f, 3.0f, 0.0f});
    o->transform()->SetLocalScale({-2.0f, 1.0f, 1.0f});
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize({1.0f, 2.0f});
    box->SetOffset({0.5f, 0.0f});
    Bounds2D b = box->bounds();
    // The offset is scaled along with the box: 2 + 0.5 * -2 = 1. The size stays positive at 2, so
    // the box spans x 0 to 2 and y 2 to 4.
    EXPECT_NEAR(b.center.x, 1.0f, 1e-5f) << "a negative scale mirrors the offset";
    EXPECT_NEAR(b.size.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size.y, 2.0f, 1e-5f);
    EXPECT_TRUE(box->OverlapPoint({0.1f, 3.9f}));
    EXPECT_FALSE(box->OverlapPoint({2.1f, 3.0f}));
    o->transform()->SetEulerAngles({0.0f, 0.0f, 90.0f});
    b = box->bounds();
    EXPECT_NEAR(b.size.x, 2.0f, 1e-5f);
    // The scaled offset (-1, 0) turns by 90 degrees into (0, -1), which brings the centre from y 3
    // to y 2. bounds() shows this before any frame has run.
    EXPECT_NEAR(b.center.y, 2.0f, 1e-5f);
    // The fixture follows on the next step.
    world.Frame(STEP);
    EXPECT_TRUE(world.physics().OverlapPoint({2.0f, 2.0f}));
    // This point lay in the box before the turn; the turned box spans 1 to 3 on both axes.
    EXPECT_FALSE(world.physics().OverlapPoint({0.5f, 3.5f}));
}

// A tile grid another component provides.
class Grid final : public Behaviour, public TileGridSource {
public:
    std::vector<std::string> cells;  // top row first
    std::uint64_t revision = 1;
    int gridWidth() const override { return static_cast<int>(cells.empty() ? 0 : cells[0].size()); }
    int gridHeight() const override { return static_cast<int>(cells.size()); }
    glm::vec2 gridOrigin() const override { return {-1.0f, 0.0f}; }
    glm::vec2 gridCellSize() const override { return {0.5f, 0.5f}; }
    bool IsSolid(int x, int y) const override {
        // y counts up from the bottom row while cells starts at the top: with two rows, y 0 reads
        // cells[1]. Both indices must lie inside the grid, as nothing checks them here.
        return cells[cells.size() - 1 - static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 'X';
    }
    std::uint64_t gridRevision() const override { return revision; }
};

TEST_F(PhysicsQueries, TilemapMergesSolidCellsIntoFewRectangles) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<glm::ivec4> merged;  // x, y, width, height in cells
    };
    // Rectangles are given with y counted from the bottom row. In the floor with a wall, the
    // bottom row is one piece 5 wide and the two cells above it form a piece 2 high. In the ragged
    // rows the empty last row still takes up y 0, so the row of four is at y 1, and missing cells
    // at the end of a short row are empty. A lower-case x is not solid.
    const Case cases[] = {
        {"a floor", {"######"}, {{0, 0, 6, 1}}},
        {"a floor with a wall", {"#....", "#....", "#####"}, {{0, 0, 5, 1}, {0, 1, 1, 2}}},
        {"a block", {"..##", "..##"}, {{2, 0, 2, 2}}},
        {"ragged rows", {"##", "####", ""}, {{0, 1, 4, 1}, {0, 2, 2, 1}}},
        {"nothing", {"....", ".x.."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World local;
        auto* tiles = local.CreateGameObject("Tiles")->AddComponent<TilemapCollider2D>();
        tiles->SetRows(c.rows);
        EXPECT_EQ(tiles->mergedCells(), c.merged);
        EXPECT_EQ(tiles->shapeCount(), static_cast<int>(c.merged.size()));
    }

    // Solid cells are solid: a ray down the wall column and a body landing on the floor.
    GameObject* level = world.CreateGameObject("Level");
    level->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    level->SetLayer(world.services().Get<Layers>().NameToLayer("Ground"));
    auto* tiles = level->AddComponent<TilemapCollider2D>();
    // The cells are 1 unit wide, so the level covers x 10 to 20 and y -1 to 2. The bottom row's
    // top is at y 0, where the ray at x 15 lands, and the centre is at y 0.5.
    tiles->SetOrigin({0.0f, -1.0f});
    tiles->SetRows({"#.........", "#.........", "##########"});
    const RaycastHit2D hit = world.physics().Raycast({15.0f, 5.0f}, {0.0f, -1.0f}, 10.0f, ground);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
    EXPECT_EQ(hit.collider, tiles);
    EXPECT_NEAR(tiles->bounds().size.x, 10.0f, 1e-5f);
    EXPECT_NEAR(tiles->bounds().center.y, 0.5f, 1e-5f);

    // A sibling grid wins over the collider's own rows, and changes to it rebuild the shapes.
    auto* grid = level->AddComponent<Grid>();
    grid->cells = {"XX..", "XXXX"};
    world.Frame(STEP);
    EXPECT_EQ(tiles->mergedCells(), (std::vector<glm::ivec4>{{0, 0, 4, 1}, {0, 1, 2, 1}}));
    // The grid's origin puts its left edge at x 10 - 1 = 9, and its cells are 0.5 wide. This point
    // is therefore in cell (0, 1), the first of the upper row.
    EXPECT_TRUE(world.physics().OverlapPoint({9.25f, 0.75f}, ground));
    EXPECT_FALSE(world.physics().OverlapPoint({15.0f, -0.5f}, ground)) << "the old floor is gone";
    grid->cells = {"....", "X..X"};
    // Assigning cells does not touch the revision, so it is raised by hand to announce the change
    // before the next frame.
    ++grid->revision;
    world.Frame(STEP);
    // The two solid cells have a gap between them and cannot share a rectangle.
    EXPECT_EQ(tiles->shapeCount(), 2);
    EXPECT_FALSE(world.physics().OverlapPoint({9.25f, 0.75f}, ground));
    EXPECT_TRUE(world.physics().OverlapPoint({10.75f, 0.25f}, ground));
}

}  // namespace
