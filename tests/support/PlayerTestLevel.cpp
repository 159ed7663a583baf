/*
 * Sets up a world for player tests and drives it in fixed steps. A test adds blocks, spawns the
 * player, then injects keys and runs frames before reading position, speed or the log. SpawnPlayer
 * must come before HandContext, Land and the position readers, which use the player pointers
 * unchecked. Log readings start from a mark taken at construction.
 */
#include "tests/support/PlayerTestLevel.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"
#include "game/Audio/AudioManager.h"
#include "game/Enemy/EnemyDamage.h"
#include "game/Player/PlayerController.h"
#include "game/Player/PlayerMovement.h"

namespace testing_support {

PlayerTestLevel::PlayerTestLevel() {
    Init();
}

PlayerTestLevel::PlayerTestLevel(engine::Services& services) : world(services) {
    Init();
}

void PlayerTestLevel::Init() {
    // The world gets a pointer to a member; input is declared before world, so it is destroyed
    // after it.
    world.AddSubsystem(&input);
    m_logMark = engine::Log::Lines().size();
}

engine::GameObject* PlayerTestLevel::AddBlock(std::string_view name, glm::vec2 center, glm::vec2 size,
                                              std::string_view layer) {
    engine::GameObject* block = world.CreateGameObject(std::string(name));
    block->SetLayer(world.services().Get<engine::Layers>().NameToLayer(layer));
    block->transform()->SetPosition({center, 0.0f});
    block->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    return block;
}

engine::GameObject* PlayerTestLevel::AddFloor(std::string_view layer) {
    return AddBlock("Floor", {0.0f, -0.5f}, {60.0f, 1.0f}, layer);
}

game::EnemyDamage* PlayerTestLevel::AddEnemy(float x, std::string_view tag) {
    // The box is 0.9 high around y = 0.5, so its bottom is at 0.05, just clear of a floor at 0.
    engine::GameObject* enemy = AddBlock("Enemy", {x, 0.5f}, {0.9f, 0.9f}, "Enemy");
    enemy->tag = std::string(tag);
    enemy->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
    return enemy->AddComponent<game::EnemyDamage>();
}

void PlayerTestLevel::AddAudio() {
    world.CreateGameObject("AudioManager")->AddComponent<game::AudioManager>();
}

int PlayerTestLevel::SoundRequests(std::string_view soundName) const {
    const std::string line = "Unable to play sound " + std::string(soundName);
    int count = 0;
    const auto& lines = engine::Log::Lines();
    // Counts lines that match the whole text, each true comparison adding 1. Without AddAudio
    // there is no manager in the level to write them.
    for (std::size_t i = m_logMark; i < lines.size(); ++i) count += lines[i].text == line;
    return count;
}

engine::GameObject* PlayerTestLevel::Place(std::string_view templatePath, glm::vec2 position) {
    const engine::PrefabHandle prefab = world.resources().Load(templatePath);
    if (!prefab) throw std::runtime_error("no template " + std::string(templatePath));
    return engine::Instantiate(world, *prefab, nullptr, glm::vec3(position, 0.0f));
}

game::PlayerMovement& PlayerTestLevel::SpawnPlayer(glm::vec2 feet) {
    const engine::PrefabHandle prefab = world.resources().Load("Prefabs/Player");
    if (!prefab) throw std::runtime_error("no player template");
    // The collider's bottom is 0.4 below the object's origin.
    playerObject = engine::Instantiate(world, *prefab, nullptr, glm::vec3(feet.x, feet.y + 0.41f, 0.0f));
    player = playerObject->GetComponent<game::PlayerMovement>();
    if (!player) throw std::runtime_error("no PlayerMovement on the player template");
    return *player;
}

FakePlayerContext& PlayerTestLevel::HandContext() {
    // The local pointer ends with this call, so the returned reference is good only while the
    // controller keeps the context.
    auto context = std::make_shared<FakePlayerContext>();
    playerObject->GetComponent<game::PlayerController>()->SetContext(context);
    return *context;
}

void PlayerTestLevel::Frames(int count) {
    for (int i = 0; i < count; ++i) world.Frame(STEP);
}

void PlayerTestLevel::Land() {
    // 100 frames of 0.02 s make the two seconds. Running out of them raises no error, so a test
    // that depends on the landing must check it.
    for (int i = 0; i < 100 && !player->IsGrounded(); ++i) Frames(1);
    // One more step, so the landing has reset the air jumps.
    Frames(1);
}

void PlayerTestLevel::Key(std::string_view name, bool down) {
    if (!input.InjectKey(name, down)) throw std::runtime_error("unknown key " + std::string(name));
}

void PlayerTestLevel::Tap(std::string_view name) {
    // The frame after the release lets the game see the key up, so a second Tap is a new press;
    // two taps take four frames.
    Key(name, true);
    Frames(1);
    Key(name, false);
    Frames(1);
}

glm::vec2 PlayerTestLevel::Position() const {
    return glm::vec2(playerObject->transform()->position());
}

glm::vec2 PlayerTestLevel::Velocity() const {
    return playerObject->GetComponent<engine::Rigidbody2D>()->velocity();
}

float PlayerTestLevel::FeetY() const {
    return playerObject->GetComponent<engine::BoxCollider2D>()->bounds().min().y;
}

std::vector<std::string> PlayerTestLevel::Errors() const {
    std::vector<std::string> errors;
    const auto& lines = engine::Log::Lines();
    for (std::size_t i = m_logMark; i < lines.size(); ++i) {
        if (lines[i].level == engine::LogLevel::Error) errors.push_back(lines[i].text);
    }
    return errors;
}

}  // namespace testing_support
