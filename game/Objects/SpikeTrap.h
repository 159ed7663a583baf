#pragma once

#include "engine/core/Component.h"

namespace game {

// Spikes: kill the player on touch whatever their own tag.
class SpikeTrap : public engine::Behaviour {
public:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
