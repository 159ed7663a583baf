#pragma once

#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;
class PhysicsWorld;

// The physics of one world as game code uses it, reached as world().physics(): the world's
// settings and its queries.
//
// Queries look at the world's physics as of its last step (or the last body move through
// Rigidbody2D); a transform moved by code is seen after the next step. They ignore colliders of
// destroyed objects and, unless the settings let them, triggers. A shape that starts overlapping
// a collider hits it at distance 0 with the normal opposite to the direction. Ties between equally
// close hits go to the collider created first. Angles are in degrees.
class Physics2D {
public:
    // Everything but the "IgnoreRaycast" layer (2).
    static constexpr LayerMask DEFAULT_RAYCAST_LAYERS{~(1u << 2)};
    // Casts longer than this are cut to it.
    static constexpr float MAX_CAST_DISTANCE = 10000.0f;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    explicit Physics2D(PhysicsWorld& physics) : m_physics(physics) {}
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // Read from Settings/Physics.json when the world's physics is made; changes last as long as
    // the world and reach its bodies before the next step.
    PhysicsSettings& settings();
    // Reads Physics.json again, dropping run-time changes.
    void ReloadSettings();

    RaycastHit2D Raycast(const glm::vec2& origin, const glm::vec2& direction,
                         float distance = INFINITE_DISTANCE, LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    // Sweeps a box of `size` turned by `angle` degrees from `origin` along `direction`.
    RaycastHit2D BoxCast(const glm::vec2& origin, const glm::vec2& size, float angle,
                         const glm::vec2& direction, float distance = INFINITE_DISTANCE,
                         LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    RaycastHit2D CircleCast(const glm::vec2& origin, float radius, const glm::vec2& direction,
                            float distance = INFINITE_DISTANCE, LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    // The first collider (in creation order) overlapping the shape, or null.
    Collider2D* OverlapCircle(const glm::vec2& point, float radius,
                              LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    Collider2D* OverlapBox(const glm::vec2& point, const glm::vec2& size, float angle,
                           LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    Collider2D* OverlapPoint(const glm::vec2& point, LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    // Every overlapping collider, in creation order, into `results` (cleared first); returns the count.
    int OverlapCircleAll(const glm::vec2& point, float radius, std::vector<Collider2D*>& results,
                         LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    int OverlapBoxAll(const glm::vec2& point, const glm::vec2& size, float angle,
                      std::vector<Collider2D*>& results, LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);

private:
    friend class PhysicsWorld;

    PhysicsWorld& m_physics;
};

}  // namespace engine
