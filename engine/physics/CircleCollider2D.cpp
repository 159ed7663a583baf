#include "engine/physics/CircleCollider2D.h"

#include <bit>
#include <cmath>

#include "engine/core/Registry.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(CircleCollider2D) {
    type.Field("radius", &CircleCollider2D::radius)
        .Field("offset", &CircleCollider2D::offset)
        .Field("isTrigger", &CircleCollider2D::isTrigger)
        .Field("material", &CircleCollider2D::material);
}

LocalShape2D CircleCollider2D::shape(int) const {
    LocalShape2D s;
    s.kind = LocalShape2D::Kind::Circle;
    s.center = offset;
    s.radius = std::abs(radius);
    return s;
}

std::uint64_t CircleCollider2D::shapeVersion() const {
    return std::bit_cast<std::uint32_t>(radius);
}

}  // namespace engine
