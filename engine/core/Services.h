#pragma once

#include <filesystem>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/AssetPaths.h"
#include "engine/core/TypeMap.h"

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
        return m_services.Find<T>();
    }
    // Replaces a service of the same type, which goes at once.
    template <typename T>
    T& Provide(std::unique_ptr<T> service) {
        return m_services.Put(std::move(service));
    }

private:
    AssetPaths m_assets;
    TypeMap m_services;
};

}  // namespace engine
