#include "engine/store/ObjectPool.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct Pool {
    PrefabHandle prefab;  // held so the key below stays unique
    std::vector<Ref<GameObject>> instances;
    Prefab::Pose pose;
};

struct Pools {
    std::map<const Prefab*, Pool> byPrefab;
    // Membership for Despawn; the Ref tells a pooled object from a later one at the same address.
    std::unordered_map<const GameObject*, Ref<GameObject>> members;
    std::size_t pruneAt = 256;
};

Pools& ThePools() {
    static Pools pools;
    return pools;
}

bool IsMember(const GameObject* object) {
    auto& members = ThePools().members;
    const auto it = members.find(object);
    if (it == members.end()) return false;
    if (it->second.Get() == object) return true;
    members.erase(it);
    return false;
}

GameObject* FreeInstance(Pool& pool) {
    std::erase_if(pool.instances, [](const Ref<GameObject>& r) { return !r; });
    for (const Ref<GameObject>& r : pool.instances) {
        if (!r->activeSelf()) return r.Get();
    }
    return nullptr;
}

Pool* PoolFor(const PrefabHandle& prefab, const char* what) {
    if (!prefab) {
        Log::Error("ObjectPool.{}: the template is missing", what);
        return nullptr;
    }
    auto [it, added] = ThePools().byPrefab.try_emplace(prefab.get());
    if (added) {
        it->second.prefab = prefab;
        it->second.pose = prefab->rootPose();
    }
    return &it->second;
}

GameObject* Adopt(Pool& pool, GameObject* made) {
    if (!made) return nullptr;
    pool.instances.emplace_back(made);
    Pools& pools = ThePools();
    // Instances die with their scenes; forget them now and then so the table does not grow.
    if (pools.members.size() >= pools.pruneAt) {
        std::erase_if(pools.members, [](const auto& entry) { return !entry.second; });
        pools.pruneAt = std::max<std::size_t>(256, pools.members.size() * 2);
    }
    pools.members[made] = made;
    return made;
}

}  // namespace

GameObject* ObjectPool::Spawn(const PrefabHandle& prefab, Transform* parent, const glm::vec3& position,
                              const glm::quat& rotation) {
    Pool* pool = PoolFor(prefab, "Spawn");
    if (!pool) return nullptr;
    GameObject* object = FreeInstance(*pool);
    if (!object) return Adopt(*pool, Instantiate(*prefab, parent, position, rotation));
    Transform* t = object->transform();
    t->SetParent(parent, false);
    t->SetPosition(position);
    t->SetRotation(rotation);
    t->SetLocalScale(pool->pose.scale);
    object->SetActive(true);
    return object;
}

GameObject* ObjectPool::Spawn(const PrefabHandle& prefab, Transform* parent) {
    Pool* pool = PoolFor(prefab, "Spawn");
    if (!pool) return nullptr;
    GameObject* object = FreeInstance(*pool);
    if (!object) return Adopt(*pool, Instantiate(*prefab, parent));
    Transform* t = object->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(pool->pose.position);
    t->SetLocalRotation(pool->pose.rotation);
    t->SetLocalScale(pool->pose.scale);
    object->SetActive(true);
    return object;
}

void ObjectPool::Despawn(GameObject* instance) {
    if (!instance || instance->IsDestroyed()) return;
    if (!IsMember(instance)) {
        Log::Warning("ObjectPool.Despawn: {} was not made by the pool; destroying it", instance->Path());
        World::Current().Destroy(instance);
        return;
    }
    instance->SetActive(false);
}

std::size_t ObjectPool::InstanceCount(const PrefabHandle& prefab) {
    auto& byPrefab = ThePools().byPrefab;
    const auto it = prefab ? byPrefab.find(prefab.get()) : byPrefab.end();
    if (it == byPrefab.end()) return 0;
    std::erase_if(it->second.instances, [](const Ref<GameObject>& r) { return !r; });
    return it->second.instances.size();
}

std::size_t ObjectPool::FreeCount(const PrefabHandle& prefab) {
    std::size_t free = 0;
    auto& byPrefab = ThePools().byPrefab;
    const auto it = prefab ? byPrefab.find(prefab.get()) : byPrefab.end();
    if (it == byPrefab.end()) return 0;
    for (const Ref<GameObject>& r : it->second.instances) free += r && !r->activeSelf();
    return free;
}

void ObjectPool::Clear() {
    ThePools().byPrefab.clear();
    ThePools().members.clear();
}

}  // namespace engine
