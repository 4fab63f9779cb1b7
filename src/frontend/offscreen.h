#pragma once
// Drawing the stage into memory with SDL's software renderer: no window and no
// video driver needed. Used for screenshots of the game and by the tests.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/content_paths.h"
#include "runtime/stage.h"

namespace tob {

class StageRenderer;

// Screenshot after screenshot into one picture in memory, with one renderer kept warm:
// pictures, fonts and shapes are read and made once, and each screenshot draws only
// what changed since the one before.
class OffscreenCanvas {
public:
    OffscreenCanvas(const rt::ContentPaths& paths, int width = 1280, int height = 800);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Off: every draw clears and draws the whole stage (for comparing).
    void setIncremental(bool on);
    bool savePng(rt::Stage& stage, const std::string& pngPath, std::string* error);
    // Rows from the top, each pixel 0xAARRGGBB; empty on failure.
    std::vector<std::uint32_t> pixels(rt::Stage& stage, std::string* error = nullptr);
    StageRenderer* renderer() { return stageRenderer_.get(); }

private:
    bool draw(rt::Stage& stage, std::string* error);
    rt::ContentPaths paths_;
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<StageRenderer> stageRenderer_;
    bool incremental_ = true;
};

// Writes the stage, stretched to width x height, as a PNG. On failure returns false
// and says why in *error (when given).
bool renderStageToPng(rt::Stage& stage, const rt::ContentPaths& paths, const std::string& pngPath, std::string* error,
                      int width = 1280, int height = 800);

// The stage's pixels, row by row from the top, each 0xAARRGGBB. Empty on failure.
std::vector<std::uint32_t> renderStageToPixels(rt::Stage& stage, const rt::ContentPaths& paths, int width, int height,
                                               std::string* error = nullptr);

}  // namespace tob
