/*
 * Keeps an object's local position, rotation and scale, and derives its world values from them and
 * the parent chain. World setters convert to local values through the parent and then use the
 * local setters, which end in MarkDirty. That flags the whole subtree, and the world getters
 * recompute their caches on the next read, parents first. The hierarchy itself belongs to
 * GameObject and World.
 */
#include "engine/core/Transform.h"

#include <array>
#include <bit>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

TRICKSTEP_REGISTER_ENUM(Space, {{"World", Space::World}, {"Self", Space::Self}});

glm::quat Transform::EulerToQuat(const glm::vec3& degrees) {
    // Spinning objects turn by the same step every frame, many of them by the same one: the last
    // answer is kept, matched bit for bit (a -0 turn is not a 0 turn to the sines).
    struct Last {
        // Zero bits paired with the identity turn make a valid entry from the start, so a first
        // call with zero degrees is answered correctly.
        std::array<std::uint32_t, 3> degrees{};
        glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    };
    thread_local Last last;
    const std::array<std::uint32_t, 3> bits{std::bit_cast<std::uint32_t>(degrees.x),
                                            std::bit_cast<std::uint32_t>(degrees.y),
                                            std::bit_cast<std::uint32_t>(degrees.z)};
    if (bits == last.degrees) return last.turn;
    const glm::vec3 r = glm::radians(degrees);
    // z first, then x, then y: q = qy * qx * qz.
    last.turn = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    last.degrees = bits;
    return last.turn;
}

glm::vec3 Transform::QuatToEuler(const glm::quat& rotation) {
    float y = 0, x = 0, z = 0;
    // Uses the same axis order as EulerToQuat, but x comes out between -90 and 90. A turn of 100
    // about x reads back as about 80, with y and z near 180.
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), y, x, z);
    glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (degrees[i] < 0) degrees[i] += 360.0f;
        // A tiny negative such as -0.0001 has just become 359.9999; this turns it back into 0.
        if (degrees[i] >= 359.9995f) degrees[i] = 0;
    }
    return degrees;
}

Transform::~Transform() {
    if (m_listed) m_watch->Forget(*this);
}

void Transform::SetWatch(TransformWatch* watch) {
    if (m_listed) m_watch->Forget(*this);
    m_watch = nullptr;
    if (watch) watch->Watch(*this);
}

void Transform::MarkDirty() {
    m_worldDirty = true;
    m_worldRotationDirty = true;
    m_worldScaleDirty = true;
    hasChanged = true;
    if (m_watch && !m_listed) m_watch->List(*this);
    GameObject* self = gameObject();
    // The children's cached world values include this one's. The walk does not stop at children
    // already dirty, because hasChanged and the watch list must be updated for them too.
    for (std::size_t i = 0; i < self->childCount(); ++i) self->child(i)->transform()->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    m_localPosition = position;
    MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    // Repeated Rotate calls build up rounding error, and a quaternion that is not of unit length
    // would distort the matrix.
    m_localRotation = glm::normalize(rotation);
    MarkDirty();
}

glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(m_localRotation);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    m_localScale = scale;
    MarkDirty();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (m_worldDirty) {
        // Scale applies first, then rotation, then translation. With scale 2, a quarter turn about
        // z and position (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and then (5,
        // 2, 0).
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1.0f), m_localScale);
        const Transform* p = parent();
        m_world = p ? p->localToWorldMatrix() * local : local;
        m_worldDirty = false;
    }
    return m_world;
}

void Transform::SetDrawCorrection(const DrawCorrection& correction) {
    m_drawCorrection = correction;
    m_hasDrawCorrection = true;
}

glm::mat4 Transform::drawMatrix() const {
    // The nearest correction wins, starting with this transform's own; those further up are
    // ignored, not combined.
    const Transform* corrected = this;
    while (corrected && !corrected->m_hasDrawCorrection) corrected = corrected->parent();
    if (!corrected) return localToWorldMatrix();
    const DrawCorrection& c = corrected->m_drawCorrection;
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), c.angle, glm::vec3(0.0f, 0.0f, 1.0f));
    // Turns about the pivot in world space, then shifts. With pivot (2, 0), a quarter turn and
    // shift (0, 1), the point (3, 0) becomes (1, 0), (0, 1) and finally (2, 2).
    const glm::mat4 correction = glm::translate(glm::mat4(1.0f), glm::vec3(c.pivot + c.shift, 0.0f)) * turn *
                                 glm::translate(glm::mat4(1.0f), glm::vec3(-c.pivot, 0.0f));
    return correction * localToWorldMatrix();
}

glm::mat4 Transform::worldToLocalMatrix() const {
    // Needs a nonzero scale on each axis up the whole chain, or there is no inverse. SetPosition
    // depends on this through its parent.
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(const glm::vec3& position) {
    const Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(position) : position);
}

glm::quat Transform::rotation() const {
    if (m_worldRotationDirty) {
        const Transform* p = parent();
        m_worldRotation = p ? p->rotation() * m_localRotation : m_localRotation;
        m_worldRotationDirty = false;
    }
    return m_worldRotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Transform* p = parent();
    SetLocalRotation(p ? glm::inverse(p->rotation()) * rotation : rotation);
}

glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::lossyScale() const {
    if (m_worldScaleDirty) {
        const Transform* p = parent();
        // Multiplied axis by axis without regard to rotation, so it is only approximate when a
        // turned child sits under a parent with uneven scale.
        m_worldScale = p ? p->lossyScale() * m_localScale : m_localScale;
        m_worldScaleDirty = false;
    }
    return m_worldScale;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the left-hand product below
        // turns about the world's.
        SetLocalRotation(m_localRotation * EulerToQuat(eulerDegrees));
    } else {
        SetRotation(EulerToQuat(eulerDegrees) * rotation());
    }
}

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent()) return;
    // Read before the move, because afterwards they would be worked out from the new parent.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();
    World* world = gameObject()->worldOrNull();
    if (!world && newParent) world = newParent->gameObject()->worldOrNull();
    if (!world) {
        Log::Error("Cannot parent {}: neither it nor its new parent is in a world", gameObject()->Path());
        return;
    }
    world->SetParent(*gameObject(), newParent ? newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const glm::vec3 parentScale = parent() ? parent()->lossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of 2 gives 3. A flat parent axis gives 0 instead of a
        // division by zero.
        SetLocalScale(glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                                parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                                parentScale.z != 0 ? worldScale.z / parentScale.z : 0));
    } else {
        // The local values stay the same, but the world ones now follow another parent.
        MarkDirty();
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()->childCount());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return gameObject()->child(static_cast<std::size_t>(index))->transform();
}

int Transform::GetSiblingIndex() const {
    auto& list = gameObject()->OwnerList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == gameObject()) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = gameObject()->OwnerList();
    const int from = GetSiblingIndex();
    const int last = static_cast<int>(list.size()) - 1;
    index = std::clamp(index, 0, last);
    if (from == index) return;
    if (World* world = gameObject()->worldOrNull()) world->HierarchyChanged();
    // The index is the place after removal: moving A to 2 in A, B, C, D leaves B, C, D and then
    // gives B, C, A, D. Only the owning pointer moves, so the object's address stays valid.
    auto moved = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(moved));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(gameObject()->OwnerList().size()) - 1);
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* found = gameObject()->FindChild(path);
    return found ? found->transform() : nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent()) {
        // A transform counts as a child of itself; a null ancestor gives false.
        if (t == ancestor) return true;
    }
    return false;
}

}  // namespace engine
