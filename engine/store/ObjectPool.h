#pragma once

#include <cstddef>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/store/Prefab.h"

namespace engine {

// Reuses instances of templates for short-lived objects (coin pieces, projectiles, drops).
// Spawn hands out an instance the pool made earlier whose own active flag is off (re-parented,
// placed and activated, so OnEnable runs again but Awake does not), or instantiates a new one.
// An instance is free again once it is inactive: through Despawn or by deactivating itself.
// Instances belong to their scene: destroyed with it, they simply leave the pool.
class ObjectPool {
public:
    // Placed at a world position and rotation, under `parent` (or at a scene root).
    static GameObject* Spawn(const PrefabHandle& prefab, Transform* parent, const glm::vec3& position,
                             const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // Under `parent` with the template's own local position, rotation and scale.
    static GameObject* Spawn(const PrefabHandle& prefab, Transform* parent = nullptr);
    // Deactivates a pooled instance. Anything else is destroyed, with a warning.
    static void Despawn(GameObject* instance);

    // Live instances the pool made of `prefab`, in use or free.
    static std::size_t InstanceCount(const PrefabHandle& prefab);
    static std::size_t FreeCount(const PrefabHandle& prefab);
    // Forgets every pool (the instances stay where they are).
    static void Clear();
};

}  // namespace engine
