#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/physics/Bounds2D.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class PlatformEffector2D;
class Rigidbody2D;
class Transform;

// One primitive of a collider in its own local space, before the transform's scale.
struct LocalShape2D {
    enum class Kind { Box, Circle };
    Kind kind = Kind::Box;
    glm::vec2 center{0.0f};
    glm::vec2 halfSize{0.5f};  // boxes
    float radius = 0.5f;       // circles
};

// The shape of an object in the physics world. It belongs to the nearest Rigidbody2D on its
// object or an ancestor, else to a static body of its own. The transform's scale scales the
// shape (x/y rotations of the transform are ignored). Disabling or destroying it, or deactivating
// its object, sends the exit callbacks of everything it touches at once, on both sides.
//
// Its shape may be changed at run time through the setters, which mark it for the physics: the
// fixtures are rebuilt before the next step.
class Collider2D : public Behaviour {
public:
    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    glm::vec2 offset() const { return m_offset; }
    void SetOffset(const glm::vec2& offset);
    const PhysicsMaterial2D& material() const { return m_material; }
    void SetMaterial(const PhysicsMaterial2D& material);

    // The body this collider belongs to, or null for one on a static body of its own.
    Rigidbody2D* attachedRigidbody() const;
    // World box around the shape, from the transforms as they are now.
    Bounds2D bounds() const;
    bool OverlapPoint(const glm::vec2& point) const;
    // Touching as of the last step's contacts (an enter was sent and no exit yet).
    bool IsTouching(const Collider2D& other) const;
    bool IsTouchingLayers(LayerMask layers = LayerMask::Everything()) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The collider's primitives (local space, before scale, offset applied).
    virtual int shapeCount() const = 0;
    virtual LocalShape2D shape(int index) const = 0;

protected:
    // Changes whenever the geometry changes, so the fixtures are rebuilt.
    virtual std::uint64_t shapeVersion() const = 0;
    // Called before the primitives are read for building fixtures.
    virtual void PrepareShapes() {}
    // True while the shape comes from another component, whose changes the physics must look
    // for before every step.
    virtual bool shapeFollowsOthers() const { return false; }
    // A field of the shape changed: the physics looks at this collider before the next step.
    void MarkChanged();

private:
    friend class PhysicsWorld;
    friend class ContactManager;
    friend class PhysicsQueries;
    friend class PlatformEffector2D;
    friend class TilemapCollider2D;

    // What the fixtures were built from.
    struct Built {
        std::uint64_t version = 0;
        glm::vec2 offset{0.0f};
        glm::vec2 framePosition{0.0f};
        float frameAngle = 0.0f;
        glm::vec2 frameScale{1.0f};
        PhysicsMaterial2D material;
        bool isTrigger = false;
    };

    bool m_isTrigger = false;
    glm::vec2 m_offset{0.0f};
    PhysicsMaterial2D m_material;

    PhysicsWorld* m_physics = nullptr;
    Transform* m_transform = nullptr;  // kept for the per-step checks
    std::uint32_t m_id = 0;
    std::size_t m_index = 0;
    // Between OnEnable and OnDisable, while the object is alive.
    bool m_wantsPhysics = false;
    bool m_attachQueued = false;
    bool m_marked = false;  // to be looked at before the next step
    Rigidbody2D* m_rigidbody = nullptr;
    b2Body* m_body = nullptr;  // the body holding the fixtures: the Rigidbody2D's or its own
    bool m_ownsBody = false;
    std::vector<b2Fixture*> m_fixtures;
    Built m_built;
    int m_layer = 0;
    PlatformEffector2D* m_effector = nullptr;
};

}  // namespace engine
