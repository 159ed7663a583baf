/*
 * Holds the scenes and takes their components through Awake, OnEnable, Start, the per-frame hooks,
 * OnDisable and OnDestroy. Components sit in numbered slots, and three lists of slots in rising
 * order say who gets FixedUpdate, Update and LateUpdate. Hooks can change the world while it is
 * being walked, so the hook lists are walked by index, torn-down components leave a null in their
 * slot, and Destroy only marks and queues. Frame frees what was queued and closes the gaps after
 * the hooks have run. Awake and OnEnable run as soon as an object becomes active, while Start
 * waits for Frame.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Bounds the catch-up of one frame, so slow fixed steps cannot make the following frames owe more
// and more of them.
constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;
}  // namespace

World::World() : World(std::make_unique<Services>(), nullptr) {}

World::World(Services& services) : World(nullptr, &services) {}

// The public constructors pass either `own` or `services`. The second initializer reads
// m_ownServices, so that member must be declared before m_services.
World::World(std::unique_ptr<Services> own, Services* services)
    : m_ownServices(std::move(own)), m_services(services ? services : m_ownServices.get()) {
    m_persistentScene = CreateScene("DontDestroyOnLoad", "", -1);
    m_persistentScene->m_live = true;
    m_activeScene = CreateScene("Untitled", "", -1);
    m_activeScene->m_live = true;
}

World::~World() {
    // Cleared before the scenes go, and again after them because OnDisable and OnDestroy hooks may
    // have started new routines.
    m_routines.Clear();
    // Scenes go in reverse order so the persistent one, made first, is last.
    while (!m_scenes.empty()) UnloadScene(*m_scenes.back());
    m_routines.Clear();
    while (!m_ownedSubsystems.empty()) {
        // Out of the list before it dies, so nothing its teardown calls can find it; it still
        // knows its world while it goes.
        std::unique_ptr<Subsystem> last = std::move(m_ownedSubsystems.back());
        m_ownedSubsystems.pop_back();
        // `last` dies at the end of the loop body. Its destructor calls RemoveSubsystem, which
        // then finds nothing left to erase.
        std::erase(m_subsystems, last.get());
    }
    // These belong to someone else and may outlive the world; without a world their destructor
    // does not call back into it.
    for (Subsystem* subsystem : m_subsystems) subsystem->m_world = nullptr;
}

Scene* World::CreateScene(std::string name, std::string path, int buildIndex) {
    m_scenes.push_back(std::make_unique<Scene>(std::move(name), std::move(path), buildIndex));
    return m_scenes.back().get();
}

// Makes a loaded scene live and wakes its objects. m_live is set first because RefreshActive
// treats a root as inactive while its scene is not live. The roots are copied because hooks may
// add roots or move them to the persistent scene during the walk.
void World::StartScene(Scene& scene) {
    if (scene.m_live) return;
    scene.m_live = true;
    std::vector<GameObject*> roots;
    for (const auto& r : scene.m_roots) roots.push_back(r.get());
    for (GameObject* root : roots) {
        if (!root->IsDestroyed()) RefreshActive(*root);
    }
}

void World::SetActiveScene(Scene& scene) {
    m_activeScene = &scene;
}

// Frees the scene at once instead of queueing it. The loop looks at the root list afresh each
// time, so roots added by hooks during the teardown go too. `scene` is a dangling reference after
// the erase from m_scenes.
void World::UnloadScene(Scene& scene) {
    while (!scene.m_roots.empty()) {
        GameObject& root = *scene.m_roots.back();
        if (!root.IsDestroyed()) MarkDestroyed(root);
        // Destroys queued for this tree (earlier, or by hooks of trees torn down before it) would
        // point at freed objects once it goes.
        std::erase_if(m_pendingDestroy, [&](Object* o) {
            auto* go = CachedCast<GameObject>(o);
            // Walks up from the queued object, or from a queued component's owner, to see whether
            // it lies in this tree.
            for (GameObject* p = go ? go : static_cast<Component*>(o)->gameObject(); p; p = p->m_parent) {
                if (p == &root) return true;
            }
            return false;
        });
        DestroyNow(root);
    }
    if (m_activeScene == &scene) m_activeScene = nullptr;
    if (m_persistentScene == &scene) m_persistentScene = nullptr;
    std::erase_if(m_scenes, [&](const auto& s) { return s.get() == &scene; });
    // The most recently created scene left takes over, which may be the persistent one.
    if (!m_activeScene && !m_scenes.empty()) m_activeScene = m_scenes.back().get();
}

GameObject* World::CreateGameObject(std::string name, Transform* parent, Scene* scene) {
    return Adopt(std::make_unique<GameObject>(std::move(name)), parent, scene);
}

// Gives the whole subtree its world and scene. Components that already have a slot are skipped, so
// a tree moved between scenes can pass through here again without being registered twice.
void World::AttachSubtree(GameObject& root, Scene* scene) {
    HierarchyChanged();
    root.m_world = this;
    root.m_scene = scene;
    for (const auto& c : root.m_components) {
        if (c.get() != root.m_transform && c->m_slot == 0 && !c->IsDestroyed()) RegisterComponent(*c);
    }
    for (const auto& child : root.m_children) AttachSubtree(*child, scene);
}

// Takes ownership of a tree and makes it part of the world. With a parent, the parent's scene wins
// over the `scene` argument; without either, the active scene is used.
GameObject* World::Adopt(std::unique_ptr<GameObject> root, Transform* parent, Scene* scene) {
    GameObject* adopted = root.get();
    if (parent) {
        GameObject* p = parent->gameObject();
        adopted->m_parent = p;
        p->m_children.push_back(std::move(root));
        scene = p->m_scene;
    } else {
        if (!scene) scene = m_activeScene;
        adopted->m_parent = nullptr;
        scene->m_roots.push_back(std::move(root));
    }
    AttachSubtree(*adopted, scene);
    adopted->transform()->MarkDirty();
    // Comes last because it may run Awake and OnEnable, which need the world, scene and slots that
    // AttachSubtree sets.
    RefreshActive(*adopted);
    return adopted;
}

// A new component gets the highest slot, so appending it keeps the hook lists in rising order. It
// enters all three whether it wants the hook or not; CompactComponents drops it where it does not.
// The very first component gets slot 1.
void World::RegisterComponent(Component& component) {
    HierarchyChanged();
    // Slot 0 means "not registered", so the list starts with an empty entry.
    if (m_components.empty()) m_components.push_back(nullptr);
    component.m_slot = m_components.size();
    m_components.push_back(&component);
    m_fixedUpdaters.slots.push_back(component.m_slot);
    m_updaters.slots.push_back(component.m_slot);
    m_lateUpdaters.slots.push_back(component.m_slot);
    ++m_liveComponents;
}

void World::OnComponentAdded(Component& component) {
    RegisterComponent(component);
    if (component.gameObject()->m_activeInHierarchy) EnableComponent(component);
}

// While the object is inactive nothing happens here: EnableComponent looks at enabled() when the
// object becomes active.
void World::OnBehaviourEnabledChanged(Component& component) {
    if (!component.gameObject()->m_activeInHierarchy || component.IsDestroyed()) return;
    if (component.enabled()) {
        EnableComponent(component);
    } else {
        DisableComponent(component);
    }
}

void World::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) const {
    out.push_back(&root);
    for (const auto& child : root.m_children) CollectSubtree(*child, out);
}

// Brings the active state of a subtree in line with its parent, or with its scene for a root. All
// flags are settled before the first hook runs, so hooks see a consistent hierarchy. Example: A is
// switched on, its child B is switched off itself, its child C is on. A and C change and get their
// hooks; B and everything below it stay as they were.
void World::RefreshActive(GameObject& root) {
    const bool parentActive =
        root.m_parent ? root.m_parent->m_activeInHierarchy : (root.m_scene && root.m_scene->m_live);
    // If the root's own state stays the same, nothing below it can change through it either.
    if ((parentActive && root.m_activeSelf) == root.m_activeInHierarchy) return;

    // Hooks called below may lead back into RefreshActive, so every nesting level has its own
    // list. `changed` is a reference into m_activationLists, which therefore must not move its
    // elements when a deeper level adds one.
    if (m_activationDepth == m_activationLists.size()) m_activationLists.emplace_back();
    std::vector<GameObject*>& changed = m_activationLists[m_activationDepth++];
    changed.clear();
    CollectSubtree(root, changed);
    // Parents come before their children, so each object sees its parent's new state; the list
    // keeps only the objects that changed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        GameObject* o = changed[i];
        const bool above = o == &root ? parentActive : o->m_parent->m_activeInHierarchy;
        const bool active = above && o->m_activeSelf;
        if (active != o->m_activeInHierarchy) {
            o->m_activeInHierarchy = active;
            // `kept` never exceeds `i`, so this overwrites no entry still to be read.
            changed[kept++] = o;
        }
    }
    changed.resize(kept);
    for (GameObject* o : changed) {
        if (o->IsDestroyed()) continue;
        if (o->m_activeInHierarchy) {
            // The size and the active flag are read again each round, since a hook may add
            // components or switch the object off halfway.
            for (std::size_t i = 0; i < o->m_components.size() && o->m_activeInHierarchy; ++i) {
                EnableComponent(*o->m_components[i]);
            }
        } else {
            for (std::size_t i = 0; i < o->m_components.size(); ++i) DisableComponent(*o->m_components[i]);
            // Going inactive ends the object's routines; DisableComponent alone leaves them
            // running.
            m_routines.StopAllOn(o);
        }
    }
    --m_activationDepth;
}

// Awake runs once and before enabled() is looked at, so a disabled component on an active object
// is awoken but gets no OnEnable. The Transform takes no part in any of this.
void World::EnableComponent(Component& c) {
    if (c.IsDestroyed() || c.gameObject()->m_transform == &c) return;
    if (!c.m_awoken) {
        c.m_awoken = true;
        Guard(c, "Awake", [&] { c.Awake(); });
        // Awake may have destroyed the component or switched its object off.
        if (c.IsDestroyed() || !c.gameObject()->m_activeInHierarchy) return;
    }
    if (!c.enabled() || c.m_enabledInWorld) return;
    // Set before the hook, so that a nested call coming from OnEnable does not enable the
    // component twice.
    c.m_enabledInWorld = true;
    Relist(c);
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
    // OnEnable may have disabled the component again. m_startQueued keeps one that is switched off
    // and on before its Start from being queued twice.
    if (!c.m_started && !c.m_startQueued && c.m_enabledInWorld) {
        c.m_startQueued = true;
        m_pendingStart.push_back(&c);
    }
}

// The slot stays in the hook lists until the next compaction; until then RunHook passes over it
// because m_enabledInWorld is false.
void World::DisableComponent(Component& c) {
    if (!c.m_enabledInWorld) return;
    c.m_enabledInWorld = false;
    m_hookListsDirty = true;
    Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

// Runs the Starts queued so far. Those queued by a Start go into the emptied m_pendingStart and
// wait for the next call.
void World::RunPendingStarts() {
    m_startScratch.swap(m_pendingStart);
    for (std::size_t i = 0; i < m_startScratch.size(); ++i) {
        Component* c = m_startScratch[i];
        // TearDown puts null here for a component that went while queued.
        if (!c) continue;
        c->m_startQueued = false;
        // A component disabled in the meantime loses its place, but as m_startQueued is cleared,
        // EnableComponent queues it again.
        if (c->IsDestroyed() || !c->m_enabledInWorld || c->m_started) continue;
        c->m_started = true;
        Guard(*c, "Start", [&] { c->Start(); });
    }
    m_startScratch.clear();
}

// Marks the whole tree but frees nothing, so pointers into it hold until the queue is processed.
void World::MarkDestroyed(GameObject& object) {
    object.MarkDestroyed();
    m_routines.StopAllOn(&object);
    for (const auto& c : object.m_components) c->MarkDestroyed();
    for (const auto& child : object.m_children) MarkDestroyed(*child);
}

void World::Destroy(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    HierarchyChanged();
    MarkDestroyed(*object);
    m_pendingDestroy.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->IsDestroyed()) return;
    // A Transform cannot go alone; destroying it destroys its object.
    if (auto* t = CachedCast<Transform>(component)) {
        Destroy(t->gameObject());
        return;
    }
    HierarchyChanged();
    component->MarkDestroyed();
    if (auto* behaviour = CachedCast<Behaviour>(component)) m_routines.StopAll(behaviour);
    m_pendingDestroy.push_back(component);
}

// Frees what was queued. The outer loop goes on until the queue stays empty, so objects destroyed
// by OnDisable or OnDestroy hooks go in the same call.
void World::ProcessDestroys() {
    while (!m_pendingDestroy.empty()) {
        std::vector<Object*> batch;
        batch.swap(m_pendingDestroy);
        // Drop entries whose owner goes too: tearing the owner down takes them along, and
        // nothing is freed before this filter has looked at every entry.
        std::erase_if(batch, [](Object* o) {
            // If a child was destroyed first and its parent afterwards, both are queued; the
            // child's entry is dropped here and the parent takes it along.
            if (auto* go = CachedCast<GameObject>(o)) return go->m_parent && go->m_parent->IsDestroyed();
            auto* c = static_cast<Component*>(o);
            return c->gameObject()->IsDestroyed();
        });
        for (Object* o : batch) {
            if (auto* go = CachedCast<GameObject>(o)) {
                DestroyNow(*go);
            } else {
                auto* c = static_cast<Component*>(o);
                GameObject* owner = c->gameObject();
                TearDown(*c);
                // Frees the component, so it must come after the teardown, whose hooks still find
                // it on its owner.
                std::erase_if(owner->m_components, [&](const auto& p) { return p.get() == c; });
            }
        }
    }
}

void World::DestroyNow(GameObject& object) {
    HierarchyChanged();
    TearDown(object);
    // Looked up after the teardown because its hooks may have changed the list.
    auto& list = object.OwnerList();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == list.end()) return;
    // The object leaves the list before it dies, which happens when `owned` goes out of scope at
    // the end of the function.
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
}

// Children are torn down before the object's own components, so a parent's OnDestroy comes after
// those of its children.
void World::TearDown(GameObject& object) {
    for (std::size_t i = 0; i < object.m_children.size(); ++i) TearDown(*object.m_children[i]);
    for (std::size_t i = 0; i < object.m_components.size(); ++i) TearDown(*object.m_components[i]);
}

void World::TearDown(Component& c) {
    // Also true after a first teardown, which makes a second one do nothing.
    if (c.m_slot == 0 && !c.m_awoken) return;
    if (c.m_enabledInWorld) {
        c.m_enabledInWorld = false;
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.m_awoken) {
        c.m_awoken = false;
        Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    // After the hooks, so routines started by them are stopped as well.
    if (auto* behaviour = CachedCast<Behaviour>(&c)) m_routines.StopAll(behaviour);
    for (Subsystem* s : m_subsystems) s->ComponentDestroyed(c);
    if (c.m_startQueued) {
        // Replaced by null and not erased, because RunPendingStarts may be walking m_startScratch
        // by index at this moment.
        std::replace(m_pendingStart.begin(), m_pendingStart.end(), &c, static_cast<Component*>(nullptr));
        std::replace(m_startScratch.begin(), m_startScratch.end(), &c, static_cast<Component*>(nullptr));
        c.m_startQueued = false;
    }
    HierarchyChanged();
    if (c.m_slot != 0) {
        // The gap stays until CompactComponents, so the slots of other components remain valid
        // while a hook list is being walked.
        m_components[c.m_slot] = nullptr;
        c.m_slot = 0;
        --m_liveComponents;
        m_componentsDirty = true;
    }
}

namespace {
// A hook list's walk alongside the compaction of the component list: both are in slot order, so
// each entry is met at its old slot and written back with the slot it moves to. A component that
// does not want the hook or is disabled is dropped (a disabled one comes back through Relist).
struct HookListCompaction {
    std::vector<std::size_t>& list;
    bool Component::*wants;
    bool Component::*listed;
    std::size_t read = 0;
    std::size_t write = 0;

    // Example: slot 2 of four is empty and the list holds 1, 2, 4. Slot 1 is written back as 1,
    // slot 2 is dropped, slot 3 is not in the list, and slot 4 has moved to 3. Finish leaves 1, 3.
    void Visit(std::size_t oldSlot, Component* c, std::size_t newSlot) {
        if (read >= list.size() || list[read] != oldSlot) return;
        ++read;
        if (c && c->*wants && c->isActiveAndEnabled()) {
            list[write++] = newSlot;
        } else if (c) {
            // Lets Relist put the component in again later.
            c->*listed = false;
        }
    }
    void Finish() { list.resize(write); }
};
}  // namespace

// Puts a component back into the lists of the hooks it wants and is missing from, at the place its
// slot gives it.
void World::Relist(Component& c) {
    for (HookList* list : {&m_fixedUpdaters, &m_updaters, &m_lateUpdaters}) {
        if (c.*(list->listed) || !(c.*(list->wants))) continue;
        c.*(list->listed) = true;
        auto at = std::lower_bound(list->slots.begin(), list->slots.end(), c.m_slot);
        const auto index = static_cast<std::size_t>(at - list->slots.begin());
        list->slots.insert(at, c.m_slot);
        // An entry put in at or before the running one pushes that one back by one. With index 2
        // running and an insertion at 1, the running entry is now at 3; without the step it would
        // run a second time.
        if (m_runningList == list && index <= m_runningIndex) ++m_runningIndex;
    }
}

// Closes the gaps left by torn-down components and renumbers the rest, keeping their order. It
// must not run inside RunHook, which relies on the slots staying put.
void World::CompactComponents() {
    if (!m_componentsDirty && !m_hookListsDirty) return;
    m_componentsDirty = false;
    m_hookListsDirty = false;
    HookListCompaction lists[] = {{m_fixedUpdaters.slots, m_fixedUpdaters.wants, m_fixedUpdaters.listed},
                                  {m_updaters.slots, m_updaters.wants, m_updaters.listed},
                                  {m_lateUpdaters.slots, m_lateUpdaters.wants, m_lateUpdaters.listed}};
    std::size_t out = 1;
    for (std::size_t i = 1; i < m_components.size(); ++i) {
        Component* c = m_components[i];
        // Comes before the null check: a list still holding the slot of a torn-down component
        // would otherwise stop there and lose all its later entries in Finish.
        for (HookListCompaction& l : lists) l.Visit(i, c, out);
        if (!c) continue;
        c->m_slot = out;
        m_components[out++] = c;
    }
    for (HookListCompaction& l : lists) l.Finish();
    m_components.resize(std::max<std::size_t>(out, m_components.empty() ? 0 : 1));
}

void World::RunHook(HookList& list, void (Component::*hook)(), const char* name) {
    // By index, re-reading the size: hooks may add components (they wait for their Start) and
    // enable others (Relist moves the index along when one goes in before it).
    bool Component::*wants = list.wants;
    m_runningList = &list;
    for (m_runningIndex = 0; m_runningIndex < list.slots.size(); ++m_runningIndex) {
        Component* c = m_components[list.slots[m_runningIndex]];
        if (!c || !c->m_started || !(c->*wants) || !c->m_enabledInWorld || c->IsDestroyed()) continue;
        Guard(*c, name, [&] { (c->*hook)(); });
        // The call may have cleared the component's wish for this hook; the next compaction then
        // drops it from the list.
        if (!(c->*wants)) m_hookListsDirty = true;
    }
    m_runningList = nullptr;
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    if (object->m_parent) {
        Log::Warning("DontDestroyOnLoad only works for root objects: {}", object->Path());
        return;
    }
    if (object->m_scene == m_persistentScene) return;
    auto& list = object->m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == object; });
    if (it == list.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    m_persistentScene->m_roots.push_back(std::move(owned));
    AttachSubtree(*object, m_persistentScene);
    // Matters when the object came from a scene that was not live yet: the persistent scene is
    // live, so the object can become active now.
    RefreshActive(*object);
}

void World::SetParent(GameObject& object, GameObject* parent) {
    if (parent == object.m_parent) return;
    // Walks up from the new parent. Meeting `object` there, or as the parent itself, means the
    // move would close a ring.
    for (GameObject* p = parent; p; p = p->m_parent) {
        if (p == &object) {
            Log::Error("Cannot parent {} under its own descendant {}", object.Path(), parent->Path());
            return;
        }
    }
    auto& list = object.OwnerList();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    HierarchyChanged();
    // An object that loses its parent stays in its scene; one that gets a parent moves to the
    // parent's scene.
    Scene* scene = object.m_scene;
    object.m_parent = parent;
    if (parent) {
        parent->m_children.push_back(std::move(owned));
        scene = parent->m_scene;
    } else {
        scene->m_roots.push_back(std::move(owned));
    }
    if (scene != object.m_scene) AttachSubtree(object, scene);
    RefreshActive(object);
}

bool World::IsFindable(const Component& c) const {
    const Scene* scene = c.gameObject()->m_scene;
    return scene && scene->m_live;
}

namespace {
// Depth first, each object before its children. An inactive or destroyed object hides everything
// below it.
GameObject* FindTagged(GameObject& o, std::string_view tag) {
    if (o.IsDestroyed() || !o.activeInHierarchy()) return nullptr;
    if (o.tag == tag) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (GameObject* found = FindTagged(*o.child(i), tag)) return found;
    }
    return nullptr;
}

void FindAllTagged(GameObject& o, std::string_view tag, std::vector<GameObject*>& out) {
    if (o.IsDestroyed() || !o.activeInHierarchy()) return;
    if (o.tag == tag) out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) FindAllTagged(*o.child(i), tag, out);
}

GameObject* FindNamed(GameObject& o, std::string_view name) {
    if (o.IsDestroyed() || !o.activeInHierarchy()) return nullptr;
    if (o.name == name) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (GameObject* found = FindNamed(*o.child(i), name)) return found;
    }
    return nullptr;
}
}  // namespace

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& scene : m_scenes) {
        if (!scene->m_live) continue;
        for (const auto& root : scene->m_roots) {
            if (GameObject* found = FindTagged(*root, tag)) return found;
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& scene : m_scenes) {
        if (!scene->m_live) continue;
        for (const auto& root : scene->m_roots) FindAllTagged(*root, tag, found);
    }
    return found;
}

// A text with a slash, such as "UI/Score", is looked up as a path by the scene; a plain "Score"
// matches an active object at any depth. The active scene is searched first, then the other live
// ones in order of creation.
GameObject* World::Find(std::string_view path) const {
    const bool byPath = path.find('/') != std::string_view::npos;
    auto search = [&](const Scene& scene) -> GameObject* {
        if (byPath) return scene.Find(path);
        for (const auto& root : scene.m_roots) {
            if (GameObject* found = FindNamed(*root, path)) return found;
        }
        return nullptr;
    };
    if (m_activeScene && m_activeScene->m_live) {
        if (GameObject* found = search(*m_activeScene)) return found;
    }
    for (const auto& scene : m_scenes) {
        if (scene.get() == m_activeScene || !scene->m_live) continue;
        if (GameObject* found = search(*scene)) return found;
    }
    return nullptr;
}

void World::AddSubsystem(Subsystem* subsystem) {
    // Set before Added, so the subsystem can use its world there.
    subsystem->m_world = this;
    m_subsystems.push_back(subsystem);
    subsystem->Added();
}

Subsystem* World::AddSubsystem(std::unique_ptr<Subsystem> subsystem) {
    Subsystem* added = subsystem.get();
    m_ownedSubsystems.push_back(std::move(subsystem));
    // Some subsystems take their turn from their constructor already.
    if (std::find(m_subsystems.begin(), m_subsystems.end(), added) == m_subsystems.end()) AddSubsystem(added);
    return added;
}

void World::RemoveSubsystem(Subsystem* subsystem) {
    std::erase(m_subsystems, subsystem);
    if (subsystem->m_world == this) subsystem->m_world = nullptr;
}

Subsystem::~Subsystem() {
    // Keeps the world from calling a dead subsystem. m_world is null when the world went first.
    if (m_world) m_world->RemoveSubsystem(this);
}

void World::Frame(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    // After a long stall the game time moves on by at most MAX_DELTA_TIME, while m_realtime takes
    // the full amount.
    const float unscaled = static_cast<float>(std::min<double>(realSeconds, Time::MAX_DELTA_TIME));
    m_time.m_unscaledDeltaTime = unscaled;
    m_time.m_deltaTime = unscaled * m_time.m_timeScale;
    m_time.m_time += m_time.m_deltaTime;
    m_time.m_unscaledTime += unscaled;
    m_time.m_realtime += realSeconds;
    ++m_time.m_frameCount;

    // 1. platform events and input
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->PollEvents();

    // 2. starts, then fixed steps
    RunPendingStarts();
    m_fixedAccumulator += m_time.m_deltaTime;
    int steps = 0;
    // Rounding can leave the sum a hair short of a full step; within this margin the step still
    // runs now instead of a frame later.
    constexpr double epsilon = 1e-7;
    while (m_fixedAccumulator + epsilon >= Time::FIXED_DELTA_TIME && steps < MAX_FIXED_STEPS_PER_FRAME) {
        for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->BeforeFixedUpdate();
        m_time.m_inFixedStep = true;
        RunHook(m_fixedUpdaters, &Component::FixedUpdate, "FixedUpdate");
        for (std::size_t i = 0; i < m_subsystems.size(); ++i)
            m_subsystems[i]->FixedStep(Time::FIXED_DELTA_TIME);
        m_time.m_inFixedStep = false;
        m_time.m_fixedTime += Time::FIXED_DELTA_TIME;
        m_routines.ResumeFixedUpdate();
        m_fixedAccumulator -= Time::FIXED_DELTA_TIME;
        ++steps;
    }
    // Drops the debt when more than a step is still owed. With 10 steps due, 8 run and the other 2
    // are forgotten; with 8.5 due, the remaining half is kept for the next frame.
    if (steps == MAX_FIXED_STEPS_PER_FRAME && m_fixedAccumulator > Time::FIXED_DELTA_TIME)
        m_fixedAccumulator = 0;

    // 3. starts of components made since, then Update
    RunPendingStarts();
    RunHook(m_updaters, &Component::Update, "Update");

    // 4. routines
    m_routines.ResumeFrame();

    // 5. tweens and delayed calls
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->AdvanceTweens();

    // 6. LateUpdate, camera, drawing
    RunHook(m_lateUpdaters, &Component::LateUpdate, "LateUpdate");
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->PostLateUpdate();
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->Render();

    // 7. end of frame
    m_routines.ResumeEndOfFrame();
    ProcessDestroys();
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->EndOfFrame();
    // A second time for what the subsystems destroyed in EndOfFrame.
    ProcessDestroys();
    CompactComponents();
}

float World::fixedStepFraction() const {
    // A quarter of a step waiting in the accumulator gives 0.25. The clamp catches the tiny
    // negative rest that the margin in Frame can leave.
    return static_cast<float>(std::clamp(m_fixedAccumulator / Time::FIXED_DELTA_TIME, 0.0, 1.0));
}

// Reaches disabled components too, as long as they are awoken and their object is active.
// ApplicationQuit also reaches those on inactive objects.
void World::ApplicationPause(bool paused) {
    for (Subsystem* s : m_subsystems) s->ApplicationPause(paused);
    for (std::size_t i = 1; i < m_components.size(); ++i) {
        Component* c = m_components[i];
        if (c && c->m_awoken && !c->IsDestroyed() && c->gameObject()->m_activeInHierarchy) {
            Guard(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

void World::ApplicationQuit() {
    for (std::size_t i = 1; i < m_components.size(); ++i) {
        Component* c = m_components[i];
        if (c && c->m_awoken && !c->IsDestroyed())
            Guard(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

void World::LogHookError(Component& component, const char* hook, const char* what) {
    Log::Error("{} of {} on {} threw: {}", hook, component.typeName(), component.gameObject()->Path(), what);
}

void Destroy(GameObject* object) {
    // An object that is in no world is left alone.
    if (object && object->worldOrNull()) object->world().Destroy(object);
}
void Destroy(Component* component) {
    if (component && component->gameObject()->worldOrNull()) component->world().Destroy(component);
}
void DontDestroyOnLoad(GameObject* object) {
    if (object && object->worldOrNull()) object->world().DontDestroyOnLoad(object);
}

}  // namespace engine
