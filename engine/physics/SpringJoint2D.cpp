/*
 * Ties a spring component's lifecycle to a Box2D joint that PhysicsWorld makes and destroys. Awake
 * must come first, because the enable and disable calls do nothing without the world pointer it
 * stores.
 */
#include "engine/physics/SpringJoint2D.h"

#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(SpringJoint2D) {
    type.Field("connectedBody", &SpringJoint2D::connectedBody)
        .Field("anchor", &SpringJoint2D::anchor)
        .Field("connectedAnchor", &SpringJoint2D::connectedAnchor)
        .Field("autoConfigureDistance", &SpringJoint2D::autoConfigureDistance)
        .Field("distance", &SpringJoint2D::distance)
        .Field("frequency", &SpringJoint2D::frequency)
        .Field("dampingRatio", &SpringJoint2D::dampingRatio)
        .Field("enableCollision", &SpringJoint2D::enableCollision);
}

void SpringJoint2D::Awake() {
    m_physics = &PhysicsWorld::Of(world());
    m_physics->Add(*this);
}

void SpringJoint2D::OnEnable() {
    if (m_physics) m_physics->SyncJoint(*this);
}

void SpringJoint2D::OnDisable() {
    if (m_physics) m_physics->DestroyJoint(*this);
}

void SpringJoint2D::OnDestroy() {
    if (!m_physics) return;
    // The joint goes before the component leaves the world, and the pointer is cleared last
    // because both calls go through it.
    m_physics->DestroyJoint(*this);
    m_physics->Remove(*this);
    m_physics = nullptr;
}

}  // namespace engine
