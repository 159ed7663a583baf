#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/Utilities/WorldInstance.h"

namespace game {

// Base of per-scene managers reached through T::Instance(world). A persistent one survives scene
// loads and later copies destroy their whole object; otherwise the newest one wins. Each world
// registers its own.
// Subclasses that override Awake or OnDestroy call these first.
template <typename T>
class Singleton : public engine::Behaviour {
public:
    bool IsPersistence = false;

    static T* Instance(engine::World& world) { return Registered(world).Get(); }
    static void SetInstance(T* instance) { Registered(instance->world()) = instance; }

protected:
    void Awake() override {
        T* self = static_cast<T*>(this);
        engine::Ref<T>& m_Instance = Registered(world());
        if (!IsPersistence) {
            m_Instance = self;
            return;
        }
        T* registered = m_Instance.Get();
        if (registered && registered != self) {
            engine::Destroy(gameObject());
            return;
        }
        if (!registered) {
            m_Instance = self;
            engine::DontDestroyOnLoad(gameObject());
        }
    }

    void OnDestroy() override {
        engine::Ref<T>& m_Instance = Registered(world());
        if (m_Instance.Get() == static_cast<T*>(this)) m_Instance = nullptr;
    }

private:
    static engine::Ref<T>& Registered(engine::World& world) { return RegisteredIn<T>(world); }
};

}  // namespace game
