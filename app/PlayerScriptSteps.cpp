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

json Vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

// The object tagged "Player" (the first active one), or null when no scene holds one.
json PlayerState() {
    const engine::World* world = engine::World::CurrentOrNull();
    const engine::GameObject* player = world ? world->FindWithTag("Player") : nullptr;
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
        state["canMove"] = movement->enabled() && movement->CanMove();
    }
    return state;
}

// `{ "player": { "canMove": true } }`: the character takes input (the curtain is gone, it is not
// dying or standing at the finish), so a replay can start its keys from that moment.
std::string CheckPlayer(const json& value) {
    if (!value.is_object() || value.size() != 1 || !value.contains("canMove") || !value["canMove"].is_boolean())
        return "expected { \"canMove\": true or false }";
    return {};
}

std::string EvaluatePlayer(const json& value) {
    const json state = PlayerState();
    if (state.is_null() || !state.contains("canMove")) return "no player with a movement in the loaded scenes";
    if (state["canMove"] == value["canMove"]) return {};
    return std::string("canMove is ") + (state["canMove"].get<bool>() ? "true" : "false");
}

}  // namespace

void AddPlayerScriptSteps(ScriptRunner& runner) {
    runner.AddCondition("player", {CheckPlayer, EvaluatePlayer});
    AddDumpSection("player", PlayerState);
}

}  // namespace app
