#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// The outcome of an ad reported to a caller.
enum class ShowResult : std::int32_t { Failed = 0, Skipped = 1, Finished = 2 };

constexpr std::string_view ToString(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    return "Failed";
}

}  // namespace game
