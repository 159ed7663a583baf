#pragma once

#include <filesystem>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/AssetPaths.h"

namespace engine {

// Everything a run of the game shares beyond one world: the assets folder and the stores, caches
// and device services built from it (resources, sprite atlas, audio clips, animator controllers,
// object pool, settings, clock, random, device, analytics, consent). The app builds one for a run
// and hands it to its World; a test builds its own, so two of them never share anything.
//
// A service is any class, keyed by its type. Get<T>() makes it on first use, as T(Services&)
// when it has such a constructor (to reach the assets folder or other services) and T()
// otherwise; Provide() puts one in place that the caller opened itself (on the data folder).
// Services go in the reverse order they were made, so one may use those it asked for.
class Services {
public:
    explicit Services(std::filesystem::path assetsRoot = AssetPaths::Find())
        : m_assets(std::move(assetsRoot)) {}
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    const AssetPaths& assets() const { return m_assets; }

    template <typename T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        if constexpr (std::is_constructible_v<T, Services&>) {
            return Provide(std::make_unique<T>(*this));
        } else {
            return Provide(std::make_unique<T>());
        }
    }
    template <typename T>
    T* Find() const {
        for (const Slot& slot : m_slots) {
            if (slot.key == &KEY<T>) return static_cast<T*>(slot.object);
        }
        return nullptr;
    }
    // Replaces a service of the same type, which goes at once.
    template <typename T>
    T& Provide(std::unique_ptr<T> service) {
        T* raw = service.release();
        Put({&KEY<T>, raw, [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

private:
    struct Slot {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    // One address per service type; only the address is used.
    template <typename T>
    static constexpr char KEY = 0;

    void Put(Slot slot);

    AssetPaths m_assets;
    std::vector<Slot> m_slots;  // in the order made
};

}  // namespace engine
