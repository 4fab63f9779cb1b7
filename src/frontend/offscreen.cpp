/*
 * Draws a stage into an SDL surface in memory and hands the result out as a PNG file or a vector
 * of pixels. The two free functions build a surface and a renderer for one picture and drop them
 * afterwards, while OffscreenCanvas makes its own at the first draw and reuses them. Both ways go
 * through StageRenderer::draw and a flush, and only then are the surface's pixels read. Textures
 * belong to the renderer and the renderer draws on the surface, so teardown runs in that order.
 */
#include "frontend/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "frontend/png_file.h"
#include "frontend/stage_renderer.h"

namespace tob {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The caller owns the surface it gets; null means failure, with the reason in *error when a string
// was passed.
SurfacePtr drawToSurface(rt::Stage& stage, const rt::ContentPaths& paths, int width, int height, std::string* error) {
    // For failed SDL calls only: the message ends in SDL's last error, which a later SDL call
    // could replace. The size check below makes no SDL call and so writes its own message.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return SurfacePtr{};
    };
    if (width <= 0 || height <= 0) {
        if (error) *error = "the picture size " + std::to_string(width) + "x" + std::to_string(height) + " is empty";
        return {};
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return fail("no memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture");
    {
        std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) return fail("the software renderer cannot start");
        // The renderer (and its textures) must go before the surface it draws on.
        StageRenderer stageRenderer(renderer.get(), paths);
        stageRenderer.draw(stage, width, height);
        // SDL may hold draw commands back in a batch; without the flush they might not have
        // reached the surface when its pixels are read.
        SDL_RenderFlush(renderer.get());
    }
    return surface;
}

}  // namespace

OffscreenCanvas::OffscreenCanvas(const rt::ContentPaths& paths, int width, int height)
    : paths_(paths), width_(width), height_(height) {}

OffscreenCanvas::~OffscreenCanvas() {
    stageRenderer_.reset();  // its textures go before the renderer, the renderer before its surface
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Works before the first draw too: the choice is kept in incremental_, and draw() passes it on
// when it makes the stage renderer.
void OffscreenCanvas::setIncremental(bool on) {
    if (stageRenderer_) stageRenderer_->setIncremental(on);
    incremental_ = on;
}

// stageRenderer_ is made last, so once it is set the surface and the SDL renderer exist as well,
// and later calls skip the setup.
bool OffscreenCanvas::draw(rt::Stage& stage, std::string* error) {
    if (!stageRenderer_) {
        if (width_ <= 0 || height_ <= 0) {
            if (error)
                *error = "the picture size " + std::to_string(width_) + "x" + std::to_string(height_) + " is empty";
            return false;
        }
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            if (error) *error = std::string("the software renderer cannot start: ") + SDL_GetError();
            return false;
        }
        stageRenderer_ = std::make_unique<StageRenderer>(renderer_, paths_);
        stageRenderer_->setIncremental(incremental_);
    }
    stageRenderer_->draw(stage, width_, height_);
    SDL_RenderFlush(renderer_);
    return true;
}

bool OffscreenCanvas::savePng(rt::Stage& stage, const std::string& pngPath, std::string* error) {
    if (!draw(stage, error)) return false;
    return writePng(surface_, pngPath, error);
}

std::vector<std::uint32_t> OffscreenCanvas::pixels(rt::Stage& stage, std::string* error) {
    if (!draw(stage, error)) return {};
    std::vector<std::uint32_t> out(size_t(width_) * size_t(height_));
    SDL_LockSurface(surface_);
    // Copied row by row because the surface's pitch may exceed the pixel bytes of a row. At width
    // 1280 each row copies 5120 bytes; the source then steps by pitch, the vector by exactly 1280
    // pixels.
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(width_),
                    static_cast<const char*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch),
                    size_t(width_) * 4);
    SDL_UnlockSurface(surface_);
    return out;
}

bool renderStageToPng(rt::Stage& stage, const rt::ContentPaths& paths, const std::string& pngPath, std::string* error,
                      int width, int height) {
    SurfacePtr surface = drawToSurface(stage, paths, width, height, error);
    if (!surface) return false;
    return writePng(surface.get(), pngPath, error);
}

std::vector<std::uint32_t> renderStageToPixels(rt::Stage& stage, const rt::ContentPaths& paths, int width, int height,
                                               std::string* error) {
    SurfacePtr surface = drawToSurface(stage, paths, width, height, error);
    if (!surface) return {};
    // Both sides are widened before multiplying, so the pixel count isn't computed in int.
    std::vector<std::uint32_t> out(size_t(width) * size_t(height));
    SDL_LockSurface(surface.get());
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(width),
                    static_cast<const char*>(surface->pixels) + size_t(y) * size_t(surface->pitch), size_t(width) * 4);
    SDL_UnlockSurface(surface.get());
    return out;
}

}  // namespace tob
