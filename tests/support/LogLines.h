#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// The error lines the debug log got since `mark` (a size of engine::Log::Lines() taken earlier).
std::vector<std::string> ErrorsSince(std::size_t mark);

}  // namespace testing_support
