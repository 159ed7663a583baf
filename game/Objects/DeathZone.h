#pragma once

#include "engine/core/Component.h"

namespace engine {
class Collider2D;
}

namespace game {

// A trigger area that kills whatever enters it tagged "Player".
class DeathZone : public engine::Behaviour {
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace game
