/*
 * Picks the error texts out of the engine's log from a given index on; a mark at the end gives an
 * empty list.
 */
#include "tests/support/LogLines.h"

#include "engine/core/Log.h"

namespace testing_support {

std::vector<std::string> ErrorsSince(std::size_t mark) {
    std::vector<std::string> errors;
    const auto& lines = engine::Log::Lines();
    for (std::size_t i = mark; i < lines.size(); ++i) {
        if (lines[i].level == engine::LogLevel::Error) errors.push_back(lines[i].text);
    }
    return errors;
}

}  // namespace testing_support
