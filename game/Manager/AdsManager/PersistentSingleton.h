#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/Utilities/WorldInstance.h"

namespace game {

// Base of services that exist exactly once for the whole run: asking for the instance finds
// one in the loaded scenes or makes one on a new object. A later copy loses only its behaviour.
// Each world registers its own.
template <typename T>
class PersistentSingleton : public engine::Behaviour {
public:
    static T* Instance(engine::World& world) {
        engine::Ref<T>& _instance = Registered(world);
        if (!_instance) _instance = world.FindObjectOfType<T>();
        if (!_instance) {
            engine::GameObject* holder = world.CreateGameObject(T::OBJECT_NAME);
            _instance = holder->AddComponent<T>();
        }
        return _instance.Get();
    }

protected:
    void Awake() override {
        T* self = static_cast<T*>(this);
        engine::Ref<T>& _instance = Registered(world());
        if (!_instance) {
            _instance = self;
            engine::DontDestroyOnLoad(gameObject());
        } else if (_instance.Get() != self) {
            engine::Destroy(this);
        }
    }

private:
    static engine::Ref<T>& Registered(engine::World& world) { return RegisteredIn<T>(world); }
};

}  // namespace game
