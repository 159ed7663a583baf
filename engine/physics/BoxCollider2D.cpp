/*
 * Supplies one box primitive from a size that may be negative, and a version number that changes
 * with that size.
 */
#include "engine/physics/BoxCollider2D.h"

#include <bit>

#include "engine/core/Registry.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(BoxCollider2D) {
    type.Field("size", &BoxCollider2D::size, &BoxCollider2D::SetSize)
        .Field("offset", &BoxCollider2D::offset, &BoxCollider2D::SetOffset)
        .Field("isTrigger", &BoxCollider2D::isTrigger, &BoxCollider2D::SetIsTrigger)
        .Field("material", &BoxCollider2D::material, &BoxCollider2D::SetMaterial);
}

void BoxCollider2D::SetSize(const glm::vec2& size) {
    m_size = size;
    MarkChanged();
}

LocalShape2D BoxCollider2D::shape(int) const {
    LocalShape2D s;
    s.kind = LocalShape2D::Kind::Box;
    s.center = offset();
    // A size of (-2, 4) gives half extents (1, 2).
    s.halfSize = glm::abs(m_size) * 0.5f;
    return s;
}

// Packs the bits of x above those of y; x has to be widened to 64 bits before the shift by 32.
std::uint64_t BoxCollider2D::shapeVersion() const {
    return std::uint64_t{std::bit_cast<std::uint32_t>(m_size.x)} << 32 |
           std::bit_cast<std::uint32_t>(m_size.y);
}

}  // namespace engine
