#pragma once
#include "app/command_line.h"
#include "platform/settings.h"

namespace tob {

// The game headless under the command line's script (--headless --script FILE): the
// scripted driver's output goes to standard output. Returns the process's exit code.
int runHeadlessScript(const CommandLine& cl, const Settings& settings);

}  // namespace tob
