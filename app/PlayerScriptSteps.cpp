#include "app/PlayerScriptSteps.h"

#include "app/ScriptSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Player/PlayerMovement.h"

namespace app {

using nlohmann::json;

namespace {

json Vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// The object tagged "Player": the first active one, else the one a teleport hides for its flight.
const engine::GameObject* FindPlayer(const engine::World& world) {
    if (const engine::GameObject* active = world.FindWithTag("Player")) return active;
    for (const game::PlayerMovement* movement : world.FindObjectsOfType<game::PlayerMovement>(true)) {
        if (movement->gameObject()->CompareTag("Player")) return movement->gameObject();
    }
    return nullptr;
}

// The player's state, or null when no scene holds one.
json PlayerState(const engine::World& world) {
    const engine::GameObject* player = FindPlayer(world);
    if (!player) return nullptr;
    json state = {{"position", Vec(player->transform()->position())},
                  {"rotation", Vec(player->transform()->eulerAngles())},
                  {"active", player->activeInHierarchy()}};
    if (const auto* body = player->GetComponent<engine::Rigidbody2D>()) {
        const glm::vec2 v = body->velocity();
        state["velocity"] = json::array({v.x, v.y});
        state["gravityScale"] = body->gravityScale;
    }
    if (const auto* movement = player->GetComponent<game::PlayerMovement>()) {
        state["canMove"] = player->activeInHierarchy() && movement->enabled() && movement->CanMove();
        state["dirX"] = movement->dirX;
    }
    return state;
}

bool IsPoint(const json& value) {
    return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
}

bool IsBox(const json& value) {
    return value.is_array() && value.size() == 2 && IsPoint(value[0]) && IsPoint(value[1]);
}

// `{ "player": { "canMove": true } }`: the character takes input (the curtain is gone, it is not
// dying or standing at the finish), so a replay can start its keys from that moment.
// `{ "player": { "dirX": 1 } }`: the direction it is steered in (-1, 0 or 1).
// `{ "player": { "within": [[x0, y0], [x1, y1]] } }`: it stands inside that box. Any may be given.
std::string CheckPlayer(const json& value) {
    constexpr const char* expected =
        "expected { \"canMove\": true or false, \"dirX\": -1, 0 or 1, \"within\": [[x0, y0], [x1, y1]] }";
    if (!value.is_object() || value.empty()) return expected;
    for (const auto& [key, item] : value.items()) {
        const bool known = (key == "canMove" && item.is_boolean()) || (key == "dirX" && item.is_number()) ||
                           (key == "within" && IsBox(item));
        if (!known) return expected;
    }
    return {};
}

std::string Within(const json& position, const json& box) {
    for (int axis = 0; axis < 2; ++axis) {
        const double at = position[axis];
        if (at < box[0][axis].get<double>() || at > box[1][axis].get<double>())
            return "position is " + position.dump() + ", outside " + box.dump();
    }
    return {};
}

std::string EvaluatePlayer(const engine::World& world, const json& value) {
    const json state = PlayerState(world);
    if (state.is_null() || !state.contains("canMove"))
        return "no player with a movement in the loaded scenes";
    for (const auto& [key, item] : value.items()) {
        if (key == "within") {
            if (std::string outside = Within(state["position"], item); !outside.empty()) return outside;
        } else if (state[key] != item) {
            return key + " is " + state[key].dump();
        }
    }
    return {};
}

}  // namespace

void AddPlayerScriptSteps(ScriptRunner& runner) {
    runner.AddCondition("player", {CheckPlayer, [&runner](const json& value) {
                                       return EvaluatePlayer(runner.world(), value);
                                   }});
    runner.AddDumpSection("player", [&runner] { return PlayerState(runner.world()); });
}

}  // namespace app
