#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace engine {

// A scene as callers see it: what the build list calls it. The world's first scene, before any
// load, is "Untitled" with build index -1.
struct SceneInfo {
    std::string name;
    std::string path;  // "Scenes/Menu"
    int buildIndex = -1;
    bool operator==(const SceneInfo&) const = default;
};

// One entry of the build list, assets/Settings/Scenes.json:
//   { "scenes": [{ "name": "Start Screen", "file": "Scenes/Start Screen.json" },
//                { "name": "Menu", "file": "Scenes/Menu.json" }, ...] }
// The build index is the entry's position in the list.
struct BuildEntry {
    std::string name;
    std::string path;  // the file without ".json"
    std::string file;
    int buildIndex = -1;
};

// A background scene load. The scene is parsed and built, inactive, at the end of the frame of
// the request (progress 0.9: nothing in it is alive or findable yet), and becomes the active
// scene at the end of a later frame once allowSceneActivation is true (isDone, progress 1). If the scene file
// cannot be read, isDone is set with failed() true and the current scene stays.
class AsyncOperation {
public:
    bool allowSceneActivation = true;

    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }
    float progress() const { return m_progress; }
    // Raised once, when the operation is done.
    Event<AsyncOperation&> completed;

private:
    friend class SceneManager;
    bool m_done = false;
    bool m_failed = false;
    float m_progress = 0;
};

// The build list of the run's assets folder, read once (a service).
class BuildList {
public:
    static constexpr const char* FILE = "Settings/Scenes.json";

    explicit BuildList(Services& services);
    const std::vector<BuildEntry>& entries() const { return m_entries; }
    // By name ("Menu") or by path without extension ("Scenes/Start Screen"); null if absent.
    const BuildEntry* Find(std::string_view nameOrPath) const;
    const BuildEntry* Find(int buildIndex) const;

private:
    std::vector<BuildEntry> m_entries;
};

// Switches scenes at the end of the frame, and completes Resources::LoadAsync requests at the
// start of the next. A world has one (world().scenes()): the program makes it right after its
// World, or the world makes it on first use.
//
// A switch: the active scene is unloaded (everything in it that was not DontDestroyOnLoad gets
// OnDisable and OnDestroy), the new scene is built, Awake and OnEnable run for its active objects,
// then activeSceneChanged(previous, next) and sceneLoaded(next) are raised. A scene that is not in
// the build list gives one error line and nothing happens; so does a scene file that cannot be
// read, and the current scene stays.
class SceneManager final : public Subsystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // --- the build list of the world's assets folder
    const std::vector<BuildEntry>& BuildList() const { return m_buildList.entries(); }
    int sceneCountInBuildSettings() const;
    // By name ("Menu") or by path without extension ("Scenes/Start Screen"); null if absent.
    const BuildEntry* FindScene(std::string_view nameOrPath) const { return m_buildList.Find(nameOrPath); }
    const BuildEntry* FindScene(int buildIndex) const { return m_buildList.Find(buildIndex); }
    bool Exists(std::string_view nameOrPath) const { return FindScene(nameOrPath) != nullptr; }
    bool Exists(int buildIndex) const { return FindScene(buildIndex) != nullptr; }
    // "" when there is no such entry.
    std::string SceneNameAt(int buildIndex) const;

    // --- switching
    void LoadScene(std::string_view nameOrPath);
    void LoadScene(int buildIndex);
    // Null (after one error line) for a scene that is not in the build list.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view nameOrPath);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    SceneInfo GetActiveScene() const;
    // Switches at once (start-up, tools); false when nothing was loaded.
    bool LoadSceneNow(std::string_view nameOrPath);
    bool LoadSceneNow(int buildIndex);

    Event<const SceneInfo&, const SceneInfo&> activeSceneChanged;
    Event<const SceneInfo&> sceneLoaded;

    void PollEvents() override;
    void EndOfFrame() override;

private:
    struct AsyncLoad {
        const BuildEntry* entry;
        std::shared_ptr<AsyncOperation> operation;
        Scene* scene = nullptr;  // built and waiting for activation
        std::uint64_t builtFrame = 0;
    };

    void Request(const BuildEntry* entry);
    std::shared_ptr<AsyncOperation> RequestAsync(const BuildEntry* entry);
    // Builds the scene's objects into a new scene that is not alive yet; null if unreadable.
    Scene* Build(const BuildEntry& entry);
    void Activate(Scene& scene);
    bool SwitchNow(const BuildEntry& entry);
    void ProgressAsync();

    World& m_world;
    const class BuildList& m_buildList;
    const BuildEntry* m_pending = nullptr;
    std::vector<AsyncLoad> m_async;
};

}  // namespace engine
