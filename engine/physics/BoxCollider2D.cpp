#include "engine/physics/BoxCollider2D.h"

#include <bit>

#include "engine/core/Registry.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(BoxCollider2D) {
    type.Field("size", &BoxCollider2D::size)
        .Field("offset", &BoxCollider2D::offset)
        .Field("isTrigger", &BoxCollider2D::isTrigger)
        .Field("material", &BoxCollider2D::material);
}

LocalShape2D BoxCollider2D::shape(int) const {
    LocalShape2D s;
    s.kind = LocalShape2D::Kind::Box;
    s.center = offset;
    s.halfSize = glm::abs(size) * 0.5f;
    return s;
}

std::uint64_t BoxCollider2D::shapeVersion() const {
    return std::uint64_t{std::bit_cast<std::uint32_t>(size.x)} << 32 | std::bit_cast<std::uint32_t>(size.y);
}

}  // namespace engine
