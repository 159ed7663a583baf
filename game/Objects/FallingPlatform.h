#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
class GameObject;
class Rigidbody2D;
class SpringJoint2D;
}  // namespace engine

namespace game {

// A platform that gives way: the player's touch hangs it on its spring (the body turns dynamic)
// and starts it shaking, `fallDelay` seconds later it lets go and drops, and `destroyDelay`
// seconds after that its container goes. Every new touch schedules another fall; nothing brings
// it back but a reload.
class FallingPlatform : public engine::Behaviour {
public:
    static constexpr const char* fallingAnim = "Falling";
    // Fired at each touch when the controller has it, so the platform shakes before it drops.
    static constexpr const char* touchedAnim = "Touched";

    // The outer object destroyed once the platform has fallen; without one the platform's own
    // object goes.
    engine::Ref<engine::GameObject> container;
    // Looked up on this object at creation when empty. The body is expected not to be dynamic,
    // so that the platform rests until touched.
    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SpringJoint2D> springJoint;
    float fallDelay = 2.5f;
    float destroyDelay = 3.0f;

    // Lets go of the spring, plays "Falling" and schedules the container's destruction.
    void Fall();

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    engine::Routine IEFall();
    engine::Routine IEDestroyContainer();
};

}  // namespace game
