#pragma once

#include "engine/core/Ref.h"
#include "game/Objects/Trap.h"

namespace engine {
class Animator;
class SpriteRenderer;
}  // namespace engine

namespace game {

// A flame: a contact trap that level data names by its kind. Its on and off cycle is the
// template's animation, which switches the flame's collider with its picture.
class FireTrap : public Trap {
public:
    // Level data may point them at the flame's animation and picture; the trap itself never
    // reads them.
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SpriteRenderer> spriteRend;
};

}  // namespace game
