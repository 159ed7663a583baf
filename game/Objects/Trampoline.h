#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Objects/TrampolineDirection.h"

namespace engine {
class Animator;
struct Collision2D;
}  // namespace engine

namespace game {

// Throws the player with one impulse along a fixed world direction at each contact that begins,
// on top of the velocity the contact left it; the trampoline's own rotation does not turn it.
class Trampoline : public engine::Behaviour {
public:
    static constexpr const char* activatedAnim = "Activated";
    static constexpr const char* IMPOSSIBLE_DIRECTION_MSG = "Trampoline direction is IMPOSIBLE!!!";

    // Looked up on this object at creation when empty.
    engine::Ref<engine::Animator> animator;
    float jumpForce = 20.0f;
    TrampolineDirection jumpDirection = TrampolineDirection::up;

    void Awake() override;
    // A direction outside the four is a load error of the template (it still loads: every
    // bounce then logs and gives no impulse).
    bool CheckDirection(std::string& error);
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
