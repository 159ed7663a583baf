#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider2D;
struct Collision2D;

// Something attached to a game object. Every hook is optional; the world calls them in the
// order of the frame (Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable,
// OnDestroy, contacts, triggers, app pause and quit).
class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    // The world the component's object lives in, and through it the run's services.
    World& world() const;
    // The registered type name (scene files name components by it).
    std::string typeName() const;

    // Components without an enabled switch count as enabled.
    virtual bool enabled() const { return true; }
    bool isActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions tell the world the hook is not overridden, so it stops calling it.
    virtual void Update() { m_wantsUpdate = false; }
    virtual void FixedUpdate() { m_wantsFixedUpdate = false; }
    virtual void LateUpdate() { m_wantsLateUpdate = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class World;
    friend class ComponentRegistry;

    GameObject* m_gameObject = nullptr;
    const char* m_typeName = nullptr;
    std::size_t m_slot = 0;  // index in the world's component list
    bool m_awoken = false;
    bool m_enabledInWorld = false;  // OnEnable ran and OnDisable has not yet
    bool m_started = false;
    bool m_startQueued = false;
    bool m_wantsUpdate = true;
    bool m_wantsFixedUpdate = true;
    bool m_wantsLateUpdate = true;
    // Which of the world's hook lists hold this component: a disabled one leaves them at the end
    // of the frame and comes back as it is enabled again.
    bool m_listedForFixedUpdate = true;
    bool m_listedForUpdate = true;
    bool m_listedForLateUpdate = true;
};

// A component with an enabled switch, and the owner of timed routines.
class Behaviour : public Component {
public:
    bool enabled() const override { return m_enabled; }
    void SetEnabled(bool enabled);

    // Runs the routine until its first wait at once. An inactive object cannot start routines.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine coroutine);
    void StopAllCoroutines();

private:
    bool m_enabled = true;
};

}  // namespace engine

// Component::GetComponent is defined in GameObject.h, which every user of it includes.
