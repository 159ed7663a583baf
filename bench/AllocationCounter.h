#pragma once

#include <cstddef>

namespace bench {
// Heap allocations made through global operator new since the program started.
std::size_t AllocationCount();
}  // namespace bench
