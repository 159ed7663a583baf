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

// Switches scenes at the end of the frame, and completes Resources::LoadAsync requests at the
// start of the next. The program makes one right after its World; the static functions reach the
// one made last that is still alive.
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

    static SceneManager* Current();

    // --- the build list (read once per assets folder)
    static const std::vector<BuildEntry>& BuildList();
    static int sceneCountInBuildSettings();
    // By name ("Menu") or by path without extension ("Scenes/Start Screen"); null if absent.
    static const BuildEntry* FindScene(std::string_view nameOrPath);
    static const BuildEntry* FindScene(int buildIndex);
    static bool Exists(std::string_view nameOrPath) { return FindScene(nameOrPath) != nullptr; }
    static bool Exists(int buildIndex) { return FindScene(buildIndex) != nullptr; }
    // "" when there is no such entry.
    static std::string SceneNameAt(int buildIndex);

    // --- switching
    static void LoadScene(std::string_view nameOrPath);
    static void LoadScene(int buildIndex);
    // Null (after one error line) for a scene that is not in the build list.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view nameOrPath);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static SceneInfo GetActiveScene();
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

    static SceneManager* Require(const char* what);
    void Request(const BuildEntry* entry);
    std::shared_ptr<AsyncOperation> RequestAsync(const BuildEntry* entry);
    // Builds the scene's objects into a new scene that is not alive yet; null if unreadable.
    Scene* Build(const BuildEntry& entry);
    void Activate(Scene& scene);
    bool SwitchNow(const BuildEntry& entry);
    void ProgressAsync();

    World& m_world;
    SceneManager* m_previous;
    const BuildEntry* m_pending = nullptr;
    std::vector<AsyncLoad> m_async;
};

}  // namespace engine
