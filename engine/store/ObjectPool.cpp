/*
 * Lends out template instances and takes them back by switching them off, so repeated spawning
 * reuses objects. Spawn finds the template's record through PoolFor and asks FreeInstance for an
 * inactive instance. A found one is re-parented, placed and then activated; otherwise Instantiate
 * builds one and Adopt records it. The active flag alone marks an instance as free, and a second
 * table keyed by address lets Despawn tell pooled objects from others.
 */
#include "engine/store/ObjectPool.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/store/Resources.h"

namespace engine {
namespace {

// Dead references are dropped first, so the loop may dereference each one that is left. Only the
// object's own flag counts.
GameObject* FreeInstance(std::vector<Ref<GameObject>>& instances) {
    std::erase_if(instances, [](const Ref<GameObject>& r) { return !r; });
    for (const Ref<GameObject>& r : instances) {
        if (!r->activeSelf()) return r.Get();
    }
    return nullptr;
}

}  // namespace

ObjectPool& World::pool() {
    return Own<ObjectPool>();
}

// An address can be reused after its object died. The stored Ref then no longer yields this
// object, so the stale entry is erased and the answer is no.
bool ObjectPool::IsMember(const GameObject* object) {
    const auto it = m_members.find(object);
    if (it == m_members.end()) return false;
    if (it->second.Get() == object) return true;
    m_members.erase(it);
    return false;
}

ObjectPool::Pool* ObjectPool::PoolFor(const PrefabHandle& prefab, const char* what) {
    if (!prefab) {
        Log::Error("ObjectPool.{}: the template is missing", what);
        return nullptr;
    }
    // The pose is worked out once per template. std::map keeps elements in place on insertion, so
    // the returned pointer survives Awake code that spawns other templates.
    auto [it, added] = m_byPrefab.try_emplace(prefab.get());
    if (added) {
        it->second.prefab = prefab;
        it->second.pose = prefab->rootPose(m_world.resources());
    }
    return &it->second;
}

GameObject* ObjectPool::Adopt(Pool& pool, GameObject* made) {
    if (!made) return nullptr;
    pool.instances.emplace_back(made);
    // Instances die with their scenes; forget them now and then so the table does not grow.
    if (m_members.size() >= m_pruneAt) {
        std::erase_if(m_members, [](const auto& entry) { return !entry.second; });
        // With 300 survivors the next sweep waits for 600 entries; with 100 it waits for 256.
        m_pruneAt = std::max<std::size_t>(256, m_members.size() * 2);
    }
    // Assignment replaces a stale entry left at the same address, which emplace would keep.
    m_members[made] = made;
    return made;
}

GameObject* ObjectPool::Spawn(const PrefabHandle& prefab, Transform* parent, const glm::vec3& position,
                              const glm::quat& rotation) {
    Pool* pool = PoolFor(prefab, "Spawn");
    if (!pool) return nullptr;
    GameObject* object = FreeInstance(pool->instances);
    if (!object) return Adopt(*pool, Instantiate(m_world, *prefab, parent, position, rotation));
    Transform* t = object->transform();
    // A reused object still carries its last parent and pose, so all are reset before activation.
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
    GameObject* object = FreeInstance(pool->instances);
    if (!object) return Adopt(*pool, Instantiate(m_world, *prefab, parent));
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
        m_world.Destroy(instance);
        return;
    }
    instance->SetActive(false);
}

std::size_t ObjectPool::InstanceCount(const PrefabHandle& prefab) {
    const auto it = prefab ? m_byPrefab.find(prefab.get()) : m_byPrefab.end();
    if (it == m_byPrefab.end()) return 0;
    std::erase_if(it->second.instances, [](const Ref<GameObject>& r) { return !r; });
    return it->second.instances.size();
}

std::size_t ObjectPool::FreeCount(const PrefabHandle& prefab) {
    std::size_t free = 0;
    const auto it = prefab ? m_byPrefab.find(prefab.get()) : m_byPrefab.end();
    if (it == m_byPrefab.end()) return 0;
    // Dead references are still in the list here, hence the test before the dereference.
    for (const Ref<GameObject>& r : it->second.instances) free += r && !r->activeSelf();
    return free;
}

void ObjectPool::Clear() {
    // Instances forgotten here are no longer members, so a later Despawn destroys them with a
    // warning.
    m_byPrefab.clear();
    m_members.clear();
}

}  // namespace engine
