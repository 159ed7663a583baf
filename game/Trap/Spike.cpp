/*
 * Slides a spike to its target once its trigger fires, and passes whatever it strikes to
 * KillPlayer, moving or not. OnPlayerTouchTrigger starts the IESlide routine, which advances the
 * transform each frame until it arrives.
 */
#include "game/Trap/Spike.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Objects/KillPlayer.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Spike) {
    type.Field("rigid", &Spike::rigid)
        .Field("targetPosition", &Spike::targetPosition)
        .Field("speed", &Spike::speed)
        .Field("isMoving", &Spike::isMoving)
        .Field("springCue", &Spike::springCue);
}

void Spike::OnPlayerTouchTrigger() {
    if (!targetPosition) throw std::runtime_error("the spike has no target");
    springCue.Play(world());
    StartCoroutine(IESlide());
}

engine::Routine Spike::IESlide() {
    isMoving = true;
    // Read once, so a target that moves later is not followed.
    const glm::vec3 destination = targetPosition ? targetPosition->position() : transform()->position();
    const glm::vec2 goal(destination);
    while (true) {
        const glm::vec2 at(transform()->position());
        const glm::vec2 left = goal - at;
        const float distance = glm::length(left);
        if (distance <= ARRIVAL_DISTANCE) break;
        const float step = speed * world().time().deltaTime();
        // The last step lands on the goal instead of passing it: at speed 10 and 0.02 seconds a
        // step is 0.2, so with 0.15 left the spike goes straight there.
        const glm::vec2 next = distance <= step ? goal : at + left / distance * step;
        transform()->SetPosition({next, 0.0f});
        co_await engine::NextFrame();
    }
    // Closes the remaining gap and restores the target's z, which the steps above held at 0.
    transform()->SetPosition(destination);
    isMoving = false;
}

void Spike::OnCollisionEnter2D(const engine::Collision2D& collision) {
    KillPlayer(collision.gameObject);
}

}  // namespace game
