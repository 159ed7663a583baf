#pragma once

#include <exception>
#include <utility>

#include "engine/core/Log.h"

namespace game {

// Runs a callback handed to the ad code. A callback that throws is written to the debug log and
// the ad flow goes on (the reload after a close still happens).
template <typename Callback, typename... Args>
void InvokeAdCallback(const Callback& callback, Args&&... args) {
    if (!callback) return;
    try {
        callback(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        engine::Log::Error("=== Ad callback failed: {}", e.what());
    } catch (...) {
        engine::Log::Error("=== Ad callback failed with an unknown exception");
    }
}

}  // namespace game
