/*
 * Reads JSON files under Resources into templates and typed data assets, and caches what it read
 * so that later callers share it. Templates go through LoadPrefab and m_prefabs, data assets
 * through LoadData and m_data. Asynchronous requests just wait in m_pending until
 * CompleteAsyncLoads runs them through the ordinary Load, on the thread that calls it. A request
 * holds the address of its world's clock, so CancelAsyncLoads must run before that clock goes
 * away.
 */
#include "engine/store/Resources.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Natural order: runs of digits compare as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order as text, so long numbers cannot overflow. For Level_2 and Level_10, "2" is
            // shorter than "10", so Level_2 comes first.
            std::string_view da(a.data() + i, ei - i), db(b.data() + j, ej - j);
            while (da.size() > 1 && da.front() == '0') da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0') db.remove_prefix(1);
            if (da.size() != db.size()) return da.size() < db.size();
            if (da != db) return da < db;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one name is used up here, so a name sorts before its own extensions. Level_2 and
    // Level_02 count as equal.
    return a.size() - i < b.size() - j;
}

}  // namespace

Resources::Resources(Services& services) : m_services(services) {}

PrefabHandle Resources::LoadPrefab(std::string_view path, bool quietIfMissing) {
    if (const auto it = m_prefabs.find(path); it != m_prefabs.end()) return it->second;
    const std::string file = FileOf(path);
    auto json = m_services.assets().ReadJson(file, quietIfMissing);
    // A failure is not cached, so the next call tries the file again.
    if (!json) return nullptr;
    auto prefab = std::make_shared<const Prefab>(std::string(path), file, std::move(*json));
    m_prefabs.emplace(std::string(path), prefab);
    return prefab;
}

std::string Resources::FileOf(std::string_view path) {
    return "Resources/" + std::string(path) + ".json";
}

PrefabHandle Resources::Load(std::string_view path) {
    PrefabHandle prefab = LoadPrefab(path, true);
    // LoadPrefab was told to keep quiet about a missing file, so that case is reported here. A
    // file that exists but does not parse already got its line while being read.
    if (!prefab && !std::filesystem::exists(m_services.assets().Resolve(FileOf(path)))) {
        Log::Error("Resources: no template {} ({})", path, FileOf(path));
    }
    return prefab;
}

PrefabHandle Resources::Find(std::string_view path) {
    return LoadPrefab(path, true);
}

void Resources::LoadAsync(const Time& time, std::string_view path, std::function<void(PrefabHandle)> done) {
    m_pending.push_back({std::string(path), std::move(done), &time, time.frameCount()});
}

void Resources::CompleteAsyncLoads(const Time& time) {
    const std::uint64_t frame = time.frameCount();
    // Callbacks may ask for more loads; those wait for the next frame.
    const std::size_t count = m_pending.size();
    // Requests that must wait go round to the back of the queue. The empty check is needed because
    // a callback may call Clear or CancelAsyncLoads and shrink the queue below count.
    for (std::size_t i = 0; i < count && !m_pending.empty(); ++i) {
        // A request made in frame 10 runs in frame 11 at the earliest, and only when its own
        // world's clock is passed in.
        if (m_pending.front().time != &time || m_pending.front().frame >= frame) {
            m_pending.push_back(std::move(m_pending.front()));
            m_pending.pop_front();
            continue;
        }
        // Moved out before the callback runs, since the callback may change m_pending.
        PendingLoad load = std::move(m_pending.front());
        m_pending.pop_front();
        PrefabHandle prefab = Load(load.path);
        if (!load.done) continue;
        try {
            load.done(prefab);
        } catch (const std::exception& e) {
            Log::Error("Resources: the callback of loading {} threw: {}", load.path, e.what());
        } catch (...) {
            Log::Error("Resources: the callback of loading {} threw", load.path);
        }
    }
}

std::vector<std::string> Resources::List(std::string_view folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path dir = m_services.assets().Resolve("Resources/" + std::string(folder));
    // A folder that cannot be opened sets ec and gives an empty list.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file(ec))
            names.push_back(it->path().stem().string());
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    // Without its trailing slashes "Prefabs/Levels/" gives the same paths, and so the same cache
    // keys, as "Prefabs/Levels".
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    for (const auto& name : names) paths.push_back(prefix.empty() ? name : prefix + "/" + name);
    return paths;
}

std::vector<PrefabHandle> Resources::LoadAll(std::string_view folder) {
    std::vector<PrefabHandle> prefabs;
    for (const auto& path : List(folder)) {
        if (PrefabHandle prefab = Load(path)) prefabs.push_back(std::move(prefab));
    }
    return prefabs;
}

void Resources::CancelAsyncLoads(const Time& time) {
    // The dropped callbacks are not called, not even with null.
    std::erase_if(m_pending, [&](const PendingLoad& load) { return load.time == &time; });
}

void Resources::Clear() {
    // Handles already given out stay valid, since they share ownership.
    m_prefabs.clear();
    m_data.clear();
    m_pending.clear();
}

std::shared_ptr<const void> Resources::LoadData(std::string_view path, std::type_index type,
                                                detail::DataReader read) {
    auto key = std::make_pair(std::string(path), type);
    // The type is part of the key, so one file can be cached as several types.
    if (const auto it = m_data.find(key); it != m_data.end()) return it->second;
    const std::string file = FileOf(path);
    auto json = m_services.assets().ReadJson(file);
    LoadContext ctx(file, &m_services);
    std::shared_ptr<const void> value = read(json ? &*json : nullptr, ctx);
    // The value read from a missing file is cached too, unlike a failed template. Inserting comes
    // after read, which may itself add other assets to m_data through LoadDataAsset.
    m_data.emplace(std::move(key), value);
    return value;
}

Resources& World::resources() {
    return services().Get<Resources>();
}

namespace detail {

std::shared_ptr<const void> LoadDataAsset(LoadContext& ctx, std::string_view path, std::type_index type,
                                          DataReader read) {
    if (!ctx.services()) {
        ctx.Error("data assets cannot be read here");
        return read(nullptr, ctx);
    }
    return ctx.services()->Get<Resources>().LoadData(path, type, read);
}

}  // namespace detail

}  // namespace engine
