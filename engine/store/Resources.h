#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <deque>
#include <map>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "engine/core/Registry.h"
#include "engine/store/Prefab.h"

namespace engine {

class Services;
class Time;

// The resource store: templates and data assets under assets/Resources, named by their path
// without extension ("Prefabs/Levels/Level_3" is assets/Resources/Prefabs/Levels/Level_3.json).
// Everything is parsed once and cached until Clear(). A service: one per assets folder.
class Resources {
public:
    explicit Resources(Services& services);

    // A template, or null with one error line when the file is missing or not valid JSON.
    PrefabHandle Load(std::string_view path);
    // Loads on a later frame of the world whose clock is `time` and then calls `done` (with null
    // on failure, after the error line). Requests are completed by that world's SceneManager, at
    // the start of its next frame.
    void LoadAsync(const Time& time, std::string_view path, std::function<void(PrefabHandle)> done);
    // The resource paths of the templates directly in `folder` (not its subfolders), in natural
    // order: Level_2 before Level_10.
    std::vector<std::string> List(std::string_view folder) const;
    // Every template directly in `folder`, in the order of List(); unreadable ones are left out.
    std::vector<PrefabHandle> LoadAll(std::string_view folder);

    // A data asset read into T, a registered record (or a list of them). A file that is missing
    // or bad gives one error line and a default T, never null.
    template <typename T>
    std::shared_ptr<const T> LoadData(std::string_view path) {
        return std::static_pointer_cast<const T>(LoadData(path, typeid(T), &detail::ReadDataAsset<T>));
    }
    std::shared_ptr<const void> LoadData(std::string_view path, std::type_index type,
                                         detail::DataReader read);

    // A template if it exists, without an error line when it does not (bad JSON is still reported).
    PrefabHandle Find(std::string_view path);
    // "Prefabs/Player" -> "Resources/Prefabs/Player.json" (the name used in error lines).
    static std::string FileOf(std::string_view path);

    void Clear();
    // Runs the callbacks of the asynchronous loads of the world whose clock is `time` that were
    // requested before this frame.
    void CompleteAsyncLoads(const Time& time);
    std::size_t pendingAsyncLoads() const { return m_pending.size(); }
    // Drops the requests of a world that is going.
    void CancelAsyncLoads(const Time& time);

private:
    struct PendingLoad {
        std::string path;
        std::function<void(PrefabHandle)> done;
        const Time* time;
        std::uint64_t frame;
    };

    PrefabHandle LoadPrefab(std::string_view path, bool quietIfMissing);

    Services& m_services;
    // Looked up for every template instance a file holds, so by hash.
    std::unordered_map<std::string, PrefabHandle, NameHash, std::equal_to<>> m_prefabs;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>> m_data;
    std::deque<PendingLoad> m_pending;
};

}  // namespace engine
