#include "frontend/window_loop.h"

#include <algorithm>
#include <cmath>

namespace tob {

namespace {
using namespace std::chrono_literals;

// At rest: how often a sound that plays is looked at (its end, its stream), and the longest
// sleep of all, should anything not wake the loop by itself.
constexpr rt::Duration kSoundLookEvery = 100ms;
constexpr rt::Duration kLongestSleep = 1000ms;

void applyIdle(IdleMode mode) {
    if (mode == IdleMode::KeepAwake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}
}  // namespace

WindowLoop::WindowLoop(GameWindow& window, const WindowAppOptions& options, rt::EventLoop& loop, rt::Stage& stage,
                       Lifecycle& lifecycle, std::function<void()> afterEachEvent, std::function<void()> pumpEachTurn)
    : window_(window),
      options_(options),
      loop_(loop),
      stage_(stage),
      lifecycle_(lifecycle),
      afterEachEvent_(std::move(afterEachEvent)),
      pumpEachTurn_(std::move(pumpEachTurn)),
      previousIdle_(lifecycle.onIdleMode),
      input_(stage, lifecycle),
      root_(stage.rootPtr()),
      screenshotDone_(!options.screenshotAfter),
      startTicks_(SDL_GetTicks64()),
      startLoop_(loop.now()) {
    lifecycle_.onIdleMode = [previous = previousIdle_](IdleMode mode) {
        applyIdle(mode);
        if (previous) previous(mode);
    };
    applyIdle(lifecycle_.idleMode());
    window_.stageRenderer().setIncremental(!options.fullRedraw);
}

WindowLoop::~WindowLoop() {
    if (frames_) frames_->wake();
    lifecycle_.onIdleMode = previousIdle_;
}

void WindowLoop::hold(bool held) {
    if (held == this->held()) return;
    if (held) {
        heldSince_ = std::max<Uint64>(1, SDL_GetTicks64());
        return;
    }
    heldTotal_ += SDL_GetTicks64() - heldSince_;
    heldSince_ = 0;
    if (frames_) frames_->wake();
}

void WindowLoop::restFramesWhenStill(rt::FrameClock* frames) { frames_ = frames; }

bool WindowLoop::over() const { return input_.closed() || lifecycle_.ended() || timedOut_; }

bool WindowLoop::step() {
    presented_ = false;
    const std::uint64_t drawsBefore = draws_;
    if (over()) return false;
    bool inputSeen = false;
    SDL_Event e;
    while (!over() && SDL_PollEvent(&e)) {
        int ww = 0, wh = 0;
        window_.sizeInPoints(ww, wh);
        const SdlInput::Outcome o = input_.translate(e, ww, wh);
        if (o.texturesLost) window_.stageRenderer().forgetTextures(o.everythingLost);
        if (o.redraw) {
            // The window's pixels may be gone (a new size, a lost device): all of it again.
            window_.stageRenderer().redrawAll();
            mustPresent_ = true;
        }
        if (o.delivered) {
            inputSeen = true;
            if (frames_) frames_->wake();
            if (afterEachEvent_) afterEachEvent_();
        }
    }
    if (over()) return false;
    if (options_.onResize) {
        int ww = 0, wh = 0;
        window_.sizeInPoints(ww, wh);
        if (ww != sizeW_ || wh != sizeH_) {
            sizeW_ = ww;
            sizeH_ = wh;
            options_.onResize(ww, wh);
            if (frames_) frames_->wake();
        }
    }
    if (pumpEachTurn_) pumpEachTurn_();

    const double now = elapsed();
    clockMovedTo_ = now;
    const std::uint64_t tasksBefore = loop_.tasksRun();
    const double loopNow = startLoop_ + now;
    // The moment the frames rested for has come (a slow motion's next pixel, a meter's
    // next bar): the frame due by now runs in this turn and draws it.
    if (frames_ && frames_->resting() && loopNow >= wakeFramesAt_) frames_->wakeWithFrameDueBy(loopNow);
    loop_.runUntil(loopNow);
    if (over()) return false;
    const std::uint64_t tasks = loop_.tasksRun() - tasksBefore;
    // What a timer or a frame changed is drawn; a timer may have set something moving.
    if (tasks > 0) {
        frameRan_ = true;
        if (frames_) frames_->wake();
    }

    const bool screenshotDue = !screenshotDone_ && now >= options_.screenshotAfter->count();
    if (inputSeen || frameRan_ || screenshotDue) window_.showHand(stage_.handCursor());
    if (frameRan_ || screenshotDue || mustPresent_) {
        frameRan_ = false;
        int ow = 0, oh = 0;
        window_.outputSize(ow, oh);
        StageRenderer& renderer = window_.stageRenderer();
        // The screenshot reads the whole output, which then must hold the whole stage.
        if (screenshotDue) renderer.redrawAll();
        renderer.draw(stage_, ow, oh);
        ++draws_;
        if (screenshotDue) {
            screenshotDone_ = true;
            std::string error;
            if (options_.screenshotPath.empty())
                SDL_Log("no screenshot path given");
            else if (!window_.saveScreenshot(options_.screenshotPath, error))
                SDL_Log("screenshot %s not saved: %s", options_.screenshotPath.c_str(), error.c_str());
        }
        // Shown only when something was drawn: a frame without change costs no copy.
        if (renderer.drawnRects() > 0 || mustPresent_ || screenshotDue) {
            window_.present(mustPresent_ || screenshotDue ? nullptr : &renderer.drawnRectList());
            presented_ = true;
            ++presents_;
        }
        mustPresent_ = false;
    }
    if (options_.quitAfter && now >= options_.quitAfter->count()) timedOut_ = true;
    // Nothing moves by a pixel before the next frame and nothing listens to frames: the
    // loop sleeps until the next timer or event, or until a slow motion's next pixel or
    // the next change an every-frame handler foresees.
    if (frames_ && !frames_->resting() && !inputSeen) {
        int ow = 0, oh = 0;
        window_.outputSize(ow, oh);
        const double pixel = ow > 0 && oh > 0 ? std::min(stage_.width() / ow, stage_.height() / oh) : 0;
        const double nextFrame = double(frames_->frames() + 1) * 1000.0 / frames_->fps();
        const double quietUntil = stage_.framesQuietUntil(pixel);
        if (quietUntil > nextFrame) {
            frames_->rest();
            wakeFramesAt_ = quietUntil;
        }
    }
    // A turn at rest that drew nothing takes on a piece of the work put off for such a moment.
    if (options_.restingWork && frames_ && frames_->resting() && draws_ == drawsBefore) options_.restingWork();
    return !over();
}

double WindowLoop::waitMs() const {
    // Right after a frame is shown the next turn follows at once (the showing waited for
    // the display), unless the frames rest: then nothing is due before the usual wait.
    const bool resting = frames_ && frames_->resting();
    if (presented_ && !resting) return 0;
    // Until the next scheduled task (a frame at most one frame away), so sound and timers stay on time.
    const double now = elapsed();
    double wait = loop_.nextDue() - loop_.now();
    if (!screenshotDone_) wait = std::min(wait, options_.screenshotAfter->count() - now);
    if (options_.quitAfter) wait = std::min(wait, options_.quitAfter->count() - now);
    if (resting) wait = std::min(wait, wakeFramesAt_ - loop_.now());
    // With frames resting, timers alone wake the loop, and the sound a few times a second
    // while it needs looking at; a quiet game sleeps to its next timer (a turn a second at least).
    if (!resting) return std::clamp(wait, 0.0, 17.0);
    const bool soundBusy = !options_.soundNeedsLooking || options_.soundNeedsLooking();
    return std::clamp(wait, 0.0, soundBusy ? kSoundLookEvery.count() : kLongestSleep.count());
}

void WindowLoop::waitForNextTurn(rt::Duration atMost) const {
    const double wait = std::min(waitMs(), atMost.count());
    // Rounded up: waking a little early would only turn the loop for nothing.
    if (wait > 0) SDL_WaitEventTimeout(nullptr, int(std::ceil(wait)));
}

}  // namespace tob
