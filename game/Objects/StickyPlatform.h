#pragma once

#include "engine/core/Component.h"

namespace game {

// Carries the player on a moving platform: a player entering its trigger area becomes a child of
// the platform (so it moves with it), and leaving it puts the player back at the scene root,
// wherever it had been parented meanwhile. World positions are kept both ways.
class StickyPlatform : public engine::Behaviour {
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
};

}  // namespace game
