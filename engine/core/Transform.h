#pragma once

#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/TransformWatch.h"

namespace engine {

// The axes a turn is taken about: the world's or the object's own.
enum class Space { World = 0, Self = 1 };

// Position, rotation and scale of a game object, relative to its parent. Full 3D TRS, so a
// mirror turn (0, 180, 0) or an upside-down turn (180, 0, 0) draws correctly.
class Transform final : public Component {
public:
    ~Transform() override;

    glm::vec3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(const glm::vec3& position);
    glm::quat localRotation() const { return m_localRotation; }
    void SetLocalRotation(const glm::quat& rotation);
    // Euler angles in degrees, applied z first, then x, then y.
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 localScale() const { return m_localScale; }
    void SetLocalScale(const glm::vec3& scale);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 right() const { return TransformDirection({1, 0, 0}); }
    glm::vec3 up() const { return TransformDirection({0, 1, 0}); }

    void Translate(const glm::vec3& delta) { SetPosition(position() + delta); }
    // Turns by Euler angles about the object's own axes (Self) or the world's.
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);

    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A path of child names separated by '/', relative to this transform.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    // Set whenever the world pose changes (own or an ancestor's); whoever mirrors the pose
    // elsewhere (the physics body) clears it after reading, and hears of the change through the
    // TransformWatch it set.
    bool hasChanged = true;
    void SetWatch(TransformWatch* watch);
    // Lists the transform with its watch: something physics mirrors changed without a move (the
    // object's layer).
    void NotifyWatch() {
        if (m_watch && !m_listed) m_watch->List(*this);
    }

    // Drawing only: where drawing puts this transform and everything under it, as a turn by
    // `angle` radians about `pivot` followed by a move by `shift` (world space), on top of the
    // pose that game code and physics read. Physics uses it to draw a body between two steps.
    struct DrawCorrection {
        glm::vec2 pivot{0.0f};
        glm::vec2 shift{0.0f};
        float angle = 0.0f;
    };
    void SetDrawCorrection(const DrawCorrection& correction);
    void ClearDrawCorrection() { m_hasDrawCorrection = false; }
    bool hasDrawCorrection() const { return m_hasDrawCorrection; }
    // localToWorldMatrix moved by the draw correction of this transform or, failing that, of the
    // nearest ancestor that has one.
    glm::mat4 drawMatrix() const;

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& rotation);

private:
    friend class World;
    friend class TransformWatch;
    void MarkDirty();

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    // The world pose, worked out on demand and kept until this transform or an ancestor moves,
    // turns, scales or is re-parented (MarkDirty).
    mutable glm::mat4 m_world{1.0f};
    mutable glm::quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_worldScale{1.0f};
    mutable bool m_worldDirty = true;
    mutable bool m_worldRotationDirty = true;
    mutable bool m_worldScaleDirty = true;
    bool m_hasDrawCorrection = false;
    bool m_listed = false;  // in m_watch's list
    TransformWatch* m_watch = nullptr;
    DrawCorrection m_drawCorrection;
};

}  // namespace engine
