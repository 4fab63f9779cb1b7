#include "frontend/window_app.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "frontend/stage_renderer.h"

namespace tob {

rt::Point windowToStage(double wx, double wy, int windowW, int windowH, double stageW, double stageH) {
    if (windowW <= 0 || windowH <= 0) return {wx, wy};
    return {wx * stageW / windowW, wy * stageH / windowH};
}

ScreenFacts queryScreenFacts() {
    ScreenFacts facts;
    const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return facts;
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) facts.dpi = ddpi;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) facts.resolutionX = mode.w;
    if (!wasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return facts;
}

namespace {

bool saveScreenshot(SDL_Renderer* renderer, const std::string& path, std::string& error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (!ok) error = SDL_GetError();
    if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
        ok = false;
        error = IMG_GetError();
    }
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

namespace {

// Without a graphics device, OpenGL would run on the processor: slower than our own
// software drawing, and its libraries alone take some 60 MB.
bool hasGraphicsDevice() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace

int runWindowApp(const WindowAppOptions& options, rt::EventLoop& loop, rt::Stage& stage, Lifecycle& lifecycle,
                 const rt::ContentPaths& paths, const std::function<void()>& afterEachEvent,
                 const std::function<void()>& pumpEachIteration) {
    // Touches arrive as touches only, never also as a mouse; the screen saver is the
    // game's to allow or hold off.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Log("the window cannot open: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        SDL_Log("the window cannot open: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    const bool software = !hasGraphicsDevice();
    // A software window surface is presented by the window system itself, not through OpenGL.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer =
        software ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        if (!software) SDL_Log("no accelerated drawing (%s); drawing in software", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        SDL_Log("the window cannot draw: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }

    // Making the renderer may have hidden and shown the window again; those are not
    // the player's doing.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);

    int result = 0;
    {
        StageRenderer stageRenderer(renderer, paths);
        SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        SDL_Cursor* hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        bool showingHand = false;

        auto applyIdle = [](IdleMode mode) {
            if (mode == IdleMode::KeepAwake)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
        };
        auto previousIdle = lifecycle.onIdleMode;
        lifecycle.onIdleMode = [applyIdle, previousIdle](IdleMode mode) {
            applyIdle(mode);
            if (previousIdle) previousIdle(mode);
        };
        applyIdle(lifecycle.idleMode());

        // The stage is drawn after each display frame the game's clock runs.
        bool frameRan = true;
        const rt::ClipPtr root = stage.rootPtr();
        root->on(rt::ev::EnterFrame, "window.redraw", [&frameRan](rt::Event&) { frameRan = true; });

        bool deactivated = false;
        bool closed = false;  // the window was closed: the loop ends whatever the game does
        bool screenshotDone = options.screenshotAfterMs < 0;
        SDL_FingerID finger = 0;
        bool fingerDown = false;
        const Uint64 startTicks = SDL_GetTicks64();
        const double startLoop = loop.now();

        auto toStage = [&](double wx, double wy) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            return windowToStage(wx, wy, ww, wh, stage.width(), stage.height());
        };
        auto deactivate = [&] {
            if (deactivated) return false;
            deactivated = true;
            lifecycle.sendDeactivate();
            return true;
        };
        auto activate = [&] {
            if (!deactivated) return false;
            deactivated = false;
            lifecycle.sendActivate();
            return true;
        };
        // Hands one SDL event to the game; true when the game was told something.
        auto deliver = [&](const SDL_Event& e) -> bool {
            switch (e.type) {
                case SDL_QUIT:
                    closed = true;
                    lifecycle.exitApp();
                    return true;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
                    stage.pointerMove(toStage(e.motion.x, e.motion.y));
                    return true;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
                    const rt::Point p = toStage(e.button.x, e.button.y);
                    if (e.type == SDL_MOUSEBUTTONDOWN)
                        stage.pointerDown(p);
                    else
                        stage.pointerUp(p);
                    return true;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // One finger acts as the pointer; others are ignored until it lifts.
                    if (e.type == SDL_FINGERDOWN) {
                        if (fingerDown) return false;
                        fingerDown = true;
                        finger = e.tfinger.fingerId;
                    } else if (!fingerDown || e.tfinger.fingerId != finger) {
                        return false;
                    }
                    const rt::Point p{e.tfinger.x * stage.width(), e.tfinger.y * stage.height()};
                    if (e.type == SDL_FINGERDOWN) {
                        stage.pointerDown(p);
                    } else if (e.type == SDL_FINGERMOTION) {
                        stage.pointerMove(p);
                    } else {
                        fingerDown = false;
                        stage.pointerUp(p);
                    }
                    return true;
                }
                case SDL_KEYDOWN:
                    if (e.key.repeat) return false;
                    if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                        e.key.keysym.sym == SDLK_AC_BACK)
                        lifecycle.sendKey(Key::Back);
                    else
                        lifecycle.sendKey(Key::Other);
                    return true;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    // The drawing device lost what was drawn into textures (or all
                    // textures): they are made again on the next draw.
                    stageRenderer.forgetTextures(e.type == SDL_RENDER_DEVICE_RESET);
                    frameRan = true;
                    return false;
                case SDL_APP_WILLENTERBACKGROUND:
                    return deactivate();
                case SDL_APP_DIDENTERFOREGROUND:
                    return activate();
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_LEAVE:
                            stage.pointerLeave();
                            return true;
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_HIDDEN:
                            return deactivate();
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_SHOWN:
                            frameRan = true;
                            return activate();
                        case SDL_WINDOWEVENT_EXPOSED:
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            frameRan = true;
                            return false;
                        default:
                            return false;
                    }
                default:
                    return false;
            }
        };

        auto over = [&] { return closed || lifecycle.ended(); };
        while (!over()) {
            bool inputSeen = false;
            SDL_Event e;
            while (!over() && SDL_PollEvent(&e)) {
                if (deliver(e)) {
                    inputSeen = true;
                    if (afterEachEvent) afterEachEvent();
                }
            }
            if (over()) break;
            if (pumpEachIteration) pumpEachIteration();

            const double elapsed = double(SDL_GetTicks64() - startTicks);
            loop.runUntil(startLoop + elapsed);
            if (over()) break;

            const bool screenshotDue = !screenshotDone && elapsed >= options.screenshotAfterMs;
            if (inputSeen || frameRan || screenshotDue) {
                const bool wantHand = stage.handCursor();
                if (wantHand != showingHand) {
                    showingHand = wantHand;
                    SDL_Cursor* c = wantHand ? hand : arrow;
                    if (c) SDL_SetCursor(c);
                }
            }
            bool presented = false;
            if (frameRan || screenshotDue) {
                frameRan = false;
                int ow = 0, oh = 0;
                SDL_GetRendererOutputSize(renderer, &ow, &oh);
                stageRenderer.draw(stage, ow, oh);
                if (screenshotDue) {
                    screenshotDone = true;
                    std::string error;
                    if (options.screenshotPath.empty())
                        SDL_Log("no screenshot path given");
                    else if (!saveScreenshot(renderer, options.screenshotPath, error))
                        SDL_Log("screenshot %s not saved: %s", options.screenshotPath.c_str(), error.c_str());
                }
                SDL_RenderPresent(renderer);
                presented = true;
            }
            if (options.quitAfterMs >= 0 && elapsed >= options.quitAfterMs) break;

            if (!presented) {
                // Sleep until the next scheduled task or event, briefly, so sound and
                // timers stay on time.
                double wait = loop.nextDue() - loop.now();
                if (!screenshotDone) wait = std::min(wait, options.screenshotAfterMs - elapsed);
                if (options.quitAfterMs >= 0) wait = std::min(wait, options.quitAfterMs - elapsed);
                wait = std::clamp(wait, 0.0, 8.0);
                if (wait >= 1) SDL_WaitEventTimeout(nullptr, int(wait));
            }
        }

        root->off(rt::ev::EnterFrame, "window.redraw");
        lifecycle.onIdleMode = previousIdle;
        SDL_SetCursor(SDL_GetDefaultCursor());
        if (arrow) SDL_FreeCursor(arrow);
        if (hand) SDL_FreeCursor(hand);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return result;
}

}  // namespace tob
