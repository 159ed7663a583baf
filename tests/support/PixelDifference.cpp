/*
 * Compares two RGBA pictures byte by byte and describes the result in words, starting with their
 * sizes.
 */
#include "tests/support/PixelDifference.h"

#include <cstddef>

namespace testing_support {

std::string PixelDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            int width) {
    if (a.size() != b.size())
        return "pictures of " + std::to_string(a.size() / 4) + " and " + std::to_string(b.size() / 4) +
               " pixels";
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] && a[i + 3] == b[i + 3]) continue;
        // The old value is 0 only at the first mismatch, so first keeps that pixel's byte offset.
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return "";
    const auto colour = [first](const std::vector<std::uint8_t>& p) {
        return std::to_string(p[first]) + "," + std::to_string(p[first + 1]) + "," +
               std::to_string(p[first + 2]) + "," + std::to_string(p[first + 3]);
    };
    // Four bytes make a pixel: offset 3208 is pixel 802, at (2, 2) when the width is 400. A width
    // of zero or less becomes 1 to avoid dividing by zero.
    const std::size_t pixel = first / 4, w = width > 0 ? static_cast<std::size_t>(width) : 1;
    return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(pixel % w) + ", " +
           std::to_string(pixel / w) + "): " + colour(a) + " against " + colour(b);
}

}  // namespace testing_support
