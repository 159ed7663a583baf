#include "engine/physics/PlatformEffector2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/CachedCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Pose2D.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(PlatformEffector2D) {
    type.Field("useOneWay", &PlatformEffector2D::useOneWay)
        .Field("surfaceArc", &PlatformEffector2D::surfaceArc)
        .Field("rotationalOffset", &PlatformEffector2D::rotationalOffset);
}

void PlatformEffector2D::OnEnable() {
    Link(true);
}
void PlatformEffector2D::OnDisable() {
    Link(false);
}

void PlatformEffector2D::Link(bool linked) {
    for (const auto& c : gameObject()->components()) {
        auto* collider = CachedCast<Collider2D>(c.get());
        if (!collider) continue;
        if (linked) {
            collider->m_effector = this;
        } else if (collider->m_effector == this) {
            collider->m_effector = nullptr;
        }
    }
}

bool PlatformEffector2D::Accepts(const glm::vec2& normal) const {
    const float up = pose2d::ZAngle(transform()->rotation()) + glm::radians(rotationalOffset);
    const glm::vec2 axis = pose2d::Rotate({0.0f, 1.0f}, up);
    const float length = glm::length(normal);
    if (length == 0.0f) return true;
    const float cosine = glm::dot(axis, normal / length);
    const float halfArc = glm::radians(std::clamp(surfaceArc, 0.0f, 360.0f)) * 0.5f;
    // A hair of slack so a normal lying exactly on the arc's edge counts as inside.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) <= halfArc + 1e-5f;
}

}  // namespace engine
