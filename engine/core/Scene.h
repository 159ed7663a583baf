#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

// A loaded set of root objects. Objects of a scene that is still loading in the background
// exist but are not alive: their lifecycle starts when the scene is activated.
class Scene {
public:
    Scene(std::string name, std::string path, int buildIndex)
        : m_name(std::move(name)), m_path(std::move(path)), m_buildIndex(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& path() const { return m_path; }
    int buildIndex() const { return m_buildIndex; }
    bool isLoaded() const { return m_live; }

    std::size_t rootCount() const { return m_roots.size(); }
    GameObject* root(std::size_t index) const { return m_roots[index].get(); }
    // "A/B/C" starting at a root object's name; a leading '/' is allowed.
    GameObject* Find(std::string_view path) const;

private:
    friend class World;
    friend class GameObject;

    std::string m_name;
    std::string m_path;
    int m_buildIndex;
    bool m_live = false;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

}  // namespace engine
