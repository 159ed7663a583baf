#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A value processor of a binding or an action, applied in the order written:
// "Scale(factor=1000),Clamp(min=-1,max=1)".
struct InputProcessor {
    enum class Kind { Scale, Clamp, Invert };
    Kind kind = Kind::Scale;
    float a = 1;  // Scale: factor; Clamp: min
    float b = 0;  // Clamp: max

    // Scalars live in x; two-axis values are processed per axis.
    glm::vec2 Apply(glm::vec2 value) const;
};

// Parses a processor list; "" is an empty list. On a bad entry returns false with `error`
// set and leaves `out` empty.
bool ParseProcessors(std::string_view text, std::vector<InputProcessor>& out, std::string& error);

glm::vec2 ApplyProcessors(const std::vector<InputProcessor>& processors, glm::vec2 value);

// "name(key=value,...)" parameters as used by processors and composites.
struct NamedParameters {
    std::string name;
    std::vector<std::pair<std::string, float>> values;
    bool Get(std::string_view key, float& out) const;
};
bool ParseNamedParameters(std::string_view text, NamedParameters& out, std::string& error);

}  // namespace engine
