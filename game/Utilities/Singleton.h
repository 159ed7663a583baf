#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {

// Base of per-scene managers reached through T::Instance(). A persistent one survives scene
// loads and later copies destroy their whole object; otherwise the newest one wins.
// Subclasses that override Awake or OnDestroy call these first.
template <typename T>
class Singleton : public engine::Behaviour {
public:
    bool IsPersistence = false;

    static T* Instance() { return m_Instance.Get(); }
    static void SetInstance(T* instance) { m_Instance = instance; }

protected:
    void Awake() override {
        T* self = static_cast<T*>(this);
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
        if (m_Instance.Get() == static_cast<T*>(this)) m_Instance = nullptr;
    }

private:
    static inline engine::Ref<T> m_Instance;
};

}  // namespace game
