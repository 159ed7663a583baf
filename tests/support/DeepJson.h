#pragma once

#include <string>

namespace testing_support {

// `depth` arrays one inside the other around `inner`: "[[[1]]]" for DeepJson(3, "1").
inline std::string DeepJson(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace testing_support
