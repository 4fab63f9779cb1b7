// A small window with a few clips, for trying the front end by hand:
//   frontend_demo [--screenshot FILE --after MS] [--quit MS]
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/window_app.h"
#include "platform/content_location.h"
#include "runtime/library.h"
#include "runtime/read_number.h"

namespace {

// The names here are a contract with main, which looks up "Scene", then its children "star" and
// "button", and the button's "label"; renaming one means changing both places. Positions assume
// the 1280 by 800 stage made there. The star's points lie round its own origin, so turning the
// clip spins it in place.
const char* kDemoClips = R"({
  "Backdrop": { "graphics": [
      { "rect": [0, 0, 1280, 800], "fill": "#20324a" },
      { "rect": [40, 40, 1200, 720], "radius": 36, "fill": "#f3ead8", "stroke": "#c9a66b", "strokeWidth": 6 } ] },
  "Star": { "graphics": [
      { "polygon": [0,-90, 24,-30, 88,-28, 38,12, 56,74, 0,38, -56,74, -38,12, -88,-28, -24,-30],
        "fill": "#f2b632", "stroke": "#8a5a00", "strokeWidth": 4 } ] },
  "Button": {
    "graphics": [ { "rect": [0, 0, 320, 90], "radius": 45, "fill": "#3a7d44", "stroke": "#1d4023", "strokeWidth": 4 } ],
    "children": [ { "name": "label", "text": "Play – now",
                    "style": { "font": "display", "size": 40, "color": "#ffffff", "align": "center",
                               "width": 320, "height": 90 } } ] },
  "Scene": {
    "children": [
      { "name": "backdrop", "clip": "Backdrop" },
      { "name": "title", "text": "Tobrenna – the picture quiz",
        "style": { "font": "display", "size": 56, "color": "#20324a", "align": "center", "width": 1280, "height": 120 },
        "y": 70 },
      { "name": "body", "text": "Look closely at each picture, then pick the answer you think is right. Wrapped body text, centred in its box.",
        "style": { "font": "body", "size": 26, "color": "#333333", "align": "center", "wrap": true,
                   "width": 700, "height": 120 }, "x": 290, "y": 200 },
      { "name": "star", "clip": "Star", "x": 260, "y": 520 },
      { "name": "ring", "clip": "Ring", "x": 1020, "y": 520 },
      { "name": "button", "clip": "Button", "x": 480, "y": 560 } ] },
  "Ring": { "graphics": [
      { "ellipse": [-110, -80, 220, 160], "fill": "#6fa8dc80", "stroke": "#0b5394", "strokeWidth": 8 },
      { "line": [-90, 100, -30, 130, 30, 100, 90, 130], "stroke": "#0b5394", "strokeWidth": 10 } ] }
})";

// The first match decides: a value readNumber rejects gives the fallback, and later repeats of the
// flag are not tried. With "--after abc" the result is 500, the same as with no flag.
double numberAfter(int argc, char** argv, const char* flag, double fallback) {
    // Stopping one short of argc keeps argv[i + 1] a real argument, so a flag given last, with no
    // value, counts as absent.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return rt::readNumber(argv[i + 1]).value_or(fallback);
    return fallback;
}

// An empty result means the flag is absent, last, or followed by an empty argument; the caller
// cannot tell these apart.
std::string textAfter(int argc, char** argv, const char* flag) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return argv[i + 1];
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    rt::Library library;
    library.loadText(kDemoClips, "demo");
    library.checkComplete();
    // Declared before the stage and the clock, which are built on it, so that it is destroyed
    // after them.
    rt::EventLoop loop;
    rt::Stage stage(loop, 1280, 800);
    rt::ClipPtr scene = rt::Clip::create("scene", &library.get("Scene"), &library);
    stage.root().addChild(scene);

    rt::Clip* star = scene->child("star");
    rt::Clip* button = scene->child("button");
    button->buttonMode = true;
    // The label lies over the whole button; with its children out of the way, the pointer meets
    // the button itself.
    button->mouseChildren = false;
    int taps = 0;
    button->on(rt::ev::Click, "demo", [&](rt::Event&) {
        ++taps;
        button->child("label")->setText("Tapped " + std::to_string(taps) + "×");
    });
    // The button's shape starts at its origin, so it grows right and down: 320 by 90 becomes 336
    // by 94.5.
    button->on(rt::ev::MouseOver, "demo", [&](rt::Event&) { button->setScale(1.05); });
    button->on(rt::ev::MouseOut, "demo", [&](rt::Event&) { button->setScale(1.0); });

    rt::FrameClock clock(loop, 30, [&] {
        // Turned before the stage's frame runs; at 3 degrees a call, a full turn takes 120 calls.
        star->setRotation(star->rotation() + 3);
        stage.frame();
    });

    tob::Lifecycle lifecycle;
    lifecycle.keyDown.attach("demo", [&](tob::KeyEvent& e) {
        if (e.key == tob::Key::Back) lifecycle.exitApp();
    });
    const tob::ScreenFacts facts = tob::queryScreenFacts();
    std::printf("screen: %.0f dpi, %d pixels wide\n", facts.dpi, facts.resolutionX);

    tob::WindowAppOptions options;
    options.title = "Tobrenna front end demo";
    options.screenshotPath = textAfter(argc, argv, "--screenshot");
    if (!options.screenshotPath.empty()) {
        // Read only when a screenshot is asked for, so --after alone does nothing; a negative time
        // leaves the option's default.
        const double after = numberAfter(argc, argv, "--after", 500);
        if (after >= 0) options.screenshotAfter = rt::Duration(after);
    }
    // The fallback of -1 stands for no time limit given: only zero or more sets quitAfter, so
    // "--quit 0" still counts.
    if (const double quit = numberAfter(argc, argv, "--quit", -1); quit >= 0) options.quitAfter = rt::Duration(quit);
    const rt::ContentPaths paths = tob::contentBesideExecutable();
    return tob::runWindowApp(options, loop, stage, lifecycle, paths, [&] { loop.afterEvent(); }, {});
}
