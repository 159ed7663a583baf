#pragma once

#include <string>

#include "app/ScriptRunner.h"

namespace app {

// --ads OPTIONS: applies the options to the offline ad networks; false with a one-line message
// naming the option when the options is bad.
bool ApplyAdsOption(const std::string& options, std::string& error);

// The `ads` step ({ "ads": "fill=never,viewer=skip" }: the same settings as --ads, from that
// frame on) and the "ads" section of `dump` (the settings and the ad on screen).
void AddAdsScriptSteps(ScriptRunner& runner);

}  // namespace app
