#pragma once

#include <cmath>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"

// 2D poses of transforms as the physics world sees them: position x/y and the z rotation; x/y
// rotations (mirror and upside-down turns) are left to drawing.
namespace engine::pose2d {

inline constexpr float PI = 3.14159265358979323846f;

inline b2Vec2 ToB2(const glm::vec2& v) {
    return {v.x, v.y};
}
inline glm::vec2 ToGlm(const b2Vec2& v) {
    return {v.x, v.y};
}

inline glm::vec2 Rotate(const glm::vec2& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Into (-pi, pi]. An angle already there comes back as it is, which is what the remainder gives
// it too (exactly), without the library call the physics makes tens of thousands of times a second.
inline float WrapAngle(float angle) {
    if (angle > -PI && angle <= PI) return angle;
    angle = std::remainder(angle, 2.0f * PI);
    return angle <= -PI ? angle + 2.0f * PI : angle;
}

inline bool SameAngle(float a, float b) {
    return std::abs(WrapAngle(a - b)) <= 1e-6f;
}

inline bool IsPureZ(const glm::quat& q) {
    return std::abs(q.x) < 1e-7f && std::abs(q.y) < 1e-7f;
}

// The z rotation in radians.
inline float ZAngle(const glm::quat& q) {
    if (IsPureZ(q)) return WrapAngle(2.0f * std::atan2(q.z, q.w));
    return WrapAngle(glm::radians(Transform::QuatToEuler(q).z));
}

// `q` with its z rotation replaced.
inline glm::quat WithZAngle(const glm::quat& q, float angle) {
    if (IsPureZ(q)) return glm::angleAxis(angle, glm::vec3(0, 0, 1));
    glm::vec3 euler = Transform::QuatToEuler(q);
    euler.z = glm::degrees(angle);
    return Transform::EulerToQuat(euler);
}

struct Pose {
    glm::vec2 position{0.0f};
    float angle = 0.0f;
};

inline Pose WorldPose(const Transform& t) {
    return {glm::vec2(t.position()), ZAngle(t.rotation())};
}

// Maps the local space of one transform into the frame of a body on `body` (an ancestor of it or
// the same one): a point p lands at position + Rotate(scale * p, angle).
struct Frame {
    glm::vec2 position{0.0f};
    float angle = 0.0f;
    glm::vec2 scale{1.0f};

    glm::vec2 Apply(const glm::vec2& p) const { return position + Rotate(scale * p, angle); }
};

inline Frame BodyFrame(const Transform& from, const Transform& body) {
    Frame f;
    for (const Transform* t = &from; t && t != &body; t = t->parent()) {
        const glm::vec2 lp(t->localPosition());
        const glm::vec2 ls(t->localScale());
        const float a = ZAngle(t->localRotation());
        f.position = lp + Rotate(ls * f.position, a);
        f.angle += a;
        f.scale *= ls;
    }
    const glm::vec2 bodyScale(body.lossyScale());
    f.position *= bodyScale;
    f.scale *= bodyScale;
    return f;
}

}  // namespace engine::pose2d
