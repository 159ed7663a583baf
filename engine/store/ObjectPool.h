#pragma once

#include <cstddef>
#include <map>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"
#include "engine/store/Prefab.h"

namespace engine {

// Reuses instances of templates for short-lived objects (coin pieces, projectiles, drops).
// Spawn hands out an instance the pool made earlier whose own active flag is off (re-parented,
// placed and activated, so OnEnable runs again but Awake does not), or instantiates a new one.
// An instance is free again once it is inactive: through Despawn or by deactivating itself.
// Instances belong to their scene: destroyed with it, they simply leave the pool. Each world has
// its own (world().pool()).
class ObjectPool final : public Subsystem {
public:
    explicit ObjectPool(World& world) : m_world(world) {}

    // Placed at a world position and rotation, under `parent` (or at a scene root).
    GameObject* Spawn(const PrefabHandle& prefab, Transform* parent, const glm::vec3& position,
                      const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // Under `parent` with the template's own local position, rotation and scale.
    GameObject* Spawn(const PrefabHandle& prefab, Transform* parent = nullptr);
    // Deactivates a pooled instance. Anything else is destroyed, with a warning.
    void Despawn(GameObject* instance);

    // Live instances the pool made of `prefab`, in use or free.
    std::size_t InstanceCount(const PrefabHandle& prefab);
    std::size_t FreeCount(const PrefabHandle& prefab);
    // Forgets every pool (the instances stay where they are).
    void Clear();

private:
    struct Pool {
        PrefabHandle prefab;  // held so the key below stays unique
        std::vector<Ref<GameObject>> instances;
        Prefab::Pose pose;
    };

    bool IsMember(const GameObject* object);
    Pool* PoolFor(const PrefabHandle& prefab, const char* what);
    GameObject* Adopt(Pool& pool, GameObject* made);

    World& m_world;
    std::map<const Prefab*, Pool> m_byPrefab;
    // Membership for Despawn; the Ref tells a pooled object from a later one at the same address.
    std::unordered_map<const GameObject*, Ref<GameObject>> m_members;
    std::size_t m_pruneAt = 256;
};

}  // namespace engine
