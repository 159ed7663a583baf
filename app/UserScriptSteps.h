#pragma once

#include "app/ScriptRunner.h"

namespace app {

// The `user` and `analytics_contains` conditions and the "user" and "analytics" dump sections.
void AddUserScriptSteps(ScriptRunner& runner);

}  // namespace app
