/*
 * Builds the object tree: each object owns its components and children through unique_ptr, and the
 * parent link points back up. Every constructor ends in the one that creates the Transform, so it
 * is the first component from the start. Changes to the active state or the component list are
 * reported to the world only once the object belongs to a scene.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string objectName) : GameObject(std::move(objectName), nullptr, 1) {}

GameObject::GameObject(std::string objectName, World& world, std::size_t componentCapacity)
    : GameObject(std::move(objectName), &world, componentCapacity) {}

GameObject::GameObject(std::string objectName, World* world, std::size_t componentCapacity)
    : name(std::move(objectName)), m_world(world) {
    m_components.reserve(componentCapacity);
    // Wired by hand instead of through AddComponent; m_transform is a plain pointer to what
    // m_components owns.
    auto transform = std::make_unique<Transform>();
    transform->m_gameObject = this;
    transform->m_typeName = "Transform";
    m_transform = transform.get();
    m_components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children go first, as they were created after us.
    m_children.clear();
    m_components.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer == m_layer) return;
    m_layer = layer;
    // The physics filters contacts by layer.
    if (m_transform) m_transform->NotifyWatch();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // An object made without a world has a null m_world, so the scene check guards this call too.
    if (m_scene) m_world->OnActiveChanged(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    // The raw pointer is taken before the move empties `component`, which must not be null.
    Component* added = component.get();
    added->m_gameObject = this;
    m_components.push_back(std::move(component));
    if (m_scene) m_world->OnComponentAdded(*added);
    return added;
}

// Each part matches the first living direct child of that name, with no return to a later namesake
// if the rest fails. Empty parts are skipped, so "Arm//Hand" equals "Arm/Hand", and an empty path
// gives null.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (const auto& c : current->m_children) {
            if (!c->IsDestroyed() && c->name == part) {
                next = c.get();
                break;
            }
        }
        current = next;
    }
    return const_cast<GameObject*>(current == this ? nullptr : current);
}

std::string GameObject::Path() const {
    std::string path;
    // Walks up to the root, putting each name in front: Hand under Arm gives "/Arm/Hand".
    for (const GameObject* o = this; o; o = o->m_parent) path.insert(0, "/" + o->name);
    return path;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::OwnerList() {
    // An object without a parent must be in a scene here, as its owner is then the scene's root
    // list.
    return m_parent ? m_parent->m_children : m_scene->m_roots;
}

}  // namespace engine
