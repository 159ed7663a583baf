#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider2D;
}

namespace game {

class TrapBase;

// An invisible trigger area that springs a trap each time the player enters it. It never turns
// itself off; the multi-step traps switch their areas on and off.
class TriggerTrap : public engine::Behaviour {
public:
    // Chosen in the level data; replaces the automatic choice before the first frame.
    engine::Ref<TrapBase> customTrapBase;
    // The automatic choice looks on the parent's object (true) or on this one (false).
    bool triggerToParent = false;
    engine::Ref<TrapBase> targetTrap;
    engine::Ref<engine::Collider2D> col;

    // Counts only before the trigger's first frame, when customTrapBase becomes the target.
    void SetTrapBase(TrapBase* trapBase);
    void ActiveTriggerTrap(bool isTurnOn);

    void Awake() override;
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace game
