#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "tests/support/FakePlayerContext.h"

namespace engine {
class GameObject;
}

namespace game {
class EnemyDamage;
class PlayerMovement;
}  // namespace game

namespace testing_support {

// A world with headless input and the player template, on a level built block by block. Frames
// are one physics step long (0.02 s), so "n frames" is "n physics steps".
class PlayerTestLevel {
public:
    static constexpr double STEP = 0.02;

    PlayerTestLevel();
    // On the services of an assets folder of the test's own.
    explicit PlayerTestLevel(engine::Services& services);

    // A static box; `layer` is a layer name ("Ground", "SlipperyGround").
    engine::GameObject* AddBlock(std::string_view name, glm::vec2 center, glm::vec2 size,
                                 std::string_view layer = "Ground");
    // A floor whose top is at y = 0 from x = -30 to 30.
    engine::GameObject* AddFloor(std::string_view layer = "Ground");
    // A one-unit enemy body standing on the floor at x, moved only by code (a kinematic body),
    // with EnemyDamage.
    game::EnemyDamage* AddEnemy(float x, std::string_view tag = "Enemy");
    // An audio manager without sounds: every sound asked of it leaves a warning that counts it.
    void AddAudio();
    // How many times the sound (an AudioType name) was asked for since the level was made.
    int SoundRequests(std::string_view soundName) const;
    // A template of the assets at `position`; a missing one throws.
    engine::GameObject* Place(std::string_view templatePath, glm::vec2 position);
    // The player template, its feet at `feet`.
    game::PlayerMovement& SpawnPlayer(glm::vec2 feet);
    // Hands the spawned player a context the test drives, as the level loop hands its own.
    FakePlayerContext& HandContext();

    void Frames(int count);
    // Steps until the player stands on the ground (at most two seconds).
    void Land();
    void Key(std::string_view name, bool down);
    // Presses and releases a key, one frame each.
    void Tap(std::string_view name);

    glm::vec2 Position() const;
    glm::vec2 Velocity() const;
    // The bottom of the player's collider.
    float FeetY() const;

    // Error lines written since the level was made.
    std::vector<std::string> Errors() const;

    engine::InputSystem input;
    engine::World world;
    game::PlayerMovement* player = nullptr;
    engine::GameObject* playerObject = nullptr;

private:
    void Init();

    std::size_t m_logMark = 0;
};

}  // namespace testing_support
