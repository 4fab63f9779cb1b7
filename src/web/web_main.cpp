// Tobrenna in the browser. In a page, the game starts once the page has read the saved
// progress back from IndexedDB (web/shell.js calls tobrenna_start) and then runs one
// step per animation frame while anything moves. When nothing does, the animation
// frames stop: the next turn comes with the next event the game hears (a touch, a key,
// the page hidden or shown, Back) or when the game's next timer is due. Under node (`node tobrenna.js --headless
// --script FILE`) it is the scripted driver, with the same options and output as the desktop build's.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "app/command_line.h"
#include "app/content_check.h"
#include "app/content_loader.h"
#include "app/error_report.h"
#include "driver/headless_run.h"
#include "platform/settings.h"
#include "runtime/read_number.h"
#include "shell/root_screen.h"
#include "web/browser_game.h"
#include "web/page.h"

namespace {

std::unique_ptr<tob::BrowserGame> game;      // ready for its turns
std::unique_ptr<tob::BrowserGame> starting;  // on its way
bool heldAtStart = false;  // the page covered the game before it was ready

bool endShown = false;
bool resting = false;  // the main loop is paused until something is due
long restTimer = 0;    // the turn at the end of the rest, when one is set

void stopRestTimer() {
    if (restTimer) emscripten_clear_timeout(restTimer);
    restTimer = 0;
}

// A turn at every animation frame again.
void keepTurning() {
    stopRestTimer();
    if (!resting) return;
    resting = false;
    emscripten_resume_main_loop();
}

void stepOnce();
void turnAfterRest(void*) {
    restTimer = 0;
    stepOnce();
}

// After a turn: on at the next animation frame, or at rest until the game's next due time.
void settle() {
    const double wait = game->restMs();
    if (wait <= 0) {
        keepTurning();
        return;
    }
    if (!resting) {
        resting = true;
        emscripten_pause_main_loop();
    }
    stopRestTimer();
    restTimer = emscripten_set_timeout(turnAfterRest, wait, nullptr);
}

void stepOnce() {
    if (!game || endShown) return;
    if (!game->step()) {
        endShown = true;
        stopRestTimer();
        emscripten_cancel_main_loop();
        tob::page::showEnded();
        return;
    }
    settle();
}

// Whatever the game will hear (touches, the mouse, keys, the page hidden, shown or
// resized) reaches SDL's queue first: it ends a rest. Runs as the event comes in. (SDL
// marks the end of each look at its queue with an event of its own, which says nothing
// happened: waking on it kept a page at rest asking for a frame at every timer turn.)
int wakeOnEvent(void*, SDL_Event* e) {
    if (e && e->type == SDL_POLLSENTINEL) return 0;
    if (resting && !endShown) keepTurning();
    return 0;
}

// A piece of the start, then the next in a task of its own; the turns once all are done.
void startSome(void*) {
    try {
        if (!starting->startSome()) {
            emscripten_set_timeout(startSome, 0, nullptr);
            return;
        }
    } catch (const std::exception& e) {
        starting.reset();
        std::cerr << "tobrenna: the game cannot start: " << e.what() << "\n";
        EM_ASM(
            {
                if (Module.tobrennaPage) Module.tobrennaPage.failed(UTF8ToString($0));
            },
            e.what());
        return;
    }
    game = std::move(starting);
    if (heldAtStart) game->hold(true);
    SDL_AddEventWatch(wakeOnEvent, nullptr);
    emscripten_set_main_loop(stepOnce, 0, 0);
}

int runHeadless(int argc, char** argv) {
    tob::CommandLine cl;
    if (auto status = tob::readCommandLine(argc, argv, "node tobrenna.js", cl)) return *status;
    if (!cl.headless) {
        std::cerr << "tobrenna: outside a page the browser version only runs scripts (--headless --script FILE)\n";
        return 2;
    }
    return tob::reportingErrors(
        [&] {
            tob::checkContentFolders(tob::defaultContentPaths());
            tob::Settings settings = cl.settingsFile.empty() ? tob::Settings{} : tob::Settings::load(cl.settingsFile);
            return tob::runHeadlessScript(cl, settings);
        },
        std::cerr);
}

}  // namespace

extern "C" {

// seed: digits from the page's address (?seed=N), or empty for a fresh random game.
// The game is made a piece at a time, one task each (see BrowserGame::startSome); its
// turns begin once it is ready.
EMSCRIPTEN_KEEPALIVE void tobrenna_start(const char* dataDir, const char* seed) {
    if (game || starting) return;
    std::uint64_t s = std::random_device{}();
    if (seed && *seed) {
        if (const std::optional<std::uint64_t> n = rt::readWholeNumber(seed)) s = *n;
    }
    starting = std::make_unique<tob::BrowserGame>(dataDir, s);
    emscripten_set_timeout(startSome, 0, nullptr);
}
// A turn while the page is hidden (no animation frames then).
EMSCRIPTEN_KEEPALIVE void tobrenna_step() { stepOnce(); }
// The page covers the game (held 1) or shows it again (0): the game's clock stands still
// meanwhile.
EMSCRIPTEN_KEEPALIVE void tobrenna_hold(int held) {
    heldAtStart = held != 0;  // for a game still on its way
    if (!game || endShown) return;
    game->hold(held != 0);
    keepTurning();
}
EMSCRIPTEN_KEEPALIVE void tobrenna_back() {
    if (!game || endShown) return;
    game->back();
    keepTurning();
}
// For the page's tests and the benchmark: the turns, display frames and drawings so far,
// as JSON (see BrowserGame::counts).
EMSCRIPTEN_KEEPALIVE const char* tobrenna_counts() {
    static std::string answer;
    answer = game ? game->counts() : std::string("null");
    return answer.c_str();
}
// The order the game needs the late pictures in (see BrowserGame::fetchOrder), and the
// page's word that one is in the content folder now.
EMSCRIPTEN_KEEPALIVE const char* tobrenna_fetch_order() {
    static std::string answer;
    answer = game ? game->fetchOrder() : std::string("[]");
    return answer.c_str();
}
EMSCRIPTEN_KEEPALIVE double tobrenna_fetch_order_mark() { return game ? double(game->fetchOrderMark()) : -1; }
EMSCRIPTEN_KEEPALIVE void tobrenna_file_arrived(const char* name) {
    if (!game || !name || endShown) return;
    game->fileArrived(name);
    keepTurning();
}
// For the page's tests: the control the last tap reached, by its dotted path ("" for none).
EMSCRIPTEN_KEEPALIVE const char* tobrenna_last_tap() {
    static std::string answer;
    answer = game ? game->lastTap() : std::string();
    return answer.c_str();
}
// For the page's tests: an object of the game by its dotted path, as JSON ({exists, shown, frame, text, bounds}).
EMSCRIPTEN_KEEPALIVE const char* tobrenna_describe(const char* path) {
    static std::string answer;
    answer = game && path ? game->describe(path) : std::string("null");
    return answer.c_str();
}
}

int main(int argc, char** argv) {
    // The content is packed into the module's own file system, whatever the current folder.
    setenv("TOBRENNA_CONTENT_DIR", "/content", 1);
    // Under node (web/pre.js tells) the module is the scripted driver.
    if (EM_ASM_INT({ return Module.tobrennaInNode ? 1 : 0; })) {
        const int rc = runHeadless(argc, argv);
        std::cout.flush();
        std::cerr.flush();
        emscripten_force_exit(rc);
        return rc;
    }
    // In a page: the page reads the saved progress and then calls tobrenna_start.
    EM_ASM({
        if (Module.tobrennaPage) Module.tobrennaPage.ready();
    });
    return 0;
}
