#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The one way the game turns text into JSON. Everything it reads (assets, saves, scripts) goes
// through here, so one depth limit holds for all of it: copies, comparisons and dump() recurse
// over a value, and a file nested deeper than this would overflow the stack there instead.
class JsonText {
public:
    static constexpr std::size_t MAX_DEPTH = 100;

    // The value of `text`, or nullopt with `error` saying what is wrong ("syntax error while
    // parsing value - unexpected end of input", "nested deeper than 100 levels"), without the
    // library's "[json.exception...]" prefix. Nesting is checked while parsing, before the
    // deep part is ever built. `Json` is nlohmann::json or nlohmann::ordered_json.
    template <class Json = nlohmann::json>
    static std::optional<Json> Parse(std::string_view text, std::string& error);

    // A library exception's message without its "[json.exception.type_error.302] " prefix.
    static std::string Message(const std::exception& e);
};

}  // namespace engine
