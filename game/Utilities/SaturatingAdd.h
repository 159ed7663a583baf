#pragma once

#include <algorithm>
#include <climits>

namespace game {

// a + b, stopping at the ends of int instead of overflowing: balances and counts come back from
// the preferences and may hold any int.
inline int SaturatingAdd(int a, int b) {
    return static_cast<int>(std::clamp(static_cast<long long>(a) + b, static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}

}  // namespace game
