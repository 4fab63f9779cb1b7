#include "frontend/game_window.h"

#include <SDL_image.h>

#include <filesystem>

#include "frontend/png_file.h"

namespace tob {

namespace {

// Without a graphics device, OpenGL would run on the processor: slower than our own
// software drawing, and its libraries alone take some 60 MB.
bool hasGraphicsDevice() {
#ifdef __EMSCRIPTEN__
    return true;  // a browser draws with WebGL, which has no device file to look for
#endif
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const std::string& title, int width, int height,
                                             const rt::ContentPaths& paths) {
    std::unique_ptr<GameWindow> w = openWithoutDrawing(title, width, height);
    if (!w || !w->startDrawing(paths)) return nullptr;
    return w;
}

std::unique_ptr<GameWindow> GameWindow::openWithoutDrawing(const std::string& title, int width, int height) {
    // Touches arrive as touches only, never also as a mouse; the screen saver is the
    // game's to allow or hold off.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Log("the window cannot open: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GameWindow> w(new GameWindow);
    w->videoUp_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // A page draws with WebGL only: its canvas is made for it at once, rather than made
    // again (and sized again) when the renderer comes.
    flags |= SDL_WINDOW_OPENGL;
#endif
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        SDL_Log("the window cannot open: %s", SDL_GetError());
        return nullptr;
    }
    return w;
}

bool GameWindow::startDrawing(const rt::ContentPaths& paths) {
    const bool software = !hasGraphicsDevice();
    // A software window surface is presented by the window system itself, not through OpenGL.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ =
        software ? nullptr : SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
#ifdef __EMSCRIPTEN__
    // A page without WebGL cannot draw the game (the page says so).
    if (!renderer_) {
        SDL_Log("no WebGL: %s", SDL_GetError());
        return false;
    }
#endif
    if (!renderer_) {
        if (!software) SDL_Log("no accelerated drawing (%s); drawing in software", SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        SDL_Log("the window cannot draw: %s", SDL_GetError());
        return false;
    }
    // Making the renderer may have hidden and shown the window again; those are not
    // the player's doing.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    SDL_RendererInfo info{};
    onWindowSurface_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    stageRenderer_ = std::make_unique<StageRenderer>(renderer_, paths);
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    return true;
}

GameWindow::~GameWindow() {
    if (arrow_ || hand_) SDL_SetCursor(SDL_GetDefaultCursor());
    if (arrow_) SDL_FreeCursor(arrow_);
    if (hand_) SDL_FreeCursor(hand_);
    stageRenderer_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GameWindow::outputSize(int& w, int& h) const {
    w = h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
}

void GameWindow::present(const std::vector<SDL_Rect>* only) {
    if (only && onWindowSurface_ && !only->empty()) {
        // The software renderer draws into the window's surface: copying the changed
        // parts to the screen is what presenting it would do, for less.
        SDL_RenderFlush(renderer_);
        if (SDL_UpdateWindowSurfaceRects(window_, only->data(), int(only->size())) == 0) return;
    }
    SDL_RenderPresent(renderer_);
}

void GameWindow::showHand(bool hand) {
    if (hand == showingHand_) return;
    showingHand_ = hand;
    if (SDL_Cursor* c = hand ? hand_ : arrow_) SDL_SetCursor(c);
}

bool GameWindow::saveScreenshot(const std::string& path, std::string& error) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (!ok) error = SDL_GetError();
    if (ok && !writePng(s, path, &error)) ok = false;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace tob
