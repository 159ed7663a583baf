#pragma once

#include "app/ScriptRunner.h"

namespace engine {
class Services;
}

namespace app {

// The `user` and `analytics_contains` conditions and the "user" and "analytics" dump sections;
// the events are those of the run's `services`.
void AddUserScriptSteps(ScriptRunner& runner, engine::Services& services);

}  // namespace app
