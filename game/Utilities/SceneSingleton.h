#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/Utilities/WorldInstance.h"

namespace game {

// Base of scene managers where the first instance wins: a later copy destroys its own object.
// Each world registers its own.
// Subclasses that override Awake call this first and stop when their object was destroyed.
template <typename T>
class SceneSingleton : public engine::Behaviour {
public:
    bool persistent = false;

    // Reads as empty once the registered object is destroyed.
    static T* Instance(engine::World& world) { return Registered(world).Get(); }
    static void SetInstance(T* instance) { Registered(instance->world()) = instance; }

protected:
    void Awake() override {
        T* self = static_cast<T*>(this);
        engine::Ref<T>& s_instance = Registered(world());
        T* existing = s_instance.Get();
        if (existing && existing != self) {
            engine::Destroy(gameObject());
            engine::Log::Info("{} {} An instance of this singleton already exists",
                              existing->gameObject()->name, gameObject()->name);
            return;
        }
        s_instance = self;
        if (persistent) engine::DontDestroyOnLoad(gameObject());
    }

private:
    static engine::Ref<T>& Registered(engine::World& world) { return RegisteredIn<T>(world); }
};

}  // namespace game
