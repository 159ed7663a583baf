#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class WallTrap;

// A part of a wall trap (a spiked face, a ledge) that kills while its wall trap is deadly.
class ZuderPlatform : public engine::Behaviour {
public:
    engine::Ref<WallTrap> wallTrap;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
