#pragma once


#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {

// Base of services that exist exactly once for the whole run: asking for the instance finds
// one in the loaded scenes or makes one on a new object. A later copy loses only its behaviour.
template <typename T>
class PersistentSingleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (!_instance) _instance = engine::FindObjectOfType<T>();
        if (!_instance) {
            engine::GameObject* holder = engine::World::Current().CreateGameObject(T::OBJECT_NAME);
            _instance = holder->AddComponent<T>();
        }
        return _instance.Get();
    }

protected:
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (!_instance) {
            _instance = self;
            engine::DontDestroyOnLoad(gameObject());
        } else if (_instance.Get() != self) {
            engine::Destroy(this);
        }
    }

private:
    static inline engine::Ref<T> _instance;
};

}  // namespace game
