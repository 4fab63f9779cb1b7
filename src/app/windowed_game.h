#pragma once
#include "app/command_line.h"
#include "platform/settings.h"

namespace tob {

// The game in its desktop window with real sound, the saved store in the user's
// data folder, the system browser and the local stand-ins for the outside services.
int runWindowedGame(const CommandLine& cl, const Settings& settings);

}  // namespace tob
