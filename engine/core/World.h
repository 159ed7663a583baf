#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CachedCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeMap.h"

namespace engine {

// A part of the engine that takes a turn at fixed points of the frame (input, physics, tweens,
// camera, drawing, scene switching, saving). Subsystems run in the order they were added.
class Analytics;
class Clock;
class Device;
class ObjectPool;
class Physics2D;
class PreferencesStore;
class Random;
class Resources;
class SceneManager;
class SpriteAtlas;

class Subsystem {
public:
    // Leaves the world that added it, so a subsystem that goes first is never called again.
    virtual ~Subsystem();
    // A world has just added it: world() answers from here on.
    virtual void Added() {}
    virtual void PollEvents() {}             // 1. platform events and input
    virtual void BeforeFixedUpdate() {}      // 2. before each FixedUpdate pass
    virtual void FixedStep(float /*dt*/) {}  // 2. after each FixedUpdate pass
    virtual void AdvanceTweens() {}          // 5. tweens and delayed calls
    virtual void PostLateUpdate() {}         // 6. camera follow and noise
    virtual void Render() {}                 // 6. drawing
    virtual void EndOfFrame() {}             // 7. after deferred destroys
    virtual void ComponentDestroyed(Component&) {}
    // The app went to the background (a full-screen ad, focus lost) or came back; subsystems
    // hear it before the components do.
    virtual void ApplicationPause(bool /*paused*/) {}

protected:
    // The world it takes its turns in; null until a world adds it.
    World* world() const { return m_world; }

private:
    friend class World;
    World* m_world = nullptr;
};

// Owns the scenes and runs the frame. A component reaches the world its object lives in through
// world(), and through it the run's services; code that is neither a component nor a subsystem
// is handed the world it works on. Any number of worlds may live side by side.
class World {
public:
    // A world on services of its own (tests, tools).
    World();
    // A world on the run's services, which must outlive it.
    explicit World(Services& services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Services& services() { return *m_services; }
    Time& time() { return m_time; }
    // An object of type T that belongs to this world alone (game singletons register in one),
    // made on first use.
    template <typename T>
    T& Local() {
        if (T* found = m_local.Find<T>()) return *found;
        return m_local.Put(std::make_unique<T>());
    }
    const Time& time() const { return m_time; }
    // Shortcuts for behaviour code; each is defined beside its service.
    Resources& resources();
    ObjectPool& pool();
    SceneManager& scenes();
    SpriteAtlas& sprites();
    PreferencesStore& prefs();
    Random& random();
    Clock& clock();
    Device& device();
    Analytics& analytics();
    // The world's physics: its settings and queries, made on first use.
    Physics2D& physics();

    // --- scenes
    Scene& ActiveScene() { return *m_activeScene; }
    Scene& PersistentScene() { return *m_persistentScene; }
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return m_scenes; }
    // A new scene that is not alive yet; its objects start living with StartScene.
    Scene* CreateScene(std::string name, std::string path, int buildIndex);
    // Brings the objects of a scene to life (Awake and OnEnable of everything active).
    void StartScene(Scene& scene);
    void SetActiveScene(Scene& scene);
    // Destroys a scene and every object in it now (OnDisable and OnDestroy run).
    void UnloadScene(Scene& scene);

    // --- objects
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
    // Adopts an object tree built outside any scene (the prefab loader) and brings it to life
    // if it ends up active.
    GameObject* Adopt(std::unique_ptr<GameObject> root, Transform* parent, Scene* scene = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    void SetParent(GameObject& object, GameObject* parent);

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : m_components) {
            if (!c || c->IsDestroyed()) continue;
            if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
            if (!IsFindable(*c)) continue;
            if (auto* typed = CachedCast<T>(c)) return typed;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Component* c : m_components) {
            if (!c || c->IsDestroyed()) continue;
            if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
            if (!IsFindable(*c)) continue;
            if (auto* typed = CachedCast<T>(c)) found.push_back(typed);
        }
        return found;
    }
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // "/Root/Child" in any loaded scene (the active one first); "Name" finds an active object
    // by name anywhere.
    GameObject* Find(std::string_view path) const;

    // --- the frame
    void AddSubsystem(Subsystem* subsystem);
    // A subsystem that lives as long as the world; it goes after every scene is unloaded, so
    // OnDestroy hooks may still use it.
    Subsystem* AddSubsystem(std::unique_ptr<Subsystem> subsystem);
    void RemoveSubsystem(Subsystem* subsystem);
    // The world's subsystem of type T, made on first use as T(World&) and owned by the world.
    template <typename T>
    T& Own() {
        if (T* found = FindSubsystem<T>()) return *found;
        return static_cast<T&>(*AddSubsystem(std::make_unique<T>(*this)));
    }
    template <typename T>
    T* FindSubsystem() const {
        for (Subsystem* s : m_subsystems) {
            if (auto* typed = CachedCast<T>(s)) return typed;
        }
        return nullptr;
    }
    // One whole frame; `realSeconds` is the real time since the previous frame.
    void Frame(double realSeconds);
    void ApplicationPause(bool paused);
    void ApplicationQuit();

    // How far game time has run past the last fixed step, as a part of a step (0 up to 1).
    float fixedStepFraction() const;

    // Moves on whenever an object or a component joins or leaves the world (Destroy counts from the
    // call), an object changes parent or sibling place or scene. A link found by searching the
    // tree stays right while this stands still, so code that looks one up every frame keeps it
    // with the version it was found at.
    std::uint64_t hierarchyVersion() const { return m_hierarchyVersion; }
    void HierarchyChanged() { ++m_hierarchyVersion; }

    RoutineScheduler& routines() { return m_routines; }
    std::size_t liveComponentCount() const { return m_liveComponents; }

    // --- lifecycle plumbing used by GameObject, Transform and Behaviour
    void OnActiveChanged(GameObject& object) { RefreshActive(object); }
    void OnComponentAdded(Component& component);
    void OnBehaviourEnabledChanged(Component& component);

    // Calls a hook, turning an exception into one error line with the object's path.
    template <typename Fn>
    void Guard(Component& component, const char* hook, Fn&& fn);

private:
    World(std::unique_ptr<Services> own, Services* services);
    bool IsFindable(const Component& c) const;
    void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) const;
    void RefreshActive(GameObject& root);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void RegisterComponent(Component& component);
    void RunPendingStarts();
    void ProcessDestroys();
    void DestroyNow(GameObject& object);
    void TearDown(GameObject& object);
    void TearDown(Component& component);
    void MarkDestroyed(GameObject& object);
    void AttachSubtree(GameObject& root, Scene* scene);
    void CompactComponents();
    // One per-frame hook's list and the flags that say whether a component wants that hook and
    // is in its list.
    struct HookList {
        std::vector<std::size_t> slots;
        bool Component::*wants;
        bool Component::*listed;
    };
    // Calls one per-frame hook on every started, enabled component of `list` that still wants it.
    void RunHook(HookList& list, void (Component::*hook)(), const char* name);
    // Puts an enabled component back into the hook lists it left while it was disabled, in its
    // creation-order place; a pass under way that is already past that place does not reach it.
    void Relist(Component& component);
    void LogHookError(Component& component, const char* hook, const char* what);

    std::unique_ptr<Services> m_ownServices;  // declared first: it goes after everything else
    Services* m_services;
    TypeMap m_local;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_persistentScene = nullptr;
    Scene* m_activeScene = nullptr;
    std::vector<Component*> m_components;  // creation order; null where destroyed
    // The slots of the components that may override each per-frame hook, in creation order: a
    // component leaves one once the base version has run (it does not override it), while it is
    // disabled, or when it goes.
    HookList m_fixedUpdaters{{}, &Component::m_wantsFixedUpdate, &Component::m_listedForFixedUpdate};
    HookList m_updaters{{}, &Component::m_wantsUpdate, &Component::m_listedForUpdate};
    HookList m_lateUpdaters{{}, &Component::m_wantsLateUpdate, &Component::m_listedForLateUpdate};
    bool m_hookListsDirty = false;
    // The list RunHook walks and where it is, so Relist keeps the walk on the same component.
    HookList* m_runningList = nullptr;
    std::size_t m_runningIndex = 0;
    std::size_t m_liveComponents = 0;
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_startScratch;
    std::vector<Object*> m_pendingDestroy;
    std::vector<Subsystem*> m_subsystems;
    std::vector<std::unique_ptr<Subsystem>> m_ownedSubsystems;
    Time m_time;
    RoutineScheduler m_routines{m_time};
    // RefreshActive's lists, one per nesting level (hooks may activate more objects), kept so
    // pooled objects switching on and off every few frames allocate nothing; a deque keeps an
    // outer call's list in place while a nested call adds one.
    std::deque<std::vector<GameObject*>> m_activationLists;
    std::size_t m_activationDepth = 0;
    std::uint64_t m_hierarchyVersion = 1;
    double m_fixedAccumulator = 0;
    bool m_componentsDirty = false;
    // Made on first use and kept at hand: physics components ask for it as they wake, the
    // player's movement several times a step.
    Physics2D* m_physics = nullptr;
};

// Free functions in the style the game's behaviours use, on the object's own world.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);

template <typename Fn>
void World::Guard(Component& component, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogHookError(component, hook, e.what());
    } catch (...) {
        LogHookError(component, hook, "unknown exception");
    }
}

}  // namespace engine
