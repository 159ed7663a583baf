/*
 * Keeps one mask of pause reasons per world and calls ApplicationPause only when that mask turns
 * from zero to non-zero or back.
 */
#include "engine/core/AppPause.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct PauseReasons {
    std::uint8_t held = 0;
};

}  // namespace

void AppPause::Set(World& world, Reason reason, bool on) {
    std::uint8_t& held = world.Local<PauseReasons>().held;
    const bool wasPaused = held != 0;
    const auto bit = static_cast<std::uint8_t>(reason);
    held = static_cast<std::uint8_t>(on ? held | bit : held & ~bit);
    const bool paused = held != 0;
    // Adding FullScreenAd (2) to a held Unfocused (1) gives 3, so nothing is announced.
    if (paused == wasPaused) return;
    Log::Info(paused ? "=== App paused" : "=== App resumed");
    world.ApplicationPause(paused);
}

bool AppPause::Paused(World& world) {
    return world.Local<PauseReasons>().held != 0;
}

}  // namespace engine
