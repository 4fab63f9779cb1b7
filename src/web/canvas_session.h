#pragma once
// The page's canvas as the game's window: SDL draws the stage on it with WebGL,
// stretched to the canvas as the desktop stretches it to the window, and hands the
// canvas's touches, mouse and keys to the stage. The page itself says when it is
// hidden, shown or sent Back (BrowserGame), so the canvas's visibility events are not
// the game's lifecycle here.
#include <functional>
#include <memory>

#include "platform/lifecycle.h"
#include "runtime/content_paths.h"
#include "runtime/event_loop.h"
#include "runtime/stage.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace tob {

class StageRenderer;

class CanvasSession {
public:
    CanvasSession(rt::EventLoop& loop, rt::Stage& stage, Lifecycle& lifecycle, const rt::ContentPaths& paths,
                  DebugLog& log);
    ~CanvasSession();
    CanvasSession(const CanvasSession&) = delete;
    CanvasSession& operator=(const CanvasSession&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Hands the waiting events to the game; afterEachEvent runs after each one it was told.
    void deliverEvents(const std::function<void()>& afterEachEvent);
    // The game's clock for now: real time since the canvas opened, on the loop's time line.
    double elapsedMs() const;
    // Draws the stage when a display frame ran or the canvas changed since the last drawing.
    void drawIfDue();

private:
    bool deliver(const SDL_Event& e);
    rt::Stage& stage_;
    Lifecycle& lifecycle_;
    DebugLog& log_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<StageRenderer> stageRenderer_;
    bool frameRan_ = true;
    bool fingerDown_ = false;
    long long finger_ = 0;
    unsigned long long startTicks_ = 0;
    double startLoop_ = 0;
};

}  // namespace tob
