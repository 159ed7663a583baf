#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Empty when two RGBA pictures `width` pixels wide are equal; else how many pixels differ and
// where the first one is, with both its colours.
std::string PixelDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            int width);

}  // namespace testing_support
