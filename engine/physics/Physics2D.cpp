/*
 * Turns the queries game code asks for into calls on the PhysicsWorld, which does the searching.
 * Boxes and circles become point sets around the origin, with their position and angle passed
 * separately and degrees converted to radians on the way. Those point sets live in the calling
 * function, because a distance proxy stores a pointer to them and not a copy. The world's physics
 * itself is created the first time it is asked for.
 */
#include "engine/physics/Physics2D.h"

#include <array>
#include <cmath>
#include <memory>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Casts are cut to length in PhysicsQueries, so the limit promised to game code has to be the same
// number.
static_assert(Physics2D::MAX_CAST_DISTANCE == PhysicsQueries::MAX_CAST_DISTANCE);

// Size may be negative: (-2, 1) gives corners at x = -1 and 1, y = -0.5 and 0.5. The proxy points
// into `corners`, which the caller must keep alive until the query returns.
b2DistanceProxy BoxProxy(const glm::vec2& size, std::array<b2Vec2, 4>& corners) {
    const glm::vec2 h = glm::abs(size) * 0.5f;
    corners = {b2Vec2(-h.x, -h.y), b2Vec2(h.x, -h.y), b2Vec2(h.x, h.y), b2Vec2(-h.x, h.y)};
    b2DistanceProxy proxy;
    proxy.Set(corners.data(), 4, 0.0f);
    return proxy;
}

// `center` must outlive the proxy, which points at it.
b2DistanceProxy CircleProxy(float radius, const b2Vec2& center) {
    b2DistanceProxy proxy;
    proxy.Set(&center, 1, std::abs(radius));
    return proxy;
}

}  // namespace

Physics2D& World::physics() {
    // The first call makes the subsystem and hands its ownership to AddSubsystem; later calls
    // return the remembered pointer.
    if (!m_physics) {
        auto* made =
            static_cast<PhysicsWorld*>(AddSubsystem(std::unique_ptr<Subsystem>(new PhysicsWorld(*this))));
        m_physics = &made->physics2D();
    }
    return *m_physics;
}

// Null for a miss as well as for a collider that has no rigidbody.
Rigidbody2D* RaycastHit2D::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    return collider ? collider->transform() : nullptr;
}

PhysicsSettings& Physics2D::settings() {
    return m_physics.settings();
}

void Physics2D::ReloadSettings() {
    m_physics.ReloadSettings();
}

RaycastHit2D Physics2D::Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance,
                                LayerMask layerMask) {
    return m_physics.Raycast(origin, direction, distance, layerMask);
}

RaycastHit2D Physics2D::BoxCast(const glm::vec2& origin, const glm::vec2& size, float angle,
                                const glm::vec2& direction, float distance, LayerMask layerMask) {
    std::array<b2Vec2, 4> corners;
    return m_physics.Cast(BoxProxy(size, corners), origin, glm::radians(angle), direction, distance,
                          layerMask);
}

RaycastHit2D Physics2D::CircleCast(const glm::vec2& origin, float radius, const glm::vec2& direction,
                                   float distance, LayerMask layerMask) {
    const b2Vec2 center(0.0f, 0.0f);
    return m_physics.Cast(CircleProxy(radius, center), origin, 0.0f, direction, distance, layerMask);
}

Collider2D* Physics2D::OverlapCircle(const glm::vec2& point, float radius, LayerMask layerMask) {
    const b2Vec2 center(0.0f, 0.0f);
    return m_physics.Overlap(CircleProxy(radius, center), point, 0.0f, layerMask, nullptr);
}

Collider2D* Physics2D::OverlapBox(const glm::vec2& point, const glm::vec2& size, float angle,
                                  LayerMask layerMask) {
    std::array<b2Vec2, 4> corners;
    return m_physics.Overlap(BoxProxy(size, corners), point, glm::radians(angle), layerMask, nullptr);
}

Collider2D* Physics2D::OverlapPoint(const glm::vec2& point, LayerMask layerMask) {
    return m_physics.OverlapPoint(point, layerMask);
}

int Physics2D::OverlapCircleAll(const glm::vec2& point, float radius, std::vector<Collider2D*>& results,
                                LayerMask layerMask) {
    results.clear();
    const b2Vec2 center(0.0f, 0.0f);
    // The returned first collider is not needed here. Overlap removes duplicates from the list, so
    // the count is of colliders, not of their fixtures.
    m_physics.Overlap(CircleProxy(radius, center), point, 0.0f, layerMask, &results);
    return static_cast<int>(results.size());
}

int Physics2D::OverlapBoxAll(const glm::vec2& point, const glm::vec2& size, float angle,
                             std::vector<Collider2D*>& results, LayerMask layerMask) {
    results.clear();
    std::array<b2Vec2, 4> corners;
    m_physics.Overlap(BoxProxy(size, corners), point, glm::radians(angle), layerMask, &results);
    return static_cast<int>(results.size());
}

}  // namespace engine
