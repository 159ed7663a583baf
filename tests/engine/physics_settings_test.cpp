/*
 * Checks how Physics.json becomes a world's gravity, trigger setting and layer matrix. The fixture
 * builds a temporary assets folder, and Use writes the file, clears the log and makes new Services
 * and a new World on that folder, so each call reads the settings again. The tests then compare
 * the settings and the logged errors. The last two use default worlds to check the game's own
 * values and that worlds do not share settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/RunGame.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The number of one of the game's layer names, which every world here uses.
int L(const char* name) {
    // A temporary Services answers each call, so the number does not depend on the fixture having
    // a world yet.
    Services shipped;
    return shipped.Get<Layers>().NameToLayer(name);
}

// An assets folder with the real layer names and the Physics.json under test.
class PhysicsSettings : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_dir.path();
        fs::create_directories(m_root / "Settings");
        fs::copy_file(fs::path(TRICKSTEP_SOURCE_DIR) / "assets/Settings/Layers.json",
                      m_root / "Settings/Layers.json");
    }
    // A world on this folder: the settings are read for it.
    void Use(const std::optional<std::string>& physicsJson) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the settings are read. Without a text nothing is written, and a file from an earlier
        // call stays.
        if (physicsJson) std::ofstream(m_root / "Settings/Physics.json") << *physicsJson;
        Log::Clear();
        // The old world was built on the old Services, so it has to go before they are replaced.
        // m_world is declared after m_services for the same reason: it is destroyed first.
        m_world.reset();
        m_services = std::make_unique<Services>(m_root);
        m_world = std::make_unique<World>(*m_services);
    }
    // The namespace is needed because inside the fixture the bare name means the fixture itself.
    engine::PhysicsSettings& settings() { return m_world->physics().settings(); }

    testing_support::TempDir m_dir;
    fs::path m_root;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<World> m_world;
};

TEST_F(PhysicsSettings, FileGivesGravityTriggerQueriesAndTheMatrix) {
    Use(R"({ "gravity": [1, -20], "queriesHitTriggers": false,
             "collisionMatrix": { "Player": ["Ground", "Enemy"], "Enemy": ["Ground"] } })");
    EXPECT_EQ(settings().gravity(), glm::vec2(1.0f, -20.0f));
    EXPECT_FALSE(settings().queriesHitTriggers());
    // Ground has no row, so Player's row alone decides this pair. Where both layers have rows,
    // both must allow it: Player lists Enemy, but Enemy lists only Ground, so that pair is
    // ignored.
    EXPECT_FALSE(settings().GetIgnoreLayerCollision(L("Player"), L("Ground")));
    EXPECT_TRUE(settings().GetIgnoreLayerCollision(L("Player"), L("Enemy")))
        << "Enemy's row leaves Player out";
    EXPECT_TRUE(settings().GetIgnoreLayerCollision(L("Player"), L("Player")));
    EXPECT_FALSE(settings().GetIgnoreLayerCollision(L("Ground"), L("Trap")))
        << "layers without a row collide";
    EXPECT_EQ(settings().GetLayerCollisionMask(L("Enemy")).bits, 1u << L("Ground"));
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(PhysicsSettings, BadEntriesGiveOneErrorEachAndFallBack) {
    struct Case {
        const char* what;
        std::optional<std::string> json;
        const char* error;
        glm::vec2 gravity;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "Settings/Physics.json: cannot read the file", {0.0f, -9.81f}},
        {"not JSON", "{ gravity: ", "Settings/Physics.json", {0.0f, -9.81f}},
        {"not an object", "[1, 2]", "Settings/Physics.json: expected an object", {0.0f, -9.81f}},
        {"bad gravity",
         R"({ "gravity": "down" })",
         "Settings/Physics.json: gravity: expected [x, y]",
         {0.0f, -9.81f}},
        {"unknown layer",
         R"({ "gravity": [0, -5], "collisionMatrix": { "Lava": ["Player"] } })",
         "collisionMatrix.Lava: no layer is named \"Lava\"",
         {0.0f, -5.0f}},
        {"bad row entry",
         R"({ "collisionMatrix": { "Player": ["Ground", 3] } })",
         "collisionMatrix.Player[1]",
         {0.0f, -9.81f}},
        {"unknown key",
         R"({ "gravityy": [0, 1] })",
         "Settings/Physics.json: gravityy: unknown setting",
         {0.0f, -9.81f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Use does not delete an earlier file, so each case removes it first; the error code form
        // does not throw on failure.
        fs::remove(m_root / "Settings/Physics.json", ec);
        Use(c.json);
        // Valid entries survive a bad one beside them: the unknown layer case still gets its
        // gravity of -5.
        EXPECT_EQ(settings().gravity(), c.gravity);
        EXPECT_TRUE(Log::Contains(c.error)) << (Log::Lines().empty() ? "" : Log::Lines().front().text);
        // The log was cleared in Use, so this counts the lines of this load only.
        EXPECT_EQ(Log::Count("Physics.json"), 1u);
        EXPECT_TRUE(settings().queriesHitTriggers());
        // This holds in the bad row case too, where Player's row names Ground before the faulty
        // entry.
        EXPECT_FALSE(settings().GetIgnoreLayerCollision(L("Ground"), L("Player")));
    }
}

TEST(PhysicsShippedSettings, GravityAndMatrixOfTheGame) {
    World world;
    const engine::PhysicsSettings& shipped = world.physics().settings();
    EXPECT_EQ(shipped.gravity(), glm::vec2(0.0f, -9.81f));
    EXPECT_FALSE(shipped.GetIgnoreLayerCollision(L("Player"), L("Ground")));
    EXPECT_FALSE(shipped.GetIgnoreLayerCollision(L("Player"), L("Trigger")));
    EXPECT_TRUE(shipped.GetIgnoreLayerCollision(L("Trigger"), L("Ground")));
    EXPECT_TRUE(shipped.GetIgnoreLayerCollision(L("Projectile"), L("Enemy")));
    EXPECT_TRUE(shipped.GetIgnoreLayerCollision(L("Projectile"), L("Projectile")));
    EXPECT_FALSE(shipped.GetIgnoreLayerCollision(L("Projectile"), L("Player")));

    // A run-time change of gravity reaches a running world at its next step.
    GameObject* o = world.CreateGameObject("Body");
    auto* rb = o->AddComponent<Rigidbody2D>();
    o->AddComponent<BoxCollider2D>();
    world.physics().settings().SetGravity({0.0f, 5.0f});
    world.Frame(0.02);
    // The body starts at rest, so one step under the new gravity gives it about 5 * 0.02 = 0.1
    // upwards; under the shipped gravity it would be moving down.
    EXPECT_GT(rb->velocity().y, 0.0f);
    EXPECT_EQ(PhysicsWorld::Find(world)->box2d().GetGravity().y, 5.0f);
}

TEST(PhysicsShippedSettings, EachWorldKeepsItsOwnSettings) {
    World first;
    first.physics().settings().SetGravity({0.0f, 5.0f});
    first.physics().settings().IgnoreLayerCollision(L("Player"), L("Ground"));

    World second;
    const auto& fresh = second.physics().settings();
    EXPECT_EQ(fresh.gravity(), glm::vec2(0.0f, -9.81f)) << "read afresh from the assets";
    EXPECT_FALSE(fresh.GetIgnoreLayerCollision(L("Player"), L("Ground")));
    // Read after the second world was made, which shows that loading fresh settings does not reset
    // a world already there.
    const auto& kept = first.physics().settings();
    EXPECT_EQ(kept.gravity(), glm::vec2(0.0f, 5.0f));
    EXPECT_TRUE(kept.GetIgnoreLayerCollision(L("Player"), L("Ground")));
}

}  // namespace
