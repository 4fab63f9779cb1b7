/*
 * Bridges C++ calls to JavaScript through Emscripten's EM_ASM macros; calls on the page's own
 * object, Module.tobrennaPage, do nothing when it is absent.
 */
#include "web/page.h"

#include <emscripten.h>

namespace tob::page {

void persistStore() {
    EM_ASM({
        if (Module.tobrennaPage) Module.tobrennaPage.persist();
    });
}

void showEnded() {
    EM_ASM({
        if (Module.tobrennaPage) Module.tobrennaPage.ended();
    });
}

void titleShown() {
    EM_ASM({
        if (Module.tobrennaPage) Module.tobrennaPage.titleShown();
    });
}

void describeScreen(const std::string& text) {
    // C++ hands over a pointer into the module's memory; UTF8ToString makes a JavaScript string of
    // it while text still lives.
    EM_ASM(
        {
            if (Module.tobrennaPage) Module.tobrennaPage.describeScreen(UTF8ToString($0));
        },
        text.c_str());
}

double soundClockMs() {
    // currentTime is in seconds, hence the 1000: 2.5 becomes 2500 ms.
    return EM_ASM_DOUBLE({
        var audio = Module.SDL2 && Module.SDL2.audioContext;
        return audio ? audio.currentTime * 1000 : performance.now();
    });
}

void makeDrawingContext() {
    EM_ASM({
        // The attributes SDL's WebGL renderer asks for; the page adds the kept pixels.
        try {
            Module.canvas.getContext('webgl', {alpha: false, depth: true, stencil: false, antialias: false});
        } catch (e) {
            // the renderer's own request finds out
        }
    });
}

double screenDpi() {
    // A ratio missing or 0 counts as 1 and gives 96; 2 gives 192.
    return EM_ASM_DOUBLE({
        var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
        return ratio * 96;
    });
}

void openLink(const char* url) {
    EM_ASM(
        {
            if (Module.tobrennaPage) Module.tobrennaPage.openLink(UTF8ToString($0));
        },
        url);
}

}  // namespace tob::page
