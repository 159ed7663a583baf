#pragma once

#include "app/ScriptRunner.h"

namespace app {

// The raw device steps (key, pad, touch, pointer), UI clicks by object path, and the "texts"
// entry of dump.
void AddInputScriptSteps(ScriptRunner& runner);

}  // namespace app
