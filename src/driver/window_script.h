#pragma once
// The scripted driver's commands played against the real window in real time: the
// game with its real drawing and sound, the recording stand-ins of the headless run
// for the outside services (so that "ad dismissed" and "signin ok" work), advance as
// real waiting while the window runs, screenshots of what the window shows.
#include "app/command_line.h"
#include "platform/settings.h"

namespace tob {

// Plays the command line's script (--script FILE, - for standard input); the driver's
// lines go to standard output. Returns 0 after the last command (or once the game
// ends), 1 when no window opens, 2 when the script cannot be read.
int runWindowScript(const CommandLine& cl, const Settings& settings);

}  // namespace tob
