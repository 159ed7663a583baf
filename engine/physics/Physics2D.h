#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Layers.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

// The closest hit of a cast. Reads as false when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    glm::vec2 point{0.0f};
    // Surface normal of what was hit, pointing back toward the cast.
    glm::vec2 normal{0.0f};
    // How far the ray or shape travelled before the hit (0 when it started overlapping).
    float distance = 0.0f;
    // distance / the requested distance.
    float fraction = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

// Physics settings (assets/Settings/Physics.json) and world queries.
//
// Physics.json:
//   { "gravity": [0, -9.81],
//     "queriesHitTriggers": true,
//     "collisionMatrix": { "Projectile": ["Default", "Player", "Ground"], ... } }
// A layer named in "collisionMatrix" collides only with the layers it lists; a layer without a
// row collides with every layer. A pair collides when neither row leaves the other out. Without a
// readable file, or for a bad entry, one error line names the file and the entry, and the
// defaults stand in: gravity (0, -9.81), every layer colliding, queries hitting triggers.
//
// The settings are shared by every world. Changes made at run time last until ReloadSettings or
// a switch of the assets folder.
//
// Queries look at the physics world of the current World as of its last step (or the last body
// move through Rigidbody2D); a transform moved by code is seen after the next step. They ignore
// colliders of destroyed objects and, unless queriesHitTriggers, triggers. A shape that starts
// overlapping a collider hits it at distance 0 with the normal opposite to the direction.
// Ties between equally close hits go to the collider created first.
class Physics2D {
public:
    // Everything but the "IgnoreRaycast" layer (2).
    static constexpr LayerMask DEFAULT_RAYCAST_LAYERS{~(1u << 2)};
    // Casts longer than this are cut to it.
    static constexpr float MAX_CAST_DISTANCE = 10000.0f;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    static glm::vec2 gravity();
    static void SetGravity(const glm::vec2& gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    // The layers that `layer` collides with.
    static LayerMask GetLayerCollisionMask(int layer);
    // Reads Physics.json again, dropping run-time changes.
    static void ReloadSettings();
    // Bumped by every change of the settings.
    static std::uint64_t settingsRevision();

    static RaycastHit2D Raycast(const glm::vec2& origin, const glm::vec2& direction,
                                float distance = INFINITE_DISTANCE,
                                LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    // Sweeps a box of `size` turned by `angle` degrees from `origin` along `direction`.
    static RaycastHit2D BoxCast(const glm::vec2& origin, const glm::vec2& size, float angle,
                                const glm::vec2& direction, float distance = INFINITE_DISTANCE,
                                LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    static RaycastHit2D CircleCast(const glm::vec2& origin, float radius, const glm::vec2& direction,
                                   float distance = INFINITE_DISTANCE,
                                   LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    // The first collider (in creation order) overlapping the shape, or null.
    static Collider2D* OverlapCircle(const glm::vec2& point, float radius,
                                     LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    static Collider2D* OverlapBox(const glm::vec2& point, const glm::vec2& size, float angle,
                                  LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    static Collider2D* OverlapPoint(const glm::vec2& point, LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    // Every overlapping collider, in creation order, into `results` (cleared first); returns the count.
    static int OverlapCircleAll(const glm::vec2& point, float radius, std::vector<Collider2D*>& results,
                                LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
    static int OverlapBoxAll(const glm::vec2& point, const glm::vec2& size, float angle,
                             std::vector<Collider2D*>& results, LayerMask layerMask = DEFAULT_RAYCAST_LAYERS);
};

}  // namespace engine
