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
    Object() : m_liveness(std::make_shared<Liveness>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { m_liveness->alive = false; }

    // True from the moment Destroy is called, although the object lives until the end of the frame.
    bool IsDestroyed() const { return !m_liveness->alive; }
    const std::shared_ptr<Liveness>& liveness() const { return m_liveness; }

protected:
    friend class World;
    void MarkDestroyed() { m_liveness->alive = false; }

private:
    std::shared_ptr<Liveness> m_liveness;
};

}  // namespace engine
