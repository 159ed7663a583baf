/*
 * These tests follow a tile map from rows of characters to a grid of cells, then to collision
 * boxes and pixels. The fixture builds one small level, and each test reads or changes it through
 * the map. Grid changes are tracked by a revision number that must move whenever tiles or the cell
 * size change. The collider tests run a world frame after each change before they look at the
 * merged cells, while the drawing test calls the map directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Tilemap.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

class RenderTilemap : public ::testing::Test {
protected:
    void SetUp() override {
        world.sprites().LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
            { "name": "Rock", "size": [16, 16], "shapes": [ { "type": "rect", "at": [0, 0], "size": [16, 16], "color": "#FF0000" } ] },
            { "name": "Ice", "size": [16, 16], "shapes": [ { "type": "rect", "at": [0, 0], "size": [16, 16], "color": "#0000FF" } ] } ] })")}});
        GameObject* o = world.CreateGameObject("Level");
        // The object stays inactive until the legend, rows and origin are set, so the map wakes
        // with all of them in place.
        o->SetActive(false);
        map = o->AddComponent<Tilemap>();
        map->legend.tiles = {{'#', world.sprites().Find("Rock")}, {'=', world.sprites().Find("Ice")}};
        // The first row is y = 1 and the last y = -1, holding 2 + 4 + 4 = 10 tiles. A dot is not
        // in the legend and leaves its cell empty.
        map->rows = {"#..#", "#==#", "####"};
        map->origin = {-2, 1};  // the top-left character is cell (-2, 1)
        o->SetActive(true);
    }

    World world;
    Tilemap* map = nullptr;
};

TEST_F(RenderTilemap, RowsBecomeCellsTopRowFirst) {
    EXPECT_EQ(map->tileCount(), 10u);
    EXPECT_EQ(map->cellMin(), glm::ivec2(-2, -1));
    EXPECT_EQ(map->cellCount(), glm::ivec2(4, 3));
    EXPECT_EQ(map->GetTile({-2, 1}).name(), "Rock");
    EXPECT_FALSE(map->HasTile({-1, 1}));
    EXPECT_EQ(map->GetTile({0, 0}).name(), "Ice");
    EXPECT_EQ(map->GetTile({1, -1}).name(), "Rock");
    EXPECT_FALSE(map->HasTile({5, 5}));
}

// The grid is as small as the tiles: empty rows and columns around them take no cells, and a
// rebuild from rows with no tile at all (or characters outside the legend) leaves it empty.
TEST_F(RenderTilemap, RebuildingFitsTheGridToTheTiles) {
    // The origin is still (-2, 1). The rock is in row 1, column 2, which is cell (0, 0); the ice
    // is in row 3, column 1, which is cell (-1, -2). The empty string still counts as a row, so
    // the grid is 2 wide and 3 high.
    map->rows = {"....", "..#.", "", ".=  ", "...."};
    const std::uint64_t before = map->gridRevision();
    map->Rebuild();
    EXPECT_EQ(map->tileCount(), 2u);
    EXPECT_EQ(map->cellMin(), glm::ivec2(-1, -2));
    EXPECT_EQ(map->cellCount(), glm::ivec2(2, 3));
    EXPECT_EQ(map->GetTile({0, 0}).name(), "Rock");
    EXPECT_EQ(map->GetTile({-1, -2}).name(), "Ice");
    EXPECT_FALSE(map->HasTile({0, -2}));
    EXPECT_NE(map->gridRevision(), before);

    map->rows = {"x..", "   "};
    map->Rebuild();
    EXPECT_EQ(map->tileCount(), 0u);
    EXPECT_EQ(map->cellCount(), glm::ivec2(0, 0));
}

TEST_F(RenderTilemap, SettingTilesGrowsTheGridAndMovesTheRevision) {
    const std::uint64_t before = map->gridRevision();
    // The grid grows to take in the far cell: x from -2 to 4 is 7 columns and y from -1 to 3 is 5
    // rows.
    map->SetTile({4, 3}, world.sprites().Find("Ice"));
    EXPECT_EQ(map->cellMin(), glm::ivec2(-2, -1));
    EXPECT_EQ(map->cellCount(), glm::ivec2(7, 5));
    EXPECT_EQ(map->GetTile({-2, 1}).name(), "Rock");  // old tiles survive the growth
    EXPECT_EQ(map->tileCount(), 11u);
    EXPECT_NE(map->gridRevision(), before);
    // Setting an empty sprite removes the tile.
    map->SetTile({4, 3}, Sprite{});
    EXPECT_EQ(map->tileCount(), 10u);
    const std::uint64_t cleared = map->gridRevision();
    // This is a plain assignment with no call to Rebuild(), yet the revision must show it.
    map->cellSize = {2, 2};
    EXPECT_NE(map->gridRevision(), cleared);
}

TEST_F(RenderTilemap, CellsAndWorldPositionsFollowTheTransform) {
    map->transform()->SetPosition({10, 0, 0});
    EXPECT_EQ(map->WorldToCell({10.5f, 0.5f, 0}), glm::ivec2(0, 0));
    // Relative to the map this is (-0.1, -0.1), which must round down to cell -1; cutting off the
    // fraction would give 0.
    EXPECT_EQ(map->WorldToCell({9.9f, -0.1f, 0}), glm::ivec2(-1, -1));
    EXPECT_EQ(map->CellCenterWorld({1, 1}), glm::vec3(11.5f, 1.5f, 0));
}

TEST_F(RenderTilemap, TheColliderOnTheSameObjectReadsTheTiles) {
    auto* collider = map->gameObject()->AddComponent<TilemapCollider2D>();
    world.Frame(1.0 / 60);
    int cells = 0;
    // z and w are the width and height of a merged box, so the products add up to the number of
    // covered cells.
    for (const glm::ivec4& r : collider->mergedCells()) cells += r.z * r.w;
    EXPECT_EQ(cells, 10);
    // Ten separate boxes would also add up to 10, so this checks that merging happens. Three are
    // enough here: 4 by 2 for the lower rows and one for each upper corner.
    EXPECT_LE(collider->mergedCells().size(), 4u);
    map->SetTile({-1, 1}, world.sprites().Find("Rock"));
    world.Frame(1.0 / 60);
    cells = 0;
    for (const glm::ivec4& r : collider->mergedCells()) cells += r.z * r.w;
    EXPECT_EQ(cells, 11);
}

TEST_F(RenderTilemap, TheColliderTakesUpAGridAddedLaterAndDropsADestroyedOne) {
    auto cells = [](const TilemapCollider2D& collider) {
        int count = 0;
        for (const glm::ivec4& r : collider.mergedCells()) count += r.z * r.w;
        return count;
    };
    GameObject* wall = world.CreateGameObject("Wall");
    auto* collider = wall->AddComponent<TilemapCollider2D>();
    collider->SetRows({"#"});
    world.Frame(1.0 / 60);
    EXPECT_EQ(cells(*collider), 1) << "its own rows";

    // Switched off while the grid is added, so that the grid wakes with its legend and rows
    // already set.
    wall->SetActive(false);
    auto* grid = wall->AddComponent<Tilemap>();
    grid->legend = map->legend;
    grid->rows = map->rows;
    wall->SetActive(true);
    world.Frame(1.0 / 60);
    EXPECT_EQ(cells(*collider), 10) << "the grid on its object";

    // The collider has kept the single row it was given, and goes back to it on the next frame.
    Destroy(grid);
    world.Frame(1.0 / 60);
    EXPECT_EQ(cells(*collider), 1) << "its own rows again";
}

TEST_F(RenderTilemap, TilesDrawEdgeToEdgeAtAnyScale) {
    Window window;
    ASSERT_TRUE(window.OpenOffscreen(400, 200));
    Renderer& r = *window.renderer();
    // 9.3 units tall: 21.5 pixels per unit, so tile edges fall between pixels.
    r.SetView({{0.37f, 0.21f}, 4.65f});
    r.BeginFrame({0, 0, 0, 1});
    map->Draw(r);
    r.EndFrame();
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(r.ReadPixels(rgba, w, h));
    // Along the bottom row (cells y = -1), every pixel between its outer edges is painted.
    const glm::vec2 left = r.WorldToScreen({-2, -0.5f, 0});
    const glm::vec2 right = r.WorldToScreen({2, -0.5f, 0});
    const int y = static_cast<int>(left.y);
    int unpainted = 0;
    for (int x = static_cast<int>(left.x) + 1; x < static_cast<int>(right.x) - 1; ++x) {
        // The bottom row is all pure red rock on a black background, so a gap or a blended seam
        // gives a red value below 255.
        unpainted += rgba[(static_cast<std::size_t>(y) * w + x) * 4] != 255;
    }
    EXPECT_EQ(unpainted, 0);
    const glm::vec2 ice = r.WorldToScreen({0.5f, 0.5f, 0});
    // The + 2 picks the blue channel of the pixel at the centre of cell (0, 0), which holds ice.
    EXPECT_EQ(rgba[(static_cast<std::size_t>(ice.y) * w + static_cast<int>(ice.x)) * 4 + 2], 255);
}

}  // namespace
}  // namespace engine
