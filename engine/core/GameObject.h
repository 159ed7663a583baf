#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CachedCast.h"
#include "engine/core/Component.h"

namespace engine {

class Scene;
class Transform;
class World;

// A node of a scene: a name, tag, layer, active flag, a Transform and components; it owns its
// components and its children.
class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    // An object built for `world` (a template being loaded): it knows its world before the world
    // adopts it. `componentCapacity` (its Transform included) sizes the component list once.
    GameObject(std::string name, World& world, std::size_t componentCapacity = 1);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    // 0..31, named in Settings/Layers.json.
    int layer() const { return m_layer; }
    void SetLayer(int layer);

    Transform* transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }
    // The world the object lives in; an object made on its own has none until a world adopts it.
    World& world() const { return *m_world; }
    World* worldOrNull() const { return m_world; }
    GameObject* parent() const { return m_parent; }
    std::size_t childCount() const { return m_children.size(); }
    GameObject* child(std::size_t index) const { return m_children[index].get(); }
    // Room for `count` children in all, so a loader adding them grows the list once.
    void ReserveChildren(std::size_t count) { m_children.reserve(count); }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : m_components) {
            if (c->IsDestroyed()) continue;
            if (auto* typed = CachedCast<T>(c.get())) return typed;
        }
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : m_components) {
            if (c->IsDestroyed()) continue;
            if (auto* typed = CachedCast<T>(c.get())) out.push_back(typed);
        }
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (const auto& c : m_children) {
            if (c->IsDestroyed()) continue;
            if (T* found = c->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        GetComponents(out);
        for (const auto& c : m_children) {
            if (!c->IsDestroyed()) c->GetComponentsInChildren(out, includeInactive);
        }
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent) {
            if (T* found = o->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    bool CompareTag(std::string_view other) const { return tag == other; }
    // A child by a path of names separated by '/', relative to this object.
    GameObject* FindChild(std::string_view path) const;
    // "/Root/Child/Grandchild" within its scene.
    std::string Path() const;

private:
    friend class World;
    friend class Transform;
    friend class Scene;

    GameObject(std::string name, World* world, std::size_t componentCapacity);
    std::vector<std::unique_ptr<GameObject>>& OwnerList();

    World* m_world = nullptr;
    Scene* m_scene = nullptr;
    GameObject* m_parent = nullptr;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
};

template <typename T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->template GetComponent<T>() : nullptr;
}

}  // namespace engine
