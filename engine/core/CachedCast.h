#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {
namespace detail {

struct CastEntry {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool matches = false;
};

template <typename To>
struct CastCache {
    static constexpr std::size_t SIZE = 64;
    // One table per thread, so a worker that looks a type up never races the main thread; not per
    // world: it holds facts about C++ types, which are the same in every world.
    static inline thread_local CastEntry entries[SIZE];
};

inline std::size_t CastSlot(const std::type_info* type) {
    const auto bits = reinterpret_cast<std::uintptr_t>(type);
    return ((bits >> 4) ^ (bits >> 11)) % CastCache<void>::SIZE;
}

}  // namespace detail

// dynamic_cast<To*>(from), answered from a small table once a concrete type has been seen: where
// (or whether) To sits inside an object depends on its concrete type alone, and dynamic_cast walks
// the class tree and compares type names on every call. Type lookups run every frame
// (GetComponent, the event system's handlers, Find), so this keeps them to a load and a compare.
// A slot taken by another type just falls back to dynamic_cast and remembers the newcomer.
template <typename To, typename From>
To* CachedCast(From* from) {
    static_assert(std::is_polymorphic_v<From>);
    if constexpr (std::is_base_of_v<std::remove_cv_t<To>, std::remove_cv_t<From>>) {
        return from;
    } else {
        if (!from) return nullptr;
        const std::type_info* type = &typeid(*from);
        detail::CastEntry& entry = detail::CastCache<std::remove_cv_t<To>>::entries[detail::CastSlot(type)];
        if (entry.type == type) {
            if (!entry.matches) return nullptr;
            return reinterpret_cast<To*>(reinterpret_cast<std::uintptr_t>(from) + entry.offset);
        }
        To* cast = dynamic_cast<To*>(from);
        entry.type = type;
        entry.matches = cast != nullptr;
        entry.offset = cast ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(cast) -
                                                          reinterpret_cast<std::uintptr_t>(from))
                            : 0;
        return cast;
    }
}

}  // namespace engine
