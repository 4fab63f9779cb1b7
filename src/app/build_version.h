#pragma once
// The game's version, written by the build: the project's version, and the source
// revision ("" when not built from a checkout; "-modified" marks local changes).

namespace tob {

extern const char* const kBuildVersion;
extern const char* const kBuildRevision;

}  // namespace tob
