#pragma once

#include "engine/core/Component.h"

namespace game {

// A contact trap: kills the player on touch, but only while its own object is tagged "Trap", so
// level data can disarm one by its tag alone.
class Trap : public engine::Behaviour {
public:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
