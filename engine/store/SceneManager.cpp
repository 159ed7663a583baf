/*
 * Reads the list of known scenes and moves a world from one scene to another. LoadScene only notes
 * a request, which EndOfFrame carries out, while LoadSceneNow switches inside the call. Both go
 * through SwitchNow, which builds the new scene before Activate unloads the old one. Asynchronous
 * loads queue in m_async, where ProgressAsync builds them and activates them on a later frame,
 * oldest first. Requests point at entries inside the BuildList service, whose list does not change
 * after construction.
 */
#include "engine/store/SceneManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/ObjectLoader.h"
#include "engine/store/Resources.h"

namespace engine {
namespace {

constexpr const char* BUILD_LIST_FILE = BuildList::FILE;

SceneInfo InfoOf(const Scene& scene) {
    return {scene.name(), scene.path(), scene.buildIndex()};
}

}  // namespace

BuildList::BuildList(Services& services) {
    const auto json = services.assets().ReadJson(BUILD_LIST_FILE);
    // Without a readable file the list stays empty, so every lookup by name or index answers null.
    if (!json) return;
    // A root that is not an object is mapped to end() so that one test below covers a wrong root,
    // a missing key and a wrong type.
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
            // A skipped entry still uses up its index. If scenes[1] is bad, its neighbours keep 0
            // and 2, so the indices can have gaps.
            continue;
        }
        BuildEntry e;
        e.name = name->get<std::string>();
        e.file = file->get<std::string>();
        // The 5 is the length of ".json": "Scenes/Menu.json" becomes "Scenes/Menu".
        e.path = e.file.ends_with(".json") ? e.file.substr(0, e.file.size() - 5) : e.file;
        e.buildIndex = static_cast<int>(i);
        m_entries.push_back(std::move(e));
    }
}

const BuildEntry* BuildList::Find(std::string_view nameOrPath) const {
    for (const BuildEntry& e : m_entries) {
        // The first match in list order wins when entries share a name or path.
        if (e.name == nameOrPath || e.path == nameOrPath) return &e;
    }
    return nullptr;
}

const BuildEntry* BuildList::Find(int buildIndex) const {
    // Searched by value, because a skipped entry makes the position in m_entries differ from the
    // build index.
    for (const BuildEntry& e : m_entries) {
        if (e.buildIndex == buildIndex) return &e;
    }
    return nullptr;
}

SceneManager& World::scenes() {
    return Own<SceneManager>();
}

SceneManager::SceneManager(World& world)
    : m_world(world), m_buildList(world.services().Get<class BuildList>()) {
    m_world.AddSubsystem(this);
}

SceneManager::~SceneManager() {
    // A world going down has unloaded every scene already.
    for (AsyncLoad& load : m_async) {
        const auto& loaded = m_world.loadedScenes();
        if (load.scene &&
            std::any_of(loaded.begin(), loaded.end(), [&](const auto& s) { return s.get() == load.scene; }))
            m_world.UnloadScene(*load.scene);
    }
    // The resource store compares clocks by address, so requests left behind would keep a pointer
    // to a clock that is going away.
    m_world.resources().CancelAsyncLoads(m_world.time());
    m_world.RemoveSubsystem(this);
}

int SceneManager::sceneCountInBuildSettings() const {
    const auto& list = BuildList();
    // Counts up to the highest valid index, gaps included: entries 0 and 2 give 3, although index
    // 1 finds no scene.
    return list.empty() ? 0 : list.back().buildIndex + 1;
}

std::string SceneManager::SceneNameAt(int buildIndex) const {
    const BuildEntry* e = FindScene(buildIndex);
    return e ? e->name : std::string();
}

void SceneManager::LoadScene(std::string_view nameOrPath) {
    const BuildEntry* entry = FindScene(nameOrPath);
    if (!entry) {
        Log::Error("LoadScene: no scene \"{}\" in the build list ({})", nameOrPath, BUILD_LIST_FILE);
        return;
    }
    Request(entry);
}

void SceneManager::LoadScene(int buildIndex) {
    const BuildEntry* entry = FindScene(buildIndex);
    if (!entry) {
        Log::Error("LoadScene: no scene at build index {} ({})", buildIndex, BUILD_LIST_FILE);
        return;
    }
    Request(entry);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view nameOrPath) {
    const BuildEntry* entry = FindScene(nameOrPath);
    if (!entry) {
        Log::Error("LoadSceneAsync: no scene \"{}\" in the build list ({})", nameOrPath, BUILD_LIST_FILE);
        return nullptr;
    }
    return RequestAsync(entry);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    const BuildEntry* entry = FindScene(buildIndex);
    if (!entry) {
        Log::Error("LoadSceneAsync: no scene at build index {} ({})", buildIndex, BUILD_LIST_FILE);
        return nullptr;
    }
    return RequestAsync(entry);
}

SceneInfo SceneManager::GetActiveScene() const {
    return InfoOf(m_world.ActiveScene());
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
    // Unlike LoadScene, a new request does not replace earlier ones. The queue and the caller
    // share the operation, so the caller may drop its copy.
    m_async.push_back({entry, operation});
    return operation;
}

Scene* SceneManager::Build(const BuildEntry& entry) {
    const auto json = m_world.services().assets().ReadJson(entry.file);
    if (!json) return nullptr;
    std::vector<std::unique_ptr<GameObject>> roots;
    // The objects are built into a local list first, so a failure leaves no half-filled scene in
    // the world.
    if (!ObjectLoader::BuildScene(*json, entry.file, roots, m_world)) return nullptr;
    Scene* scene = m_world.CreateScene(entry.name, entry.path, entry.buildIndex);
    for (auto& root : roots) m_world.Adopt(std::move(root), nullptr, scene);
    return scene;
}

void SceneManager::Activate(Scene& scene) {
    // Names and index are copied now, because the scene they come from may be destroyed on the
    // next line.
    const SceneInfo previous = InfoOf(m_world.ActiveScene());
    // The persistent scene is never unloaded here, even when it is the active one.
    if (&m_world.ActiveScene() != &m_world.PersistentScene()) m_world.UnloadScene(m_world.ActiveScene());
    // Made active before it starts, so code run by StartScene already sees it as the active scene.
    m_world.SetActiveScene(scene);
    m_world.StartScene(scene);
    const SceneInfo next = InfoOf(scene);
    activeSceneChanged.Raise(previous, next);
    sceneLoaded.Raise(next);
}

bool SceneManager::SwitchNow(const BuildEntry& entry) {
    // Built while the current scene is still loaded, so an unreadable file costs nothing and the
    // old scene carries on.
    Scene* scene = Build(entry);
    if (!scene) {
        Log::Error("The scene {} was not loaded; {} stays", entry.name, m_world.ActiveScene().name());
        return false;
    }
    Activate(*scene);
    return true;
}

void SceneManager::PollEvents() {
    m_world.resources().CompleteAsyncLoads(m_world.time());
}

void SceneManager::EndOfFrame() {
    // The request is cleared before the switch, so a LoadScene call made during it is kept for the
    // next end of frame. An asynchronous scene that is ready replaces this one in the same frame.
    if (const BuildEntry* entry = std::exchange(m_pending, nullptr)) SwitchNow(*entry);
    ProgressAsync();
}

void SceneManager::ProgressAsync() {
    const std::uint64_t frame = m_world.time().frameCount();
    // Scenes are built in the order asked for; only the oldest may activate.
    for (std::size_t i = 0; i < m_async.size(); ++i) {
        AsyncLoad& load = m_async[i];
        if (!load.scene) {
            load.scene = Build(*load.entry);
            load.builtFrame = frame;
            if (!load.scene) {
                Log::Error("The scene {} was not loaded; {} stays", load.entry->name,
                           m_world.ActiveScene().name());
                // Marking a failed load done lets it pass the waiting test below and skip
                // Activate, while completed is still raised for it.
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
        // A scene built at the end of frame 10 can activate at the end of frame 11 at the
        // earliest. An operation that is held back also holds back those queued behind it. If two
        // are ready, both activate in this pass and the second unloads the first.
        if (!operation->m_done && (!operation->allowSceneActivation || m_async.front().builtFrame >= frame))
            break;
        m_async.erase(m_async.begin());
        if (!operation->m_done) {
            Activate(*scene);
            // Set after Activate, so handlers of sceneLoaded still see isDone() as false, and
            // completed comes after both scene events.
            operation->m_done = true;
            operation->m_progress = 1;
        }
        operation->completed.Raise(*operation);
    }
}

}  // namespace engine
