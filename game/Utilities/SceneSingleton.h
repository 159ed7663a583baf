#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {

// Base of scene managers where the first instance wins: a later copy destroys its own object.
// Subclasses that override Awake call this first and stop when their object was destroyed.
template <typename T>
class SceneSingleton : public engine::Behaviour {
public:
    bool persistent = false;

    // Reads as empty once the registered object is destroyed.
    static T* Instance() { return s_instance.Get(); }
    static void SetInstance(T* instance) { s_instance = instance; }

protected:
    void Awake() override {
        T* self = static_cast<T*>(this);
        T* existing = s_instance.Get();
        if (existing && existing != self) {
            engine::Destroy(gameObject());
            engine::Log::Info("{} {} An instance of this singleton already exists", existing->gameObject()->name,
                              gameObject()->name);
            return;
        }
        s_instance = self;
        if (persistent) engine::DontDestroyOnLoad(gameObject());
    }

private:
    static inline engine::Ref<T> s_instance;
};

}  // namespace game
