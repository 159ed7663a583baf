#pragma once

#include <memory>

namespace engine {

// Shared liveness flag behind every Ref to an object.
struct Liveness {
    bool alive = true;
};

// Base of everything a Ref can point at: game objects and components.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { MarkDestroyed(); }

    // True from the moment Destroy is called, although the object lives until the end of the frame.
    bool IsDestroyed() const { return m_destroyed; }
    // Made on the first Ref to the object: most objects of a level are never pointed at, and
    // building one then costs no allocation for it.
    const std::shared_ptr<Liveness>& liveness() const {
        if (!m_liveness) m_liveness = std::make_shared<Liveness>(Liveness{!m_destroyed});
        return m_liveness;
    }

protected:
    friend class World;
    void MarkDestroyed() {
        m_destroyed = true;
        if (m_liveness) m_liveness->alive = false;
    }

private:
    mutable std::shared_ptr<Liveness> m_liveness;
    bool m_destroyed = false;
};

}  // namespace engine
