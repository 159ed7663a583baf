#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The entry called `name` in a fixed table of entries that have a `name` (the readers of a file
// format's kinds of entry), or null.
template <typename Entry, std::size_t N>
const Entry* FindNamed(const Entry (&table)[N], std::string_view name) {
    for (const Entry& entry : table) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace engine
