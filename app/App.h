#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace app {

// The game as a program: sets up the device services and the world from the command line, runs
// the main loop (with a script when asked) and takes the quit path. Returns the exit code.
int RunGame(const Options& options);

// Set by SIGINT and SIGTERM; the loop then quits the normal way, so saves run.
void RequestQuit();

}  // namespace app
