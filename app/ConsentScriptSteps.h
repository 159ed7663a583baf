#pragma once

#include "app/ScriptRunner.h"

namespace app {

// The `consent` step, which changes the offline consent SDK's settings and may forget the stored
// answer: { "consent": { "region": "eea", "request": "fail", "latency": 0, "forget": true } };
// the `consent` condition on the stored answer ("accepted", "declined" or "none"); and the
// "consent" section of `dump`; all on the world the runner is attached to.
void AddConsentScriptSteps(ScriptRunner& runner);

}  // namespace app
