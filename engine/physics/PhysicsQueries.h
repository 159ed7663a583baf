#pragma once

#include <vector>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;
class PhysicsSettings;

// Ray casts, shape casts and overlap tests against the fixtures of one Box2D world, as of its
// last step. Shapes are taken as drawn, without Box2D's polygon skin. Colliders of destroyed
// objects never count; triggers count while the settings let queries hit them. A shape that
// starts overlapping a collider hits it at distance 0 with the normal opposite to the direction;
// ties between equally close hits go to the collider created first. Casts longer than
// MAX_CAST_DISTANCE are cut to it. Angles are in radians.
class PhysicsQueries {
public:
    static constexpr float MAX_CAST_DISTANCE = 10000.0f;

    PhysicsQueries(const b2World& world, const PhysicsSettings& settings)
        : m_world(world), m_settings(settings) {}

    RaycastHit2D Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance,
                         LayerMask mask) const;
    // Sweeps `shape`, turned by `angle`, from `origin` along `direction`.
    RaycastHit2D Cast(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                      const glm::vec2& direction, float distance, LayerMask mask) const;
    // The first overlapping collider in creation order; with `all`, every one of them into it, in
    // creation order.
    Collider2D* Overlap(const b2DistanceProxy& shape, const glm::vec2& origin, float angle, LayerMask mask,
                        std::vector<Collider2D*>* all) const;
    Collider2D* OverlapPoint(const glm::vec2& point, LayerMask mask) const;

private:
    bool Queryable(const b2Fixture& fixture, LayerMask mask) const;

    const b2World& m_world;
    const PhysicsSettings& m_settings;
};

}  // namespace engine
