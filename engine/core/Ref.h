#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// A weak handle to a game object or component: reads as empty once Destroy was called on it.
// This is what code keeps across frames; raw pointers are for the current call only.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    Ref& operator=(T* object) {
        Reset(object);
        return *this;
    }

    T* Get() const { return m_liveness && m_liveness->alive ? m_object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

    void Reset(T* object = nullptr) {
        m_object = object;
        if (object) {
            m_liveness = static_cast<const Object*>(object)->liveness();
        } else {
            m_liveness.reset();
        }
    }

private:
    T* m_object = nullptr;
    std::shared_ptr<Liveness> m_liveness;
};

}  // namespace engine
