/*
 * Checks that physics components can be described as template text. Each test parses a template
 * into a prefab, instantiates it in a World and compares the resulting fields with the text, using
 * the log to see whether loading complained. The first test also runs the simulation, so the
 * loaded values have to work together and not just be stored.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/store/Prefab.h"

using namespace engine;

namespace {

// Level data names the physics components and their fields like any other component.
TEST(PhysicsData, ComponentsAndFieldsLoadFromTemplates) {
    // The groups are spaced along x so that they do not disturb each other: the weight hangs at 5,
    // the player falls at 0 and the ledge is at -5. Ground is centred at -0.5 with height 1, which
    // puts its top at 0.
    const auto prefab = Prefab::Parse(R"({ "name": "Level", "children": [
        { "name": "Ground", "layer": "Ground", "position": [0, -0.5], "components": [
            { "type": "BoxCollider2D", "size": [20, 1], "material": { "friction": 0.2, "bounciness": 0.1 } } ] },
        { "name": "Anchor", "position": [5, 5], "components": [
            { "type": "Rigidbody2D", "bodyType": "Static" } ] },
        { "name": "Weight", "position": [5, 3], "components": [
            { "type": "CircleCollider2D", "radius": 0.25, "isTrigger": true },
            { "type": "Rigidbody2D", "mass": 2 },
            { "type": "SpringJoint2D", "connectedBody": "@Anchor", "frequency": 3, "dampingRatio": 1 } ] },
        { "name": "Player", "layer": "Player", "position": [0, 2], "components": [
            { "type": "BoxCollider2D", "size": [1, 1], "offset": [0, 0], "material": { "friction": 0 } },
            { "type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 4, "freezeRotation": true,
              "linearDrag": 0, "angularDrag": 0.05, "simulated": true } ] },
        { "name": "Ledge", "position": [-5, 0], "components": [
            { "type": "TilemapCollider2D", "rows": ["###"], "origin": [0, 0], "cellSize": [1, 0.5] },
            { "type": "PlatformEffector2D", "useOneWay": true, "surfaceArc": 160, "rotationalOffset": 0 } ] } ] })",
                                      "Prefabs/Test/PhysicsLevel");
    ASSERT_NE(prefab, nullptr);
    // Cleared after parsing, so the count below covers only what building the objects reports.
    Log::Clear();
    World world;
    GameObject* level = Instantiate(world, *prefab);
    ASSERT_NE(level, nullptr);
    // The last log line is added to the failure text, with a guard because back() on an empty list
    // is undefined.
    EXPECT_EQ(Log::Count("PhysicsLevel"), 0u) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    // Two simulated seconds, time for the player to drop from 2 to its resting height of 0.5.
    for (int i = 0; i < 100; ++i) world.Frame(0.02);

    auto* player = level->FindChild("Player")->GetComponent<Rigidbody2D>();
    EXPECT_EQ(player->gravityScale, 4.0f);
    EXPECT_TRUE(player->freezeRotation);
    EXPECT_NEAR(player->position().y, 0.5f, 0.03f) << "landed on the ground";
    EXPECT_EQ(level->FindChild("Player")->GetComponent<BoxCollider2D>()->material().friction, 0.0f);

    auto* spring = level->FindChild("Weight")->GetComponent<SpringJoint2D>();
    ASSERT_TRUE(spring->isConnected());
    EXPECT_EQ(spring->connectedBody.Get(), level->FindChild("Anchor")->GetComponent<Rigidbody2D>());
    // The template gives no distance; 2 is the gap between the anchor at y = 5 and the weight at y
    // = 3.
    EXPECT_FLOAT_EQ(spring->distance, 2.0f);
    EXPECT_GT(spring->stiffness(), 0.0f);

    auto* ledge = level->FindChild("Ledge")->GetComponent<TilemapCollider2D>();
    // Three adjacent cells in a row become one shape rather than three.
    EXPECT_EQ(ledge->shapeCount(), 1);
    // One row of cells, each 0.5 high according to cellSize.
    EXPECT_NEAR(ledge->bounds().size.y, 0.5f, 1e-5f);
    EXPECT_EQ(level->FindChild("Ledge")->GetComponent<PlatformEffector2D>()->surfaceArc, 160.0f);
}

TEST(PhysicsData, BadFieldValuesAreReportedAndKeepTheirDefaults) {
    // One value is an unknown enum name and the other has the wrong type, so two kinds of bad
    // input are covered.
    const auto prefab = Prefab::Parse(R"({ "name": "Broken", "components": [
        { "type": "Rigidbody2D", "bodyType": "Floating" },
        { "type": "BoxCollider2D", "size": "big" } ] })",
                                      "Prefabs/Test/Broken");
    // Parsing still succeeds; the bad values are reported when the prefab is instantiated, since
    // the log is cleared in between.
    ASSERT_NE(prefab, nullptr);
    Log::Clear();
    World world;
    GameObject* o = Instantiate(world, *prefab);
    EXPECT_TRUE(Log::Contains("bodyType")) << "an unknown body type";
    EXPECT_TRUE(Log::Contains("size"));
    // A rejected value does not cost the object its component: both exist and hold their defaults.
    EXPECT_EQ(o->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Dynamic);
    EXPECT_EQ(o->GetComponent<BoxCollider2D>()->size(), glm::vec2(1.0f));
}

}  // namespace
