#pragma once
// Where the game's content lives, found from the running executable so that a build
// folder can be moved and an installed game runs from any folder under any prefix.
#include <filesystem>

#include "runtime/content_paths.h"

namespace tob {

// The folder of the running executable; empty when the system cannot tell.
std::filesystem::path executableDir();

// The content folders beside the executable, in the order they are searched:
// <exe>/content (a build folder) and <exe>/../share/tobrenna (an installed game,
// bin/ or games/ beside share/; the build names the path for its install layout).
// Without a known executable: ./content.
rt::ContentPaths contentBesideExecutable();

}  // namespace tob
