#pragma once

#include <string>

#include "app/ScriptRunner.h"

namespace engine {
class Services;
}

namespace app {

// --ads OPTIONS: applies the options to the offline ad networks of the run's `services`; false
// with a one-line message naming the option when the options is bad.
bool ApplyAdsOption(engine::Services& services, const std::string& options, std::string& error);

// The `ads` step ({ "ads": "fill=never,viewer=skip" }: the same settings as --ads, from that
// frame on) and the "ads" section of `dump` (the settings and the ad on screen), on the run of
// the world the runner is attached to.
void AddAdsScriptSteps(ScriptRunner& runner);

}  // namespace app
