#pragma once

#include <box2d/box2d.h>

namespace engine {

class Collider2D;

// The collider a fixture was made for (its user data), or null for the joints' ground body.
inline Collider2D* ColliderOf(const b2Fixture* fixture) {
    // Box2D 2.4 only hands out its user data through a non-const accessor.
    return fixture ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
                   : nullptr;
}

}  // namespace engine
