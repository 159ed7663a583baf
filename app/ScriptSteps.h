#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScriptRunner.h"

namespace app {

// The steps and conditions every script can use: frames, seconds, until, set_pref, load_scene,
// clock_advance, dump; scene, pref, log_contains, active.
void AddStandardSteps(ScriptRunner& runner);

// The state `dump` writes (also used by tests).
nlohmann::json DumpState();

// Adds a top-level entry to what `dump` writes (the user record, the player, analytics...).
void AddDumpSection(const std::string& name, std::function<nlohmann::json()> section);

}  // namespace app
