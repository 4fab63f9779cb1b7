#pragma once
// One turn of the window's loop at a time: the events waiting, the game's clock moved
// to real time, the stage drawn and presented when it changed. A turn never waits:
// the desktop loop sleeps between turns for as long as waitMs() says, and a browser
// runs one turn per animation frame.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "frontend/game_window.h"
#include "frontend/sdl_input.h"
#include "frontend/window_app.h"

namespace tob {

class WindowLoop {
public:
    WindowLoop(GameWindow& window, const WindowAppOptions& options, rt::EventLoop& loop, rt::Stage& stage,
               Lifecycle& lifecycle, std::function<void()> afterEachEvent, std::function<void()> pumpEachTurn);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // One turn; false once the loop is over (the game ended, the window was closed or
    // the timed quit came).
    bool step();
    bool over() const;
    // How long, in real ms, nothing needs a turn unless an event comes.
    double waitMs() const;
    // Sleeps between turns: for waitMs(), or atMost if that is shorter, or until an event comes.
    void waitForNextTurn(rt::Duration atMost = rt::Duration(std::numeric_limits<double>::infinity())) const;
    // Real time since the loop began, in ms; and where the game's clock was last moved to.
    double elapsedMs() const { return elapsed(); }
    double clockMovedToMs() const { return clockMovedTo_; }
    // Held, the game's clock stands still (no display frame, timer, timeout or tween comes
    // due), while events are still read; let go, it goes on from the moment it was held.
    void hold(bool held);
    bool held() const { return heldSince_ != 0; }
    // While a frame would change nothing, these frames rest (see FrameClock::rest).
    void restFramesWhenStill(rt::FrameClock* frames);
    // Draws run and frames shown so far (a frame is shown only when something changed).
    std::uint64_t draws() const { return draws_; }
    std::uint64_t presents() const { return presents_; }

private:
    double elapsed() const {
        const Uint64 now = heldSince_ ? heldSince_ : SDL_GetTicks64();
        return double(now - startTicks_ - heldTotal_);
    }

    GameWindow& window_;
    WindowAppOptions options_;
    rt::EventLoop& loop_;
    rt::Stage& stage_;
    Lifecycle& lifecycle_;
    std::function<void()> afterEachEvent_;
    std::function<void()> pumpEachTurn_;
    std::function<void(IdleMode)> previousIdle_;
    SdlInput input_;
    rt::ClipPtr root_;
    rt::FrameClock* frames_ = nullptr;
    // While the frames rest: when (the loop's time) a slow motion's next pixel is due
    // and they go on (infinity for never).
    double wakeFramesAt_ = 0;
    bool frameRan_ = true;  // a display frame ran since the last draw
    bool screenshotDone_;
    bool timedOut_ = false;
    bool presented_ = false;
    bool mustPresent_ = true;  // the window must be shown again, changed or not
    std::uint64_t draws_ = 0, presents_ = 0;
    double clockMovedTo_ = 0;
    int sizeW_ = -1, sizeH_ = -1;  // the window's size last told to onResize
    Uint64 startTicks_;
    Uint64 heldSince_ = 0;  // when the clock was held (0: it runs)
    Uint64 heldTotal_ = 0;  // how long it stood still, all holds together
    double startLoop_;
};

}  // namespace tob
