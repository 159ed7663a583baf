#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace fuzz {

// Inputs past this only slow the search: every limit the loaders hold is reached well below it.
inline constexpr std::size_t LARGEST_INPUT = 1 << 16;

// The input as text, or nullopt when it is too large to run. Error lines are what bad input
// should give, so the log is kept off stderr.
inline std::optional<std::string_view> Text(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)quiet;
    if (size > LARGEST_INPUT) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input as the game parses JSON, or nullopt when it is too large or no JSON.
inline std::optional<nlohmann::json> Json(const std::uint8_t* data, std::size_t size) {
    const auto text = Text(data, size);
    if (!text) return std::nullopt;
    std::string error;
    return engine::JsonText::Parse(*text, error);
}

}  // namespace fuzz
