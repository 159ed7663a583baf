#pragma once

#include "app/ScriptRunner.h"

namespace app {

// The "player" condition (whether the character takes input) and dump section (where it is,
// how its body moves).
void AddPlayerScriptSteps(ScriptRunner& runner);

}  // namespace app
