/*
 * Connects components to the world through their game object. Enabling a behaviour and running its
 * coroutines are passed on to the world, which does the work. Most of these paths first check for
 * an object, scene or world, because a component can exist before it has them.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

// Needs an attached component: unlike transform(), this has no null check.
World& Component::world() const {
    return m_gameObject->world();
}

std::string Component::typeName() const {
    if (m_typeName) return m_typeName;
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. A class
    // engine::Door without a registered name comes out as "Door".
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool Component::isActiveAndEnabled() const { return m_enabledInWorld; }

void Behaviour::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Outside a scene only the flag changes, and the world is not told.
    if (gameObject() && gameObject()->scene()) world().OnBehaviourEnabledChanged(*this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!gameObject() || !gameObject()->activeInHierarchy() || IsDestroyed()) {
        Log::Warning("Coroutine couldn't be started because {} is inactive",
                     gameObject() ? gameObject()->Path() : std::string("the object"));
        return {};
    }
    // Passing `this` as the owner is what lets StopAllCoroutines find the routine later.
    return world().routines().Start(std::move(routine), this);
}

void Behaviour::StopCoroutine(Coroutine coroutine) {
    if (gameObject() && gameObject()->worldOrNull()) world().routines().Stop(coroutine);
}

void Behaviour::StopAllCoroutines() {
    if (gameObject() && gameObject()->worldOrNull()) world().routines().StopAll(this);
}

}  // namespace engine
