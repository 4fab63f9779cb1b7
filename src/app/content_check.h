#pragma once
// Before the game starts: its content folder holds every file the build put there,
// at its size. A missing or damaged file stops the game with a message naming it.
#include <stdexcept>

#include "runtime/content_paths.h"

namespace tob {

struct ContentFolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checks each folder that has a manifest.txt against it; at least one must have one.
// Throws ContentFolderError naming the folder and the file.
void checkContentFolders(const rt::ContentPaths& paths);

}  // namespace tob
