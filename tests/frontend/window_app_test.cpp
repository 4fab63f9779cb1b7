// The window app on SDL's dummy video driver: SDL events pushed into the queue
// reach the game as stage pointer input, keys and lifecycle events.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/game_window.h"
#include "frontend/sdl_input.h"
#include "frontend/window_app.h"
#include "frontend/window_loop.h"
#include "runtime/library.h"

using namespace std::chrono_literals;
namespace {

namespace fs = std::filesystem;

// Drives the window loop with synthetic SDL events and real time, then checks what the game and
// the screen got. This fixture joins an event loop, a 640x400 stage with two clips and a
// lifecycle, and writes what reaches them into one trace, so order across pointer, keys and
// lifecycle can be compared. Some tests run the whole app and push events from its per-turn pump;
// others open a window and call step() themselves to look at waits, draws and frame rest between
// turns. Events must be queued before the step meant to take them.
struct App {
    App() : stage(loop, 640, 400) {
        // The last argument 0 keeps a driver already set in the environment, so the tests can be
        // run on a real display.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        library.loadText(R"({
            "Pad": {"graphics": [{"rect": [0, 0, 60, 40], "fill": "#ff0000"}]},
            "Top": {"children": [{"name": "button", "clip": "Pad", "x": 80, "y": 30},
                                 {"name": "pad", "clip": "Pad", "x": 500, "y": 300}]}})",
                         "app");
        top = rt::Clip::create("top", &library.get("Top"), &library);
        stage.root().addChild(top);
        for (const char* name : {"button", "pad"})
            for (const char* type :
                 {rt::ev::MouseOver, rt::ev::MouseOut, rt::ev::MouseDown, rt::ev::MouseUp, rt::ev::Click})
                top->child(name)->on(type, "trace", [this, name, type](rt::Event& e) {
                    // Records an event at the clip it happened on and skips it where it is merely
                    // passing through an ancestor or handler further along.
                    if (e.currentTarget != e.target.get()) return;
                    trace.push_back(std::string(name) + ":" + type + "@" + std::to_string(int(std::lround(e.stage.x))) +
                                    "," + std::to_string(int(std::lround(e.stage.y))));
                });
        lifecycle.activate.attach("trace", [this](tob::LifecycleEvent&) { trace.push_back("activate"); });
        lifecycle.deactivate.attach("trace", [this](tob::LifecycleEvent&) { trace.push_back("deactivate"); });
        lifecycle.keyDown.attach(
            "trace", [this](tob::KeyEvent& e) { trace.push_back(e.key == tob::Key::Back ? "key:back" : "key:other"); });
        lifecycle.onExit = [this] { trace.push_back("exit"); };
    }
    // Runs the app to its end and returns its exit code. The pump is called as the loop turns,
    // which is where a test can queue events; an empty one is allowed.
    int run(tob::WindowAppOptions options, std::function<void()> pump) {
        return tob::runWindowApp(
            options, loop, stage, lifecycle, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}}, [this] { ++afterEvents; },
            std::move(pump));
    }
    // The order of these members matters: the stage is built with the loop, so the loop must come
    // first, and destruction in reverse order keeps the library alive until the clips made from it
    // are gone.
    rt::Library library;
    rt::EventLoop loop;
    rt::Stage stage;
    rt::ClipPtr top;
    tob::Lifecycle lifecycle;
    std::vector<std::string> trace;
    int afterEvents = 0;
};

// SDL_Event is a union, so just the member that matches the type is filled; writing both would
// overwrite one with the other. SDL copies the event into its queue, so the local may go out of
// scope.
void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
    }
    SDL_PushEvent(&e);
}
void pushKey(SDL_Scancode code, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}
void pushWindow(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = Uint8(id);
    SDL_PushEvent(&e);
}
void pushType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}
// SDL gives touch positions as fractions of the window, not pixels, so 530/640 across means stage
// x 530 whatever the window's size.
void pushFinger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    SDL_PushEvent(&e);
}

// The window is twice the stage, so pixel 200,100 is stage 100,50, inside the button that spans 80
// to 140 by 30 to 70. The first turn queues nearly all events at once, and the trace then shows
// their order as well as their translation.
TEST(WindowAppTest, MapsInputAndLifecycleEventsToTheGame) {
    App app;
    int iteration = 0;
    std::vector<bool> screenSaver;
    tob::WindowAppOptions options;  // 1280x800: twice the stage each way
    options.quitAfter = 10s;
    const int rc = app.run(options, [&] {
        ++iteration;
        if (iteration == 1) {
            screenSaver.push_back(SDL_IsScreenSaverEnabled());
            pushMouse(SDL_MOUSEMOTION, 200, 100);
            pushMouse(SDL_MOUSEBUTTONDOWN, 200, 100);
            pushMouse(SDL_MOUSEBUTTONUP, 200, 100);
            pushMouse(SDL_MOUSEBUTTONDOWN, 200, 100, SDL_BUTTON_RIGHT);  // not the pointer's button
            // The pointer leaving the window must also leave the clip under it, which is why a
            // mouseOut follows at the last known position.
            pushWindow(SDL_WINDOWEVENT_LEAVE);
            pushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            pushKey(SDL_SCANCODE_A, SDLK_a);
            pushKey(SDL_SCANCODE_AC_BACK, SDLK_AC_BACK);
            pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);  // focus alone is no deactivation
            pushWindow(SDL_WINDOWEVENT_RESTORED);    // nor is a restore without one before
            pushWindow(SDL_WINDOWEVENT_MINIMIZED);
            pushWindow(SDL_WINDOWEVENT_HIDDEN);  // already deactivated
            pushWindow(SDL_WINDOWEVENT_RESTORED);
            pushType(SDL_APP_WILLENTERBACKGROUND);
            pushType(SDL_APP_DIDENTERFOREGROUND);
            // Stage 530,320 is the middle of the pad, which spans 500 to 560 by 300 to 340.
            pushFinger(SDL_FINGERDOWN, 530.0f / 640, 320.0f / 400);
            pushFinger(SDL_FINGERDOWN, 0.1f, 0.1f, 8);  // a second finger is ignored
            pushFinger(SDL_FINGERUP, 530.0f / 640, 320.0f / 400);  // the lift leaves no hover behind
        } else if (iteration == 2) {
            app.lifecycle.setIdleMode(tob::IdleMode::KeepAwake);
            // Read straight after the call, with no turn between, so the idle mode has to reach
            // SDL at once and not at the next step.
            screenSaver.push_back(SDL_IsScreenSaverEnabled());
        } else if (iteration == 3) {
            app.lifecycle.setIdleMode(tob::IdleMode::Normal);
            screenSaver.push_back(SDL_IsScreenSaverEnabled());
            pushType(SDL_QUIT);
        }
    });
    EXPECT_EQ(rc, 0);
    const std::vector<std::string> expected = {"button:mouseOver@100,50",
                                               "button:mouseDown@100,50",
                                               "button:mouseUp@100,50",
                                               "button:click@100,50",
                                               "button:mouseOut@100,50",
                                               "key:back",
                                               "key:other",
                                               "key:back",
                                               "deactivate",
                                               "activate",
                                               "deactivate",
                                               "activate",
                                               "pad:mouseOver@530,320",
                                               "pad:mouseDown@530,320",
                                               "pad:mouseUp@530,320",
                                               "pad:click@530,320",
                                               "pad:mouseOut@530,320",
                                               "exit"};
    EXPECT_EQ(app.trace, expected);
    // 19 events are pushed and five are not passed on: the right button, the focus loss, the
    // restore with nothing to restore from, the hide after the minimize, and the second finger.
    EXPECT_EQ(app.afterEvents, 14) << "once after each event the game was told of";
    EXPECT_EQ(screenSaver, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(app.lifecycle.ended());
}

TEST(WindowAppTest, RunsTheLoopOnRealTimeAndEndsWhenTheGameExits) {
    App app;
    int ticks = 0;
    app.loop.setTimeout(50ms, [&] { ++ticks; });
    app.loop.setTimeout(150ms, [&] { app.lifecycle.exitApp(); });
    tob::WindowAppOptions options;
    options.quitAfter = 10s;
    // The upper bound of 5000 ms lies well below quitAfter, so a run that ended by the time limit
    // instead of by exitApp would fail here.
    const Uint64 t0 = SDL_GetTicks64();
    EXPECT_EQ(app.run(options, {}), 0);
    const Uint64 took = SDL_GetTicks64() - t0;
    EXPECT_EQ(ticks, 1);
    EXPECT_GE(app.loop.now(), 150);
    EXPECT_LT(took, 5000u);
}

TEST(WindowAppTest, SavesAScreenshotAndQuitsAfterTheirTimes) {
    App app;
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const fs::path png = fs::temp_directory_path() / ("tob-front-window-" + std::to_string(::getpid()) + ".png");
    tob::WindowAppOptions options;
    // The picture is due 200 ms before the quit, so both happen in one run and in that order.
    options.screenshotAfter = 100ms;
    options.screenshotPath = png.string();
    options.quitAfter = 300ms;
    EXPECT_EQ(app.run(options, {}), 0);
    EXPECT_FALSE(app.lifecycle.ended()) << "a timed quit is not the game's exit";
    SDL_Surface* shot = IMG_Load(png.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(argb->w, 1280);
    EXPECT_EQ(argb->h, 800);
    auto at = [&](int x, int y) {
        // The pitch is in bytes and may exceed the width, so it is divided by 4 to step in pixels.
        // The mask drops alpha and leaves the colour to compare.
        return static_cast<const std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] & 0xffffff;
    };
    // Window pixel 220,100 is stage 110,50, on the button; 100,100 is stage 50,50, left of it,
    // where the bare background shows black.
    EXPECT_EQ(at(220, 100), 0xff0000u) << "the button, stretched to the window";
    EXPECT_EQ(at(100, 100), 0x000000u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
    fs::remove(png);
}

TEST(WindowAppTest, ClosingTheWindowEndsTheLoopEvenIfTheGameStaysUp) {
    struct KeepsRunning : tob::Lifecycle {
        int exits = 0;
        // Counts the request without calling the base method, so the lifecycle never becomes ended
        // and the loop has to stop because of the closed window itself.
        void exitApp() override { ++exits; }
    };
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    rt::EventLoop loop;
    rt::Stage stage(loop, 640, 400);
    KeepsRunning lifecycle;
    tob::WindowAppOptions options;
    options.quitAfter = 10s;
    int iteration = 0;
    const Uint64 t0 = SDL_GetTicks64();
    EXPECT_EQ(tob::runWindowApp(options, loop, stage, lifecycle, rt::ContentPaths{}, {},
                                [&] {
                                    // Waiting for the second turn lets the loop get going before
                                    // the window is closed.
                                    if (++iteration == 2) pushType(SDL_QUIT);
                                }),
              0);
    EXPECT_EQ(lifecycle.exits, 1);
    EXPECT_FALSE(lifecycle.ended());
    EXPECT_LT(SDL_GetTicks64() - t0, 5000u);
}

TEST(WindowAppTest, TurnsOneStepAtATimeAsABrowserFrameWould) {
    App app;
    int ticks = 0;
    app.loop.setTimeout(0ms, [&] { ++ticks; });
    app.loop.setTimeout(60000ms, [&] { ++ticks; });
    // The window has the stage's own size here, so pushed pixel positions are stage positions
    // without scaling.
    auto window = tob::GameWindow::open("steps", 640, 400, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
    ASSERT_NE(window, nullptr);
    tob::WindowAppOptions options;
    // The window, loop, stage and lifecycle are made before the WindowLoop and stay in scope as
    // long as it does; the two empty callbacks show that neither is required.
    tob::WindowLoop turns(*window, options, app.loop, app.stage, app.lifecycle, {}, {});
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    pushMouse(SDL_MOUSEBUTTONUP, 100, 60);
    EXPECT_TRUE(turns.step());
    EXPECT_EQ(ticks, 1) << "only what is due runs; a turn never waits for the rest";
    EXPECT_NE(std::find(app.trace.begin(), app.trace.end(), "button:click@100,60"), app.trace.end());
    // The first turn handled the click, the due timeout and the first drawing; this second one has
    // nothing left to do, so the wait read after it is that of an idle loop.
    EXPECT_TRUE(turns.step());
    EXPECT_GT(turns.waitMs(), 0) << "with nothing due and nothing drawn, the loop may sleep";
    pushType(SDL_QUIT);
    EXPECT_FALSE(turns.step());
    EXPECT_TRUE(turns.over());
    EXPECT_FALSE(turns.step()) << "an ended loop stays ended";
}

// Held (the page covers the game), the clock stands still: nothing falls due however
// long the hold, and let go, the game's time goes on from where it stood.
TEST(WindowAppTest, AHeldClockStandsStillAndGoesOnFromTheSameMoment) {
    // Steps keep running during the hold and must still return true: holding stops the game's
    // clock, not the loop. Ten delays of 30 ms make 300 ms, twice the timeout.
    App app;
    int ticks = 0;
    app.loop.setTimeout(150ms, [&] { ++ticks; });
    auto window = tob::GameWindow::open("held", 640, 400, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
    ASSERT_NE(window, nullptr);
    tob::WindowAppOptions options;
    tob::WindowLoop turns(*window, options, app.loop, app.stage, app.lifecycle, {}, {});
    EXPECT_TRUE(turns.step());
    turns.hold(true);
    const double heldAt = app.loop.now();
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(30);
        EXPECT_TRUE(turns.step());
    }
    EXPECT_EQ(ticks, 0) << "300 ms held: the 150 ms timeout did not come";
    EXPECT_LT(app.loop.now() - heldAt, 5) << "the game's clock stood still";
    turns.hold(false);
    EXPECT_TRUE(turns.step());
    // Had the held 300 ms been added on release, the clock would jump far beyond 60; the allowance
    // covers the time the turns themselves take.
    EXPECT_LT(app.loop.now() - heldAt, 60) << "let go, it goes on from where it stood";
    // 200 ms is longer than whatever remains of the 150 ms timeout, so the next turn must find it
    // due.
    SDL_Delay(200);
    EXPECT_TRUE(turns.step());
    EXPECT_EQ(ticks, 1) << "and what was due comes in its time";
}

// On a still stage the frames rest: the turns that follow run no frame and draw nothing
// (the frame armed before the rest is taken back and wakes nothing), and the loop may sleep
// longer than a frame; a touch sets the frames going again.
TEST(WindowAppTest, AStillStageRestsItsFramesUntilSomethingComes) {
    App app;
    int frames = 0;
    // The clock's beat counts and runs the stage's frame, so the counter shows how many frames
    // really ran, apart from how many turns the loop made or how often it drew.
    rt::FrameClock clock(app.loop, 60, [&] {
        ++frames;
        app.stage.frame();
    });
    auto window = tob::GameWindow::open("rest", 640, 400, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
    ASSERT_NE(window, nullptr);
    tob::WindowAppOptions options;
    int piecesOfRestingWork = 0;
    options.restingWork = [&] { ++piecesOfRestingWork; };
    tob::WindowLoop turns(*window, options, app.loop, app.stage, app.lifecycle, {}, {});
    turns.restFramesWhenStill(&clock);
    EXPECT_TRUE(turns.step());
    ASSERT_TRUE(clock.resting());
    // Taken after the first turn, which does draw, so the comparisons below cover resting turns
    // alone.
    const int framesAtRest = frames;
    const std::uint64_t drawsAtRest = turns.draws();
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(20);
        EXPECT_TRUE(turns.step());
    }
    EXPECT_TRUE(clock.resting());
    EXPECT_EQ(frames, framesAtRest);
    EXPECT_EQ(turns.draws(), drawsAtRest) << "200 ms at rest drew nothing";
    // At 60 frames a second a beat comes about every 16.7 ms; a wait above 17 shows that no frame
    // is pending.
    EXPECT_GT(turns.waitMs(), 17) << "with the frames resting the loop sleeps longer than a frame";
    EXPECT_EQ(piecesOfRestingWork, 10) << "a piece of the work put off at each turn at rest, none at the first draw";
    // The press lands on the button. It ends the rest in that same turn, before a further frame
    // has come due.
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    EXPECT_TRUE(turns.step());
    EXPECT_FALSE(clock.resting());
    EXPECT_EQ(piecesOfRestingWork, 10) << "none while the frames go on";
    // 40 ms is more than two beats, so a running clock must have at least one frame due in the
    // next turn.
    SDL_Delay(40);
    EXPECT_TRUE(turns.step());
    EXPECT_GT(frames, framesAtRest) << "frames go on after the touch";
}

// At rest the loop looks at a playing sound a few times a second; with the sound quiet
// too it sleeps until its next timer.
TEST(WindowAppTest, AtRestTheLoopSleepsToItsNextTimerOnceTheSoundIsQuiet) {
    // The bounds are in milliseconds. With sound playing the loop must wake within 100; when quiet
    // the 600 ms timer decides, and the lower bound of 500 allows for time spent in the first
    // turn.
    struct Case {
        bool soundBusy;
        double atLeast, atMost;
    };
    for (const Case& c : {Case{true, 1, 100}, Case{false, 500, 600}}) {
        App app;
        rt::FrameClock clock(app.loop, 60, [&] { app.stage.frame(); });
        auto window = tob::GameWindow::open("quiet", 640, 400, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
        ASSERT_NE(window, nullptr);
        tob::WindowAppOptions options;
        // The lambda refers to the case of the current pass, which outlives the options and the
        // loop made inside that pass.
        options.soundNeedsLooking = [&c] { return c.soundBusy; };
        tob::WindowLoop turns(*window, options, app.loop, app.stage, app.lifecycle, {}, {});
        turns.restFramesWhenStill(&clock);
        app.loop.setTimeout(600ms, [] {});
        EXPECT_TRUE(turns.step());
        ASSERT_TRUE(clock.resting());
        EXPECT_GE(turns.waitMs(), c.atLeast) << "sound busy: " << c.soundBusy;
        EXPECT_LE(turns.waitMs(), c.atMost) << "sound busy: " << c.soundBusy;
    }
}

// A motion slower than a pixel a frame rests the frames between its pixels: the loop
// sleeps until the next pixel is due, then a frame runs and draws the clip where it is.
TEST(WindowAppTest, ASlowMotionWakesTheFramesForItsNextPixelOnly) {
    App app;
    int frames = 0;
    rt::FrameClock clock(app.loop, 60, [&] {
        ++frames;
        app.stage.frame();
    });
    auto window = tob::GameWindow::open("crawl", 640, 400, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
    ASSERT_NE(window, nullptr);
    tob::WindowAppOptions options;
    tob::WindowLoop turns(*window, options, app.loop, app.stage, app.lifecycle, {}, {});
    turns.restFramesWhenStill(&clock);
    rt::ClipPtr pad = app.top->childPtr("pad");
    const double x = pad->x();
    // 10 pixels over 2000 ms gives 200 ms a pixel, about twelve beats of the frame clock, so
    // nearly all beats would change nothing visible.
    app.stage.tweens().to(pad, 2s, {{rt::Prop::X, x - 10}});  // a pixel every 200 ms
    EXPECT_TRUE(turns.step());
    EXPECT_TRUE(turns.step());
    ASSERT_TRUE(clock.resting()) << "frames rest while the motion is below a pixel a frame";
    EXPECT_LE(turns.waitMs(), 200);
    const int framesBefore = frames;
    const std::uint64_t drawsBefore = turns.draws();
    const double start = turns.elapsedMs();
    while (turns.elapsedMs() - start < 700) {
        // The lower limit keeps the test from spinning when the wait is 0, and the upper one makes
        // it take extra turns, which must not cause extra frames.
        SDL_Delay(Uint32(std::clamp(turns.waitMs(), 1.0, 20.0)));
        EXPECT_TRUE(turns.step());
    }
    // About a frame per pixel (three or four pixels in 700 ms), not the 42 of a frame at every beat.
    EXPECT_GE(frames - framesBefore, 2);
    EXPECT_LE(frames - framesBefore, 10);
    EXPECT_GE(turns.draws() - drawsBefore, 2u) << "each pixel is drawn";
    // 700 ms at 200 ms a pixel is about 3.5 pixels, so a shift of at least 2 leaves room for
    // timing.
    EXPECT_LE(pad->x(), x - 2) << "the clip moved as its tween says";
}

// An every-frame handler that foresees its next change (a level meter's next bar) rests
// the frames until then: the loop sleeps until that moment, and the turn that reaches it
// runs the frame due then and draws it, without waiting for another turn.
TEST(WindowAppTest, AForeseenChangeWakesTheFramesInTheTurnItComesDue) {
    App app;
    int frames = 0;
    rt::FrameClock clock(app.loop, 60, [&] {
        ++frames;
        app.stage.frame();
    });
    auto window = tob::GameWindow::open("meter", 640, 400, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
    ASSERT_NE(window, nullptr);
    tob::WindowAppOptions options;
    tob::WindowLoop turns(*window, options, app.loop, app.stage, app.lifecycle, {}, {});
    turns.restFramesWhenStill(&clock);
    rt::ClipPtr pad = app.top->childPtr("pad");
    // One variable serves both sides: the handler below acts on it and moves it on, and the
    // foreseeing callback reports it. Both capture it by reference, so the frames' rest follows
    // each new value.
    double nextChange = app.loop.now() + 150;
    int changes = 0;
    pad->on(rt::ev::EnterFrame, "meter", [&](rt::Event&) {
        // A frame may also run for other reasons, so the handler checks the time itself and leaves
        // the clip alone until the moment has come.
        if (app.loop.now() < nextChange) return;
        pad->setX(pad->x() + 5);  // a change that shows
        ++changes;
        nextChange = app.loop.now() + 150;
    });
    pad->setFrameQuietUntil("meter", [&] { return nextChange; });
    EXPECT_TRUE(turns.step());
    ASSERT_TRUE(clock.resting()) << "nothing changes before the foreseen moment";
    EXPECT_GT(turns.waitMs(), 50) << "the loop sleeps towards it";
    const int framesBefore = frames;
    const std::uint64_t drawsBefore = turns.draws();
    const double start = turns.elapsedMs();
    int turnsRun = 0;
    while (turns.elapsedMs() - start < 700) {
        const int changesBefore = changes;
        const std::uint64_t drawn = turns.draws();
        // Rounded up because converting to Uint32 drops the fraction: a wait of 149.6 would become
        // 149 and wake the loop just before the change is due, costing another turn.
        SDL_Delay(Uint32(std::clamp(std::ceil(turns.waitMs()), 1.0, 200.0)));
        EXPECT_TRUE(turns.step());
        ++turnsRun;
        if (changes != changesBefore) {
            EXPECT_EQ(turns.draws(), drawn + 1) << "the change is drawn in the turn that made it";
            EXPECT_TRUE(clock.resting()) << "and the frames rest again at once";
        }
    }
    // 700 / 150 gives about 4.7 changes; the range 3 to 5 allows for late wake-ups and for a last
    // sleep that runs past the 700 ms.
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 5);
    EXPECT_LE(frames - framesBefore, changes + 2) << "about one frame a change, not one every 16.7 ms";
    EXPECT_LE(turns.draws() - drawsBefore, std::uint64_t(changes + 2));
    EXPECT_LE(turnsRun, 3 * (changes + 2)) << "the loop sleeps between the changes";
}

// What the window shows after each change, read back once presented, is what drawing
// everything afresh gives; here with the window's drawing forced into the kept canvas,
// the path of an accelerated window, on SDL's software renderer.
TEST(WindowAppTest, TheKeptCanvasShowsThePixelsOfAFullRedrawAfterEachPresent) {
    // Two renderers draw the same stage: the window's, which keeps its canvas and redraws parts of
    // it, and a reference that starts afresh each time. After each step their pixels must match
    // exactly, so anything left stale in the canvas shows up as a difference.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    rt::Library library;
    library.loadText(R"({
        "Back": {"graphics": [{"rect": [0, 0, 640, 400], "fill": "#203040"}]},
        "Box": {"graphics": [{"rect": [0, 0, 90, 60], "radius": 14, "fill": "#c08040", "stroke": "#ffffff", "strokeWidth": 3}]},
        "Cover": {"graphics": [{"rect": [0, 0, 640, 400], "fill": "#3b8fc2"}, {"ellipse": [200, 100, 240, 200], "fill": "#ffc93c"}]},
        "Top": {"children": [
            {"name": "back", "clip": "Back"},
            {"name": "box", "clip": "Box", "x": 40, "y": 50},
            {"name": "label", "text": "Level 7", "x": 300, "y": 40,
             "style": {"font": "body", "size": 28, "color": "#ffffff", "width": 220, "height": 40}}]}})",
                     "kept");
    rt::EventLoop loop;
    rt::Stage stage(loop, 640, 400);
    rt::ClipPtr top = rt::Clip::create("top", &library.get("Top"), &library);
    stage.root().addChild(top);
    tob::Lifecycle lifecycle;
    const rt::ContentPaths paths{{TOBRENNA_TEST_CONTENT_DIR}};
    auto window = tob::GameWindow::open("kept canvas", 640, 400, paths);
    ASSERT_NE(window, nullptr);
    window->stageRenderer().setLog([](const std::string&) {});
    window->stageRenderer().setKeptCanvas(true);
    ASSERT_TRUE(window->stageRenderer().drawsIntoKeptCanvas()) << "the software renderer draws into textures";
    tob::WindowLoop turns(*window, tob::WindowAppOptions{}, loop, stage, lifecycle, {}, {});
    int w = 0, h = 0;
    window->outputSize(w, h);
    ASSERT_GT(w, 0);

    // The reference: everything drawn afresh into memory of its own.
    SDL_Surface* reference = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* referenceSdl = SDL_CreateSoftwareRenderer(reference);
    auto full = std::make_unique<tob::StageRenderer>(referenceSdl, paths);
    // Without this the reference would reuse its own earlier drawing, and the two could agree on
    // the same mistake.
    full->setIncremental(false);
    full->setLog([](const std::string&) {});
    auto pixels = [w, h](SDL_Renderer* r) {
        std::vector<std::uint32_t> px(size_t(w) * size_t(h));
        // SDL batches drawing commands, so they are flushed before the pixels are read. The null
        // rectangle means the whole target, and w * 4 is the length of a row in bytes.
        SDL_RenderFlush(r);
        EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0) << SDL_GetError();
        for (auto& p : px) p &= 0xffffff;
        return px;
    };
    auto differing = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };

    // Kept outside the steps because one step creates the cover and a later one removes that same
    // clip.
    rt::ClipPtr cover;
    struct Step {
        const char* what;
        std::function<void()> change;
        bool draws;
    };
    const Step steps[] = {
        {"the first frame", [] {}, true},
        {"a move", [&] { top->child("box")->setX(top->child("box")->x() + 57.5); }, true},
        {"a text", [&] { top->child("label")->setText("Level 8"); }, true},
        {"a cover over everything",
         [&] {
             cover = rt::Clip::create("cover", &library.get("Cover"), &library);
             stage.root().addChild(cover);
         },
         true},
        {"a change under the cover", [&] { top->child("box")->setY(top->child("box")->y() + 100); }, false},
        {"the cover gone",
         [&] {
             stage.root().removeChild(cover.get());
             cover.reset();
         },
         true},
        {"a hidden box", [&] { top->child("box")->setVisible(false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change runs as a due timeout inside the turn, as game code would, and the same turn
        // is expected to draw it.
        loop.setTimeout(0ms, step.change);
        const std::uint64_t presented = turns.presents();
        ASSERT_TRUE(turns.step());
        // Presenting and drawing are checked apart: a step without visible change must have no
        // drawn rectangles and must not present the old picture again.
        EXPECT_EQ(turns.presents() > presented, step.draws);
        EXPECT_EQ(window->stageRenderer().drawnRects() > 0, step.draws);
        full->draw(stage, w, h);
        EXPECT_EQ(differing(pixels(window->renderer()), pixels(referenceSdl)), 0u);
    }
    // Released from the user down to what it uses: the stage renderer draws through the SDL
    // renderer, which in turn draws into the surface.
    full.reset();
    SDL_DestroyRenderer(referenceSdl);
    SDL_FreeSurface(reference);
}

TEST(WindowAppTest, WindowPixelsMapToStageCoordinates) {
    // Each axis scales on its own: 300 * 800 / 1200 = 200 and 150 * 480 / 600 = 120.
    const rt::Point p = tob::windowToStage(300, 150, 1200, 600, 800, 480);
    EXPECT_DOUBLE_EQ(p.x, 200);
    EXPECT_DOUBLE_EQ(p.y, 120);
}

}  // namespace

namespace {

// Each entry gives scancode, key symbol and modifiers together, as SDL delivers them. The table
// pins the edges of the mapping: 4 is the last digit tried that is a slot while 5 is Other, the
// keypad acts like the main keys, and Tab alone is split by Shift.
TEST(WindowAppTest, KeyboardKeysBecomeTheGamesKeys) {
    struct Case {
        SDL_Scancode code;
        SDL_Keycode sym;
        Uint16 mod;
        tob::Key key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, tob::Key::Back},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, KMOD_NONE, tob::Key::Back},
        {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, tob::Key::Slot1},
        {SDL_SCANCODE_4, SDLK_4, KMOD_NONE, tob::Key::Slot4},
        {SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, tob::Key::Slot3},
        {SDL_SCANCODE_5, SDLK_5, KMOD_NONE, tob::Key::Other},
        {SDL_SCANCODE_H, SDLK_h, KMOD_NONE, tob::Key::Hint},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, tob::Key::Enter},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, tob::Key::Enter},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, tob::Key::Space},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, tob::Key::Tab},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, tob::Key::ShiftTab},
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, tob::Key::Other},
    };
    for (const Case& c : cases) {
        // Value-initialized so that the fields not set below are zero and cannot sway the mapping.
        SDL_Keysym k{};
        k.scancode = c.code;
        k.sym = c.sym;
        k.mod = c.mod;
        EXPECT_EQ(tob::gameKey(k), c.key) << SDL_GetScancodeName(c.code);
    }
}

}  // namespace
