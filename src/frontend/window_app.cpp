/*
 * Opens the game window and drives its loop until that ends, and answers two questions about the
 * screen: its density and width, and where a window point lies on the stage.
 */
#include "frontend/window_app.h"

#include <SDL.h>

#include <memory>

#include "frontend/game_window.h"
#include "frontend/window_loop.h"

namespace tob {

rt::Point windowToStage(double wx, double wy, int windowW, int windowH, double stageW, double stageH) {
    // A window without area would mean dividing by zero, so the point comes back unscaled.
    // Otherwise (640, 400) in a 1280x800 window over a 960x600 stage gives (480, 300).
    if (windowW <= 0 || windowH <= 0) return {wx, wy};
    return {wx * stageW / windowW, wy * stageH / windowH};
}

ScreenFacts queryScreenFacts() {
    ScreenFacts facts;
    // Video is shut down below only if it was started here; otherwise a window already open would
    // lose it.
    const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return facts;
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) facts.dpi = ddpi;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) facts.resolutionX = mode.w;
    if (!wasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return facts;
}

int runWindowApp(const WindowAppOptions& options, rt::EventLoop& loop, rt::Stage& stage, Lifecycle& lifecycle,
                 const rt::ContentPaths& paths, const std::function<void()>& afterEachEvent,
                 const std::function<void()>& pumpEachIteration) {
    std::unique_ptr<GameWindow> window = GameWindow::open(options.title, options.width, options.height, paths);
    if (!window) return 1;
    // Declared after the window it refers to, so it is destroyed first.
    WindowLoop turns(*window, options, loop, stage, lifecycle, afterEachEvent, pumpEachIteration);
    turns.restFramesWhenStill(options.frames);
    while (turns.step()) turns.waitForNextTurn();
    return 0;
}

}  // namespace tob
