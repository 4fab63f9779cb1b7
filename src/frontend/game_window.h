#pragma once
// The game's desktop window and what draws into it: the SDL window, its renderer,
// the stage renderer and the pointer's cursors, made together and let go together.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/stage_renderer.h"
#include "runtime/content_paths.h"

namespace tob {

class GameWindow {
public:
    // The window, or nullptr (with the reason logged) when none can be made.
    static std::unique_ptr<GameWindow> open(const std::string& title, int width, int height,
                                            const rt::ContentPaths& paths);
    // open() in two halves, for a start made in pieces: the window alone (nullptr, with
    // the reason logged, when none can be made), then what draws into it (false, with the
    // reason logged, when that cannot be made; the window then draws nothing).
    static std::unique_ptr<GameWindow> openWithoutDrawing(const std::string& title, int width, int height);
    bool startDrawing(const rt::ContentPaths& paths);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    StageRenderer& stageRenderer() { return *stageRenderer_; }

    void sizeInPoints(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }
    void outputSize(int& w, int& h) const;
    // The hand over buttons, the arrow elsewhere; changes the cursor only when needed.
    void showHand(bool hand);
    // Shows what was drawn: only the rectangles given when drawing goes straight to the
    // window's surface (software), else the whole output.
    void present(const std::vector<SDL_Rect>* only = nullptr);
    // Saves what was last drawn (before it is presented) as a PNG.
    bool saveScreenshot(const std::string& path, std::string& error) const;

private:
    GameWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<StageRenderer> stageRenderer_;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    bool showingHand_ = false;
    bool onWindowSurface_ = false;
    bool videoUp_ = false;
};

}  // namespace tob
