/*
 * Supplies one circle primitive from the radius and a version number that changes with it; offset,
 * trigger and material live in the base class.
 */
#include "engine/physics/CircleCollider2D.h"

#include <bit>
#include <cmath>

#include "engine/core/Registry.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(CircleCollider2D) {
    type.Field("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius)
        .Field("offset", &CircleCollider2D::offset, &CircleCollider2D::SetOffset)
        .Field("isTrigger", &CircleCollider2D::isTrigger, &CircleCollider2D::SetIsTrigger)
        .Field("material", &CircleCollider2D::material, &CircleCollider2D::SetMaterial);
}

void CircleCollider2D::SetRadius(float radius) {
    m_radius = radius;
    MarkChanged();
}

LocalShape2D CircleCollider2D::shape(int) const {
    LocalShape2D s;
    s.kind = LocalShape2D::Kind::Circle;
    s.center = offset();
    // The stored radius keeps its sign; -0.5 builds the same circle as 0.5.
    s.radius = std::abs(m_radius);
    return s;
}

// Built from bits, so 0.5 and -0.5 give different versions.
std::uint64_t CircleCollider2D::shapeVersion() const {
    return std::bit_cast<std::uint32_t>(m_radius);
}

}  // namespace engine
