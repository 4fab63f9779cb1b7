/*
 * Joins an SDL window to the game: input goes in to the stage and the lifecycle, and the stage
 * comes out as drawings. The constructor opens the video system, window and renderer in turn and
 * stops at the first failure, which leaves renderer_ null and ok() false. Frames and canvas
 * changes meet in one flag, frameRan_, which drawIfDue clears with a single drawing however many
 * of them set it.
 */
#include "web/canvas_session.h"

#include <SDL.h>

#include "frontend/stage_renderer.h"
#include "frontend/window_app.h"

namespace tob {

CanvasSession::CanvasSession(rt::EventLoop& loop, rt::Stage& stage, Lifecycle& lifecycle, const rt::ContentPaths& paths,
                             DebugLog& log)
    : stage_(stage), lifecycle_(lifecycle), log_(log) {
    // A touch is a touch only: neither SDL nor the browser makes a second, mouse tap of it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keys other than the game's stay the browser's (reload, zoom, tabs).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log_.write(std::string("the canvas cannot be used: ") + SDL_GetError());
        return;
    }
    // The page sizes the canvas with CSS; a resizable window follows that size.
    window_ = SDL_CreateWindow("Tobrenna", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 800,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log_.write(std::string("the canvas cannot be used: ") + SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Without an accelerated renderer the software one is tried, so ok() is false only when both
    // fail.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log_.write(std::string("the canvas cannot be drawn on: ") + SDL_GetError());
        return;
    }
    stageRenderer_ = std::make_unique<StageRenderer>(renderer_, paths);
    // The listener holds this session's address, so the destructor must take it off by the same
    // name.
    stage_.rootPtr()->on(rt::ev::EnterFrame, "canvas.redraw", [this](rt::Event&) { frameRan_ = true; });
    // Both clocks are read together to tie them: with the loop at 500 here, elapsedMs gives 700
    // after 200 real ms.
    startTicks_ = SDL_GetTicks64();
    startLoop_ = loop.now();
}

CanvasSession::~CanvasSession() {
    stage_.rootPtr()->off(rt::ev::EnterFrame, "canvas.redraw");
    // Released in reverse order of making, since the stage renderer works through renderer_, and
    // that draws into window_.
    stageRenderer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

double CanvasSession::elapsedMs() const { return startLoop_ + double(SDL_GetTicks64() - startTicks_); }

void CanvasSession::deliverEvents(const std::function<void()>& afterEachEvent) {
    SDL_Event e;
    // The end is checked before polling, so once an event ends the game the rest stay in the
    // queue.
    while (!lifecycle_.ended() && SDL_PollEvent(&e))
        if (deliver(e) && afterEachEvent) afterEachEvent();
}

// True means the game was told something, which is what makes deliverEvents run its callback.
bool CanvasSession::deliver(const SDL_Event& e) {
    auto toStage = [this](double x, double y) {
        int w = 0, h = 0;
        // The size is asked for at each event, so a resize counts at once. Mouse positions are in
        // window units, not the drawing's pixels.
        SDL_GetWindowSize(window_, &w, &h);
        return windowToStage(x, y, w, h, stage_.width(), stage_.height());
    };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            stage_.pointerMove(toStage(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            const rt::Point p = toStage(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                stage_.pointerDown(p);
            else
                stage_.pointerUp(p);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger is the pointer; others are ignored until it lifts. Finger
            // positions are fractions of the canvas, so the stage's stretch is already in them.
            if (e.type == SDL_FINGERDOWN) {
                // A second finger must not press again or take over finger_ while the first is
                // held.
                if (fingerDown_) return false;
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
            } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                return false;
            }
            // On a stage 800 wide, a touch at x 0.25 lands at 200.
            const rt::Point p{e.tfinger.x * stage_.width(), e.tfinger.y * stage_.height()};
            if (e.type == SDL_FINGERDOWN) {
                stage_.pointerDown(p);
            } else if (e.type == SDL_FINGERMOTION) {
                stage_.pointerMove(p);
            } else {
                fingerDown_ = false;
                stage_.pointerUp(p);
            }
            return true;
        }
        case SDL_KEYDOWN:
            // A held key counts as one press.
            if (e.key.repeat) return false;
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                lifecycle_.sendKey(Key::Back);
            else
                lifecycle_.sendKey(Key::Other);
            return true;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The WebGL context was lost and found again: textures are made anew.
            stageRenderer_->forgetTextures(e.type == SDL_RENDER_DEVICE_RESET);
            // The game hears nothing of this, but the picture must be drawn again even if no frame
            // runs.
            frameRan_ = true;
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                stage_.pointerLeave();
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                frameRan_ = true;
            return false;
        default:
            return false;
    }
}

void CanvasSession::drawIfDue() {
    // The flag starts out true, so the first call draws before any frame has run.
    if (!frameRan_ || !stageRenderer_) return;
    frameRan_ = false;
    int w = 0, h = 0;
    // The output size is in real pixels: on a high-density screen it can be twice the window's
    // size each way.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    stageRenderer_->draw(stage_, w, h);
    SDL_RenderPresent(renderer_);
}

}  // namespace tob
