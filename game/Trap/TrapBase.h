#pragma once

#include "engine/core/Component.h"

namespace game {

// A trap that a trigger area springs. The three operations keep this order: scene data of the
// traps counts on it.
class TrapBase : public engine::Behaviour {
public:
    // Reaction to touching the player; every trap leaves it empty and nothing calls it.
    virtual void TouchToPlayer() = 0;
    // Puts the trap into its starting state.
    virtual void SetupTrap() = 0;
    // Springs the trap; TriggerTrap calls it when the player enters its area.
    virtual void OnPlayerTouchTrigger() = 0;
};

}  // namespace game
