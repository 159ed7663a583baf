#pragma once

#include "app/ScriptRunner.h"

namespace engine {
class Services;
}

namespace app {

// The steps and conditions every script can use: frames, seconds, until, set_pref, load_scene,
// clock_advance, dump; scene, pref, log_contains, active; and the dump's scene, frame, time,
// timeScale, prefs, active and log. `services` are the run's: scenes named by steps are checked
// against its build list.
void AddStandardSteps(ScriptRunner& runner, engine::Services& services);

}  // namespace app
