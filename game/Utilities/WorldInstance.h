#pragma once

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {

// The instance of T that `world` registered: one slot per world and type, so singletons of two
// worlds never meet.
template <typename T>
engine::Ref<T>& RegisteredIn(engine::World& world) {
    struct Registration {
        engine::Ref<T> instance;
    };
    return world.Local<Registration>().instance;
}

}  // namespace game
