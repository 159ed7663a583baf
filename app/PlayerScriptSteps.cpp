#include "app/PlayerScriptSteps.h"

#include "app/ScriptSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"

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
    return state;
}

}  // namespace

void AddPlayerScriptSteps(ScriptRunner&) { AddDumpSection("player", PlayerState); }

}  // namespace app
