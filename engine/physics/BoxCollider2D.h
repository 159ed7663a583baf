#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

// A rectangle of `size` centred on `offset`.
class BoxCollider2D final : public Collider2D {
public:
    glm::vec2 size() const { return m_size; }
    void SetSize(const glm::vec2& size);

    int shapeCount() const override { return 1; }
    LocalShape2D shape(int index) const override;

protected:
    std::uint64_t shapeVersion() const override;

private:
    glm::vec2 m_size{1.0f, 1.0f};
};

}  // namespace engine
