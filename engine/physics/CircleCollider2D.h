#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

// A circle of `radius` centred on `offset`; a non-uniform scale uses its larger axis.
class CircleCollider2D final : public Collider2D {
public:
    float radius() const { return m_radius; }
    void SetRadius(float radius);

    int shapeCount() const override { return 1; }
    LocalShape2D shape(int index) const override;

protected:
    std::uint64_t shapeVersion() const override;

private:
    float m_radius = 0.5f;
};

}  // namespace engine
