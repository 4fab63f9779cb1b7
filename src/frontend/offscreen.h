#pragma once
// Drawing the stage into memory with SDL's software renderer: no window and no
// video driver needed. Used for screenshots of the game and by the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/content_paths.h"
#include "runtime/stage.h"

namespace tob {

// Writes the stage, stretched to width x height, as a PNG. On failure returns false
// and says why in *error (when given).
bool renderStageToPng(rt::Stage& stage, const rt::ContentPaths& paths, const std::string& pngPath, std::string* error,
                      int width = 1280, int height = 800);

// The stage's pixels, row by row from the top, each 0xAARRGGBB. Empty on failure.
std::vector<std::uint32_t> renderStageToPixels(rt::Stage& stage, const rt::ContentPaths& paths, int width, int height,
                                               std::string* error = nullptr);

}  // namespace tob
