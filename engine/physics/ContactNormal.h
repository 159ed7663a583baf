#pragma once

#include <optional>

#include <box2d/box2d.h>

namespace engine {

// The world normal of a contact, pointing from fixture A toward fixture B, or nothing for a
// sensor contact or one whose manifold holds no points: Box2D leaves the normal of those unset.
inline std::optional<b2Vec2> ContactNormal(const b2Contact& contact) {
    if (contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor() ||
        contact.GetManifold()->pointCount == 0) {
        return std::nullopt;
    }
    b2WorldManifold world;
    contact.GetWorldManifold(&world);
    return world.normal;
}

}  // namespace engine
