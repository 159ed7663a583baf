#include "engine/store/SceneManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/AssetPaths.h"
#include "engine/store/ObjectLoader.h"
#include "engine/store/Resources.h"

namespace engine {
namespace {

constexpr const char* BUILD_LIST_FILE = "Settings/Scenes.json";

SceneManager* g_current = nullptr;

struct BuildList {
    std::vector<BuildEntry> entries;
    std::uint64_t generation = 0;
};

void ReadBuildList(BuildList& list) {
    list.entries.clear();
    list.generation = AssetPaths::generation();
    const auto json = AssetPaths::ReadJson(BUILD_LIST_FILE);
    if (!json) return;
    const auto scenes = json->is_object() ? json->find("scenes") : json->end();
    if (scenes == json->end() || !scenes->is_array()) {
        Log::Error("{}: scenes: expected a list of {{ \"name\": ..., \"file\": ... }}", BUILD_LIST_FILE);
        return;
    }
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const auto& entry = (*scenes)[i];
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        const auto file = entry.is_object() ? entry.find("file") : entry.end();
        if (name == entry.end() || !name->is_string() || file == entry.end() || !file->is_string()) {
            Log::Error("{}: scenes[{}]: expected {{ \"name\": \"Menu\", \"file\": \"Scenes/Menu.json\" }}",
                       BUILD_LIST_FILE, i);
            continue;
        }
        BuildEntry e;
        e.name = name->get<std::string>();
        e.file = file->get<std::string>();
        e.path = e.file.ends_with(".json") ? e.file.substr(0, e.file.size() - 5) : e.file;
        e.buildIndex = static_cast<int>(i);
        list.entries.push_back(std::move(e));
    }
}

SceneInfo InfoOf(const Scene& scene) {
    return {scene.name(), scene.path(), scene.buildIndex()};
}

}  // namespace

SceneManager::SceneManager(World& world) : m_world(world), m_previous(g_current) {
    g_current = this;
    m_world.AddSubsystem(this);
}

SceneManager::~SceneManager() {
    for (AsyncLoad& load : m_async) {
        if (load.scene) m_world.UnloadScene(*load.scene);
    }
    m_world.RemoveSubsystem(this);
    g_current = m_previous;
}

SceneManager* SceneManager::Current() {
    return g_current;
}

SceneManager* SceneManager::Require(const char* what) {
    if (!g_current) Log::Error("{}: there is no SceneManager", what);
    return g_current;
}

const std::vector<BuildEntry>& SceneManager::BuildList() {
    static struct BuildList list;
    if (list.generation != AssetPaths::generation()) ReadBuildList(list);
    return list.entries;
}

int SceneManager::sceneCountInBuildSettings() {
    const auto& list = BuildList();
    return list.empty() ? 0 : list.back().buildIndex + 1;
}

const BuildEntry* SceneManager::FindScene(std::string_view nameOrPath) {
    for (const BuildEntry& e : BuildList()) {
        if (e.name == nameOrPath || e.path == nameOrPath) return &e;
    }
    return nullptr;
}

const BuildEntry* SceneManager::FindScene(int buildIndex) {
    for (const BuildEntry& e : BuildList()) {
        if (e.buildIndex == buildIndex) return &e;
    }
    return nullptr;
}

std::string SceneManager::SceneNameAt(int buildIndex) {
    const BuildEntry* e = FindScene(buildIndex);
    return e ? e->name : std::string();
}

void SceneManager::LoadScene(std::string_view nameOrPath) {
    const BuildEntry* entry = FindScene(nameOrPath);
    if (!entry) {
        Log::Error("LoadScene: no scene \"{}\" in the build list ({})", nameOrPath, BUILD_LIST_FILE);
        return;
    }
    if (SceneManager* m = Require("LoadScene")) m->Request(entry);
}

void SceneManager::LoadScene(int buildIndex) {
    const BuildEntry* entry = FindScene(buildIndex);
    if (!entry) {
        Log::Error("LoadScene: no scene at build index {} ({})", buildIndex, BUILD_LIST_FILE);
        return;
    }
    if (SceneManager* m = Require("LoadScene")) m->Request(entry);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view nameOrPath) {
    const BuildEntry* entry = FindScene(nameOrPath);
    if (!entry) {
        Log::Error("LoadSceneAsync: no scene \"{}\" in the build list ({})", nameOrPath, BUILD_LIST_FILE);
        return nullptr;
    }
    SceneManager* m = Require("LoadSceneAsync");
    return m ? m->RequestAsync(entry) : nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    const BuildEntry* entry = FindScene(buildIndex);
    if (!entry) {
        Log::Error("LoadSceneAsync: no scene at build index {} ({})", buildIndex, BUILD_LIST_FILE);
        return nullptr;
    }
    SceneManager* m = Require("LoadSceneAsync");
    return m ? m->RequestAsync(entry) : nullptr;
}

SceneInfo SceneManager::GetActiveScene() {
    World* world = g_current ? &g_current->m_world : World::CurrentOrNull();
    return world ? InfoOf(world->ActiveScene()) : SceneInfo{};
}

bool SceneManager::LoadSceneNow(std::string_view nameOrPath) {
    const BuildEntry* entry = FindScene(nameOrPath);
    if (!entry) {
        Log::Error("LoadScene: no scene \"{}\" in the build list ({})", nameOrPath, BUILD_LIST_FILE);
        return false;
    }
    return SwitchNow(*entry);
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    const BuildEntry* entry = FindScene(buildIndex);
    if (!entry) {
        Log::Error("LoadScene: no scene at build index {} ({})", buildIndex, BUILD_LIST_FILE);
        return false;
    }
    return SwitchNow(*entry);
}

// The last request of a frame wins.
void SceneManager::Request(const BuildEntry* entry) {
    m_pending = entry;
}

std::shared_ptr<AsyncOperation> SceneManager::RequestAsync(const BuildEntry* entry) {
    auto operation = std::make_shared<AsyncOperation>();
    m_async.push_back({entry, operation});
    return operation;
}

Scene* SceneManager::Build(const BuildEntry& entry) {
    const auto json = AssetPaths::ReadJson(entry.file);
    if (!json) return nullptr;
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!ObjectLoader::BuildScene(*json, entry.file, roots)) return nullptr;
    Scene* scene = m_world.CreateScene(entry.name, entry.path, entry.buildIndex);
    for (auto& root : roots) m_world.Adopt(std::move(root), nullptr, scene);
    return scene;
}

void SceneManager::Activate(Scene& scene) {
    const SceneInfo previous = InfoOf(m_world.ActiveScene());
    if (&m_world.ActiveScene() != &m_world.PersistentScene()) m_world.UnloadScene(m_world.ActiveScene());
    m_world.SetActiveScene(scene);
    m_world.StartScene(scene);
    const SceneInfo next = InfoOf(scene);
    activeSceneChanged.Raise(previous, next);
    sceneLoaded.Raise(next);
}

bool SceneManager::SwitchNow(const BuildEntry& entry) {
    Scene* scene = Build(entry);
    if (!scene) {
        Log::Error("The scene {} was not loaded; {} stays", entry.name, m_world.ActiveScene().name());
        return false;
    }
    Activate(*scene);
    return true;
}

void SceneManager::PollEvents() {
    Resources::CompleteAsyncLoads();
}

void SceneManager::EndOfFrame() {
    if (const BuildEntry* entry = std::exchange(m_pending, nullptr)) SwitchNow(*entry);
    ProgressAsync();
}

void SceneManager::ProgressAsync() {
    const std::uint64_t frame = Time::frameCount();
    // Scenes are built in the order asked for; only the oldest may activate.
    for (std::size_t i = 0; i < m_async.size(); ++i) {
        AsyncLoad& load = m_async[i];
        if (!load.scene) {
            load.scene = Build(*load.entry);
            load.builtFrame = frame;
            if (!load.scene) {
                Log::Error("The scene {} was not loaded; {} stays", load.entry->name,
                           m_world.ActiveScene().name());
                load.operation->m_failed = true;
                load.operation->m_done = true;
                load.operation->m_progress = 1;
            } else {
                load.operation->m_progress = 0.9f;
            }
        }
    }
    while (!m_async.empty()) {
        // Taken off the queue before activation: scene-change handlers may ask for more loads.
        std::shared_ptr<AsyncOperation> operation = m_async.front().operation;
        Scene* scene = m_async.front().scene;
        if (!operation->m_done && (!operation->allowSceneActivation || m_async.front().builtFrame >= frame))
            break;
        m_async.erase(m_async.begin());
        if (!operation->m_done) {
            Activate(*scene);
            operation->m_done = true;
            operation->m_progress = 1;
        }
        operation->completed.Raise(*operation);
    }
}

}  // namespace engine
