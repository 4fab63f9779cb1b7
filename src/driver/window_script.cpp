#include "driver/window_script.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/content_loader.h"
#include "app/headless_world.h"
#include "app/scratch_folder.h"
#include "app/stderr_log.h"
#include "driver/held_signals.h"
#include "driver/script_driver.h"
#include "frontend/font_check.h"
#include "frontend/game_window.h"
#include "frontend/mixer_sound.h"
#include "frontend/window_app.h"
#include "frontend/window_loop.h"

namespace tob {

namespace {

int play(const CommandLine& cl, const Settings& settings, std::istream& script, std::ostream& out) {
    std::optional<ScratchFolder> scratch;
    if (cl.dataDir.empty()) scratch.emplace();  // the player's saved game stays untouched
    StderrLog soundLog;
    HeadlessOptions o;
    o.dataDir = scratch ? scratch->path() : cl.dataDir;
    o.seed = cl.seed.value_or(1);
    o.settings = settings;
    o.screen = queryScreenFacts();
    o.paths = defaultContentPaths();
    checkFonts(o.paths);  // the window shows the game's words
    o.localServices = cl.localServices;
    std::optional<MixerSoundSystem> sound;
    sound.emplace(o.paths, soundLog);
    o.sound = &*sound;
    HeadlessWorld world(o);

    std::unique_ptr<GameWindow> window = GameWindow::open("Tobrenna", 1280, 800, world.paths);
    if (!window) return 1;
    WindowAppOptions options;
    options.fullRedraw = cl.fullRedraw;
    // As in the game's own window: cue sounds readied while nothing moves, and a quiet game sleeps.
    options.restingWork = [&sound] { sound->readyOne(); };
    options.soundNeedsLooking = [&sound] { return sound->needsLooking(); };
    WindowLoop turns(
        *window, options, world.loop, world.stage, world.lifecycle, [&world] { world.afterEvent(); },
        [&sound] { sound->pump(); });
    // Waiting is the window's loop turning until the time is up (or the game ends).
    world.waitInRealTime = [&turns](rt::Duration span) {
        // Until the game's clock itself has been moved past the end of the wait.
        const double until = turns.elapsedMs() + std::max(0.0, span.count());
        while (!HeldSignals::stopRequested() && turns.step() && turns.clockMovedToMs() < until)
            turns.waitForNextTurn(rt::Duration(until - turns.elapsedMs()));
    };
    ScriptDriver::Renderer screenshot = [&window](rt::Stage& stage, const std::string& file, std::string* why) {
        int w = 0, h = 0;
        window->outputSize(w, h);
        window->stageRenderer().redrawAll();
        window->stageRenderer().draw(stage, w, h);
        std::string error;
        const bool ok = window->saveScreenshot(file, error);
        SDL_RenderPresent(window->renderer());
        if (!ok && why) *why = error;
        return ok;
    };
    // Each line goes out as it happens, for whoever watches the window's run.
    out << std::unitbuf;
    ScriptDriver driver(world, out, screenshot);
    driver.stopWhen = &HeldSignals::stopRequested;
    world.launch();
    turns.restFramesWhenStill(world.frames.get());
    driver.run(script);
    world.waitInRealTime = nullptr;
    return 0;
}

}  // namespace

int runWindowScript(const CommandLine& cl, const Settings& settings) {
    std::ifstream in;
    if (cl.script != "-") {
        in.open(cl.script);
        if (!in || std::filesystem::is_directory(cl.script)) {
            std::cerr << "tobrenna: the script " << cl.script << " cannot be read\n";
            return 2;
        }
    }
    // Held before the window opens, so that the run, not the window, answers them.
    HeldSignals held;
    const int status = play(cl, settings, cl.script == "-" ? std::cin : in, std::cout);
    held.passOn();
    return status;
}

}  // namespace tob
