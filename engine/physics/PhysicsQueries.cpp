/*
 * Answers ray, sweep and overlap queries against a Box2D world. Box2D's tree first yields the
 * fixtures near the query's bounds, Queryable drops those the caller should not see, and an exact
 * test decides. Sweeps and shape overlaps share one distance measurement, while rays and points
 * use Box2D's own tests. The tree reports fixtures in no useful order, so results are settled by
 * distance and then by collider id, which keeps them repeatable. Nothing in the world is changed.
 */
#include "engine/physics/PhysicsQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/FixtureOwner.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Pose2D.h"

namespace engine {

using namespace pose2d;

namespace {

// A shape closer than this to another counts as overlapping it.
constexpr float OVERLAP_GAP = 1e-5f;
// Casts stop refining once the gap is below this.
constexpr float CAST_TOLERANCE = 1e-5f;
// A sweep that is still above the tolerance after this many steps is reported as a hit at the
// distance it has reached.
constexpr int MAX_CAST_ITERATIONS = 24;

// The fixture's shape without Box2D's polygon skin: what the level was drawn with.
b2DistanceProxy CoreProxy(const b2Fixture& fixture) {
    // The proxy points into the fixture's own shape, so it is good for as long as the fixture
    // lives. Shapes other than circles are read as polygons, which matches the two kinds
    // BuildFixtures makes.
    b2DistanceProxy proxy;
    const b2Shape* shape = fixture.GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        proxy.Set(&circle->m_p, 1, circle->m_radius);
    } else {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        proxy.Set(polygon->m_vertices, polygon->m_count, 0.0f);
    }
    return proxy;
}

b2AABB ProxyBounds(const b2DistanceProxy& proxy, const b2Transform& xf) {
    b2AABB box;
    // Starts from the first vertex, so the proxy needs at least one. A circle of radius 0.5 at (2,
    // 3) gives the box (1.5, 2.5) to (2.5, 3.5).
    box.lowerBound = box.upperBound = b2Mul(xf, proxy.m_vertices[0]);
    for (int i = 1; i < proxy.m_count; ++i) {
        const b2Vec2 v = b2Mul(xf, proxy.m_vertices[i]);
        box.lowerBound = b2Min(box.lowerBound, v);
        box.upperBound = b2Max(box.upperBound, v);
    }
    const b2Vec2 r(proxy.m_radius, proxy.m_radius);
    box.lowerBound -= r;
    box.upperBound += r;
    return box;
}

// The mean of the vertices lies inside a convex shape, which is all Measure needs to tell an
// edge's outer side from its inner one.
b2Vec2 Centroid(const b2DistanceProxy& proxy, const b2Transform& xf) {
    b2Vec2 sum(0, 0);
    for (int i = 0; i < proxy.m_count; ++i) sum += b2Mul(xf, proxy.m_vertices[i]);
    return (1.0f / static_cast<float>(proxy.m_count)) * sum;
}

struct Gap {
    float gap;         // surface to surface; <= 0 when overlapping
    glm::vec2 normal;  // from the target toward the moving shape
    glm::vec2 point;   // on the target's surface
};

// Distance between a target and a moving shape, with a normal taken from the feature that is
// closest (an edge's own normal when there is one, so face hits give exact axis normals).
Gap Measure(const b2DistanceProxy& target, const b2Transform& xfT, const b2DistanceProxy& moving,
            const b2Transform& xfM, const glm::vec2& fallback) {
    b2DistanceInput input;
    input.proxyA = target;
    input.proxyB = moving;
    input.transformA = xfT;
    input.transformB = xfM;
    // Distance is taken between the cores and the radii are subtracted below: two circles of
    // radius 0.5 with centres 2 apart have a gap of 1.
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);

    Gap g;
    g.gap = output.distance - target.m_radius - moving.m_radius;
    // After the call the cache holds the vertices that define the closest features. Two entries
    // with different indices on one shape mean that an edge of it is closest, not a corner.
    const bool edgeOnTarget = cache.count == 2 && cache.indexA[0] != cache.indexA[1];
    const bool edgeOnMoving = cache.count == 2 && cache.indexB[0] != cache.indexB[1];
    glm::vec2 n = fallback;
    if (edgeOnTarget && target.m_count > 1) {
        const b2Vec2 v0 = b2Mul(xfT, target.GetVertex(cache.indexA[0]));
        const b2Vec2 v1 = b2Mul(xfT, target.GetVertex(cache.indexA[1]));
        b2Vec2 perp(v1.y - v0.y, v0.x - v1.x);
        perp.Normalize();
        // Turns the normal outward. For the top edge from (-1, 1) to (1, 1) of a box around the
        // origin, perp starts as (0, -1); its dot product with (-1, 1) is -1, so it flips to (0,
        // 1).
        if (b2Dot(perp, v0 - Centroid(target, xfT)) < 0) perp = -perp;
        n = ToGlm(perp);
    } else if (edgeOnMoving && moving.m_count > 1) {
        const b2Vec2 v0 = b2Mul(xfM, moving.GetVertex(cache.indexB[0]));
        const b2Vec2 v1 = b2Mul(xfM, moving.GetVertex(cache.indexB[1]));
        b2Vec2 perp(v1.y - v0.y, v0.x - v1.x);
        perp.Normalize();
        // The test is reversed here: the moving shape's outward normal points at the target, while
        // the result must point from the target to the moving shape.
        if (b2Dot(perp, v0 - Centroid(moving, xfM)) > 0) perp = -perp;
        n = ToGlm(perp);
    } else if (output.distance > 1e-6f) {
        n = glm::normalize(ToGlm(output.pointB - output.pointA));
    }
    g.normal = n;
    // pointA lies on the target's core, so a round target's radius is added along the normal to
    // reach its surface.
    g.point = ToGlm(output.pointA) + n * target.m_radius;
    return g;
}

// Keeps the closest hit; equally close hits go to the collider made first.
void Offer(RaycastHit2D& best, Collider2D* collider, float distance, const glm::vec2& point,
           const glm::vec2& normal, std::uint32_t id, std::uint32_t& bestId) {
    // The first offer is taken whatever bestId holds. With equal distance and id, a second fixture
    // of the same collider does not replace the first.
    if (best.collider && (distance > best.distance || (distance == best.distance && id >= bestId))) return;
    best.collider = collider;
    best.distance = distance;
    best.point = point;
    best.normal = normal;
    bestId = id;
}

// Lets a lambda serve as Box2D's callback. Returning true continues the search; the lambdas here
// do so throughout, because a later fixture may still be the better answer.
template <typename Fn>
class QueryCallback final : public b2QueryCallback {
public:
    explicit QueryCallback(Fn fn) : m_fn(std::move(fn)) {}
    bool ReportFixture(b2Fixture* fixture) override { return m_fn(*fixture); }

private:
    Fn m_fn;
};

// Box2D compares slightly enlarged bounds, so fixtures that do not really touch the box can be
// reported. Callers have to test the shape itself.
template <typename Fn>
void QueryAABB(const b2World& world, const b2AABB& box, Fn fn) {
    QueryCallback<Fn> callback(std::move(fn));
    world.QueryAABB(&callback, box);
}

float ClampDistance(float distance) {
    // NaN becomes 0 first, because std::clamp would pass it through. Infinity is cut to the
    // maximum and a negative distance becomes 0.
    return std::clamp(std::isnan(distance) ? 0.0f : distance, 0.0f, PhysicsQueries::MAX_CAST_DISTANCE);
}

}  // namespace

bool PhysicsQueries::Queryable(const b2Fixture& fixture, LayerMask mask) const {
    const Collider2D* c = ColliderOf(&fixture);
    // A destroyed collider can still have fixtures until the next sync makes it leave, so that is
    // checked here. The layer is read from the object, so a change counts before the fixtures are
    // refiltered.
    if (!c || !c->m_wantsPhysics || c->IsDestroyed()) return false;
    if (!mask.Contains(c->gameObject()->layer())) return false;
    return !fixture.IsSensor() || m_settings.queriesHitTriggers();
}

RaycastHit2D PhysicsQueries::Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance,
                                     LayerMask mask) const {
    RaycastHit2D best;
    std::uint32_t bestId = 0;
    const float length = glm::length(direction);
    const glm::vec2 dir = length > 0.0f ? direction / length : glm::vec2(0.0f);
    distance = ClampDistance(distance);

    // Starting inside a shape is a hit at distance 0.
    b2AABB at;
    at.lowerBound = ToB2(origin);
    at.upperBound = ToB2(origin);
    QueryAABB(m_world, at, [&](b2Fixture& f) {
        if (Queryable(f, mask) && f.TestPoint(ToB2(origin))) {
            Collider2D* c = ColliderOf(&f);
            Offer(best, c, 0.0f, origin, -dir, c->m_id, bestId);
        }
        return true;
    });
    // No later hit can beat distance 0. Returning here also keeps a ray of no length away from
    // Box2D, which requires a positive one.
    if (best || length == 0.0f || distance == 0.0f) return best;

    class Callback final : public b2RayCastCallback {
    public:
        Callback(const PhysicsQueries& self, LayerMask mask, RaycastHit2D& best, std::uint32_t& bestId,
                 float distance)
            : m_self(self), m_mask(mask), m_best(best), m_bestId(bestId), m_distance(distance) {}
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            // -1 tells Box2D to ignore this fixture and go on with the ray at its present length.
            if (!m_self.Queryable(*fixture, m_mask)) return -1.0f;
            Collider2D* c = ColliderOf(fixture);
            Offer(m_best, c, fraction * m_distance, ToGlm(point), ToGlm(normal), c->m_id, m_bestId);
            // Cuts the ray at this hit, so fixtures farther away need no test. Distances still
            // come out right, since fractions refer to the full ray: 0.25 of 8 is 2.
            return fraction;
        }

    private:
        const PhysicsQueries& m_self;
        LayerMask m_mask;
        RaycastHit2D& m_best;
        std::uint32_t& m_bestId;
        float m_distance;
    } callback(*this, mask, best, bestId, distance);
    m_world.RayCast(&callback, ToB2(origin), ToB2(origin + dir * distance));
    if (best) best.fraction = best.distance / distance;
    return best;
}

RaycastHit2D PhysicsQueries::Cast(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                                  const glm::vec2& direction, float distance, LayerMask mask) const {
    RaycastHit2D best;
    std::uint32_t bestId = 0;
    const float length = glm::length(direction);
    const glm::vec2 dir = length > 0.0f ? direction / length : glm::vec2(0.0f);
    // Without a direction the sweep has no length, and what remains is a test for overlap at the
    // start.
    distance = length == 0.0f ? 0.0f : ClampDistance(distance);

    const b2Transform start(ToB2(origin), b2Rot(angle));
    b2AABB sweep = ProxyBounds(shape, start);
    const b2Vec2 travel = ToB2(dir * distance);
    // Stretches the bounds along the travel only: x from -1 to 1 moved by 5 becomes -1 to 6.
    sweep.lowerBound = b2Min(sweep.lowerBound, sweep.lowerBound + travel);
    sweep.upperBound = b2Max(sweep.upperBound, sweep.upperBound + travel);

    QueryAABB(m_world, sweep, [&](b2Fixture& f) {
        if (!Queryable(f, mask)) return true;
        Collider2D* c = ColliderOf(&f);
        const b2DistanceProxy target = CoreProxy(f);
        const b2Transform& xfT = f.GetBody()->GetTransform();
        b2Transform xf = start;
        Gap g = Measure(target, xfT, shape, xf, -dir);
        if (g.gap <= OVERLAP_GAP) {
            Offer(best, c, 0.0f, origin, -dir, c->m_id, bestId);
            return true;
        }
        // Conservative advancement: the gap is convex along a straight sweep, so stepping by
        // gap / closing speed never passes the first touch.
        float t = 0.0f;
        for (int iteration = 0; iteration < MAX_CAST_ITERATIONS; ++iteration) {
            const float closing = -glm::dot(dir, g.normal);
            // The shape moves alongside the target or away from it. As the gap is convex along the
            // path, it will not close later, so this is a miss.
            if (closing <= 1e-6f) return true;
            // With a gap of 1 and a closing speed of 0.5, the shape can move 2 before it could
            // touch. Head-on, with speed 1, a gap of 3 is covered in one step.
            t += g.gap / closing;
            if (t > distance) return true;
            xf.p = ToB2(origin + dir * t);
            g = Measure(target, xfT, shape, xf, -dir);
            if (g.gap <= CAST_TOLERANCE) break;
        }
        Offer(best, c, t, g.point, g.normal, c->m_id, bestId);
        return true;
    });
    if (best) best.fraction = distance > 0.0f ? best.distance / distance : 0.0f;
    return best;
}

Collider2D* PhysicsQueries::Overlap(const b2DistanceProxy& shape, const glm::vec2& origin, float angle,
                                    LayerMask mask, std::vector<Collider2D*>* all) const {
    Collider2D* first = nullptr;
    const b2Transform xf(ToB2(origin), b2Rot(angle));
    QueryAABB(m_world, ProxyBounds(shape, xf), [&](b2Fixture& f) {
        if (!Queryable(f, mask)) return true;
        Collider2D* c = ColliderOf(&f);
        // Just the gap is used, so the fallback normal passed here has no effect on the result.
        if (Measure(CoreProxy(f), f.GetBody()->GetTransform(), shape, xf, {0.0f, 1.0f}).gap > OVERLAP_GAP)
            return true;
        if (all) all->push_back(c);
        if (!first || c->m_id < first->m_id) first = c;
        return true;
    });
    if (all) {
        // A collider with several overlapping fixtures was added once for each. Sorting by id puts
        // those entries side by side, which std::unique needs to remove them.
        std::sort(all->begin(), all->end(),
                  [](const Collider2D* x, const Collider2D* y) { return x->m_id < y->m_id; });
        all->erase(std::unique(all->begin(), all->end()), all->end());
    }
    return first;
}

Collider2D* PhysicsQueries::OverlapPoint(const glm::vec2& point, LayerMask mask) const {
    Collider2D* first = nullptr;
    b2AABB at;
    at.lowerBound = ToB2(point);
    at.upperBound = ToB2(point);
    // The box is a single point that narrows the candidates; TestPoint then checks the fixture's
    // real shape, without the small gap that Overlap allows.
    QueryAABB(m_world, at, [&](b2Fixture& f) {
        if (!Queryable(f, mask) || !f.TestPoint(ToB2(point))) return true;
        Collider2D* c = ColliderOf(&f);
        if (!first || c->m_id < first->m_id) first = c;
        return true;
    });
    return first;
}

}  // namespace engine
