#pragma once

#include "app/ScriptRunner.h"

namespace app {

// The "player" dump section: where the character is and how its body moves.
void AddPlayerScriptSteps(ScriptRunner& runner);

}  // namespace app
