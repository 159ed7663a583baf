/*
 * Finds an object by path, matching the first segment against the roots and leaving the rest to
 * FindChild.
 */
#include "engine/core/Scene.h"

namespace engine {

GameObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : m_roots) {
        if (root->IsDestroyed() || root->name != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        // A miss goes on to the next root, as several may share a name.
        if (GameObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace engine
