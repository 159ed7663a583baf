#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScriptRunner.h"

namespace engine {
class Services;
}

namespace app {

// The steps and conditions every script can use: frames, seconds, until, set_pref, load_scene,
// clock_advance, dump; scene, pref, log_contains, active.
// `services` are the run's: scenes named by steps are checked against its build list.
void AddStandardSteps(ScriptRunner& runner, engine::Services& services);

// The state `dump` writes (also used by tests).
nlohmann::json DumpState();

// Adds a top-level entry to what `dump` writes (the user record, the player, analytics...).
void AddDumpSection(const std::string& name, std::function<nlohmann::json()> section);

}  // namespace app
