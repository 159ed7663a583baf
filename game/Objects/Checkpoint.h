#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace game {

// A checkpoint flag: the player passing it tells the nearest CheckpointManager above it, plays
// the flag's animation and switches the trigger off, so it fires once per level load.
class Checkpoint : public engine::Behaviour {
public:
    static constexpr const char* onCompleteAnim = "OnComplete";

    // Looked up on this object at creation when empty.
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Collider2D> checkpointCollider;

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace game
