#pragma once
// The game's desktop window: SDL events in, the stage drawn out.
#include <functional>
#include <optional>
#include <string>

#include "platform/lifecycle.h"
#include "runtime/content_paths.h"
#include "runtime/event_loop.h"
#include "runtime/geometry.h"
#include "runtime/stage.h"

namespace tob {

struct WindowAppOptions {
    std::string title = "Tobrenna";
    int width = 1280, height = 800;
    // When given, the window's pixels are saved once after this much real time.
    std::optional<rt::Duration> screenshotAfter;
    std::string screenshotPath;
    std::optional<rt::Duration> quitAfter;  // when given, the window closes after this much real time
    bool fullRedraw = false;           // every frame draws the whole stage, changed or not
    rt::FrameClock* frames = nullptr;  // when given, rested while a frame would change nothing
    // Told the window's size in points at the first turn and whenever it changes (a
    // resize, a phone turned).
    std::function<void(int w, int h)> onResize;
    // Work put off until nothing moves (sounds readied ahead of their first play): one
    // piece at each turn in which the frames rest and nothing is drawn.
    std::function<void()> restingWork;
    // Whether the sound still needs the loop's turns between events (see
    // MixerSoundSystem::needsLooking); when not given, it is looked at as if it did.
    std::function<bool()> soundNeedsLooking;
};

// Opens the window (GameWindow) and turns its loop (WindowLoop) until the app ends
// (lifecycle.ended()) or the window is closed, sleeping between turns while nothing is due.
// afterEachEvent runs after each delivered input or lifecycle event; pumpEachIteration once
// per turn of the loop (sound completions, for one). Returns 0, or 1 when no window could be made.
int runWindowApp(const WindowAppOptions& options, rt::EventLoop& loop, rt::Stage& stage, Lifecycle& lifecycle,
                 const rt::ContentPaths& paths, const std::function<void()>& afterEachEvent,
                 const std::function<void()>& pumpEachIteration);

// The screen's density (160 when unknown) and horizontal resolution.
ScreenFacts queryScreenFacts();

// Window pixels to stage coordinates when the stage is stretched to fill the window.
rt::Point windowToStage(double wx, double wy, int windowW, int windowH, double stageW, double stageH);

}  // namespace tob
