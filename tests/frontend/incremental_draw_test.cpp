// Drawing only what changed gives the very pixels of drawing everything: each change
// to a stage drawn by a renderer that keeps its output is compared with a renderer
// that clears and draws all of it every time. Both ways of keeping the output are
// tried: the software renderer's own memory, and the kept canvas of a renderer whose
// output forgets (as an accelerated window's back buffer does), forced on here.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/stage_renderer.h"
#include "runtime/library.h"
#include "scene_fixture.h"

namespace {

namespace fs = std::filesystem;

// A software renderer drawing into memory that stays between draws, as a window's does.
struct Canvas {
    // Each member is built from the one before it, the SDL renderer from the surface and the stage
    // renderer from the SDL renderer, so the fields must stay declared in that order.
    Canvas(int w, int h, const rt::ContentPaths& paths, bool incremental, bool keptCanvas = false)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          sdl(SDL_CreateSoftwareRenderer(surface)),
          renderer(std::make_unique<tob::StageRenderer>(sdl, paths)) {
        renderer->setIncremental(incremental);
        renderer->setKeptCanvas(keptCanvas);
        // Log lines are dropped; the tests judge by pixels and by the counts of drawn rectangles.
        renderer->setLog([](const std::string&) {});
    }
    // The output forgets what it showed: with a kept canvas, nothing may depend on it.
    void scribble() { SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255)); }
    // Takes things down in the reverse order of their making. The stage renderer is reset by hand
    // because a member is otherwise destroyed only after this body, when the SDL renderer it was
    // given would already be gone. The surface goes last, as the SDL renderer draws into it.
    ~Canvas() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    // Draws the stage at the surface's full size and returns a copy of the pixels, so a result
    // stays as it was when the canvas is drawn or scribbled on again.
    std::vector<std::uint32_t> draw(rt::Stage& stage) {
        renderer->draw(stage, surface->w, surface->h);
        // SDL may queue its drawing commands; without the flush the surface could still hold the
        // earlier picture when it is read below.
        SDL_RenderFlush(sdl);
        std::vector<std::uint32_t> px(size_t(surface->w) * size_t(surface->h));
        // Copied row by row because a surface's pitch may be longer than its visible row: at a
        // width of 400 each copy takes 1600 bytes, wherever the next row starts.
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&px[size_t(y) * size_t(surface->w)], static_cast<char*>(surface->pixels) + y * surface->pitch,
                        size_t(surface->w) * 4);
        return px;
    }
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<tob::StageRenderer> renderer;
};

// Pixels that differ, as "x,y" of the first few, for a readable failure.
std::string differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int w) {
    std::string out;
    int n = 0;
    // Only the lower three bytes, the colours, are compared; the top byte of ARGB8888 is alpha and
    // does not count here.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if ((a[i] & 0xffffff) != (b[i] & 0xffffff)) {
            // The index is turned back into a position: at a width of 400, index 805 becomes
            // "5,2". Six positions are listed at most, while the count goes on over all of them.
            if (n < 6) out += std::to_string(int(i) % w) + "," + std::to_string(int(i) / w) + " ";
            ++n;
        }
    // An empty result means equal pictures, which is what the tests compare with.
    return n == 0 ? "" : std::to_string(n) + " pixels differ, at " + out;
}

// One scene with something for each kind of change: shapes, a text, pictures, a clip that starts
// hidden, and a panel with a child. Later children lie on top, so "underneath" at 230,90 is
// covered by "panel", which reaches from 190,60 to 310,170. The clips with several frames stop on
// their first, so nothing moves unless a test moves it.
const char* kScene = R"({
  "Back": {"graphics": [{"rect": [0, 0, 320, 200], "fill": "#203040"}]},
  "Box": {"graphics": [{"rect": [0, 0, 60, 40], "radius": 12, "fill": "#c08040", "stroke": "#ffffff", "strokeWidth": 3}]},
  "Star": {"graphics": [{"polygon": [0,-30, 8,-10, 29,-9, 12,4, 18,24, 0,12, -18,24, -12,4, -29,-9, -8,-10],
                         "fill": "#f2b632", "stroke": "#8a5a00", "strokeWidth": 2}]},
  "Pic": {"frames": 2, "scripts": {"1": "stop"},
          "graphics": [{"image": "pics/%03d.png", "box": [0, 0, 70, 50]}]},
  "Flip": {"frames": 3, "scripts": {"1": "stop"},
           "graphics": [{"rect": [0, 0, 40, 30], "fill": "#30c060", "frames": [1, 1]},
                        {"ellipse": [0, 0, 50, 36], "fill": "#6fa8dc80", "frames": [2, 3],
                         "to": {"ellipse": [5, 5, 20, 20]}}]},
  "Panel": {"graphics": [{"rect": [0, 0, 120, 110], "fill": "#405878"}],
            "children": [{"name": "inner", "clip": "Box", "x": 30, "y": 40, "scaleX": 0.8, "scaleY": 0.8}]},
  "Top": {"children": [
      {"name": "back", "clip": "Back"},
      {"name": "box", "clip": "Box", "x": 20, "y": 20},
      {"name": "star", "clip": "Star", "x": 130, "y": 45},
      {"name": "pic", "clip": "Pic", "x": 40, "y": 110},
      {"name": "flip", "clip": "Flip", "x": 130, "y": 140},
      {"name": "shy", "clip": "Box", "x": 250, "y": 10, "visible": false},
      {"name": "underneath", "clip": "Star", "x": 230, "y": 90},
      {"name": "label", "text": "Hello", "x": 10, "y": 168,
       "style": {"font": "body", "size": 18, "color": "#ffffff", "width": 150, "height": 28}},
      {"name": "panel", "clip": "Panel", "x": 190, "y": 60}]}
})";

// One named change to the scene. The library is passed along for the changes that create new
// clips. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct ChangeCase {
    const char* name;
    std::function<void(rt::Clip& top, rt::Library& library)> change;
};

// googletest finds this by the argument's type and prints the name in a failure instead of the raw
// bytes of the struct; for that it has to stay in the same namespace as ChangeCase.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// A change, and whether the kept canvas is drawn into.
using DrawCase = std::tuple<ChangeCase, bool>;

// The files a scene with pictures needs, in a directory of their own. It is no googletest fixture
// itself, so that it can be joined to a parameterised one below without a second Test base.
class DrawFixture {
protected:
    // The process id in the directory's name keeps test processes that run side by side from
    // writing or deleting each other's pictures.
    void SetUp() {
        dir = fs::temp_directory_path() / ("tob-incremental-" + std::to_string(::getpid()));
        fs::create_directories(dir / "pics");
        // Pictures with detail, so a picture stretched differently would show.
        for (int n = 1; n <= 2; ++n) {
            // 37 by 23 is neither the size nor the shape of the 70 by 50 box the scene shows it
            // in, so the picture is always resampled.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_NE(s, nullptr);
            // The colour depends on the position and on the picture's number, so a shifted part or
            // the wrong picture shows in the comparison. At x 10, y 3 the first picture has red
            // 70, green 33 and blue 45 (10 ^ 3 is 9, times 5); the second has 140, 33 and 90.
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] =
                        0xff000000u | std::uint32_t(x * 7 * n % 256) << 16 | std::uint32_t(y * 11 % 256) << 8 |
                        std::uint32_t((x ^ y) * 5 * n % 256);
            // The names must match the scene's "pics/%03d.png": frame 1 shows 001.png and frame 2
            // shows 002.png.
            ASSERT_EQ(IMG_SavePNG(s, (dir / ("pics/00" + std::to_string(n) + ".png")).c_str()), 0);
            SDL_FreeSurface(s);
        }
        // Two roots: the pictures made above, and the built content, which holds the fonts for the
        // label.
        paths.roots = {dir.string(), TOBRENNA_TEST_CONTENT_DIR};
    }
    // googletest calls this even when an assertion in SetUp failed, so a half-filled directory is
    // removed too.
    void TearDown() { fs::remove_all(dir); }
    fs::path dir;
    rt::ContentPaths paths;
};

// Joins the files to the parameters: each test instance gets one change and one way of keeping the
// output.
class IncrementalDrawTest : public DrawFixture, public ::testing::TestWithParam<DrawCase> {
protected:
    // The forwarding is needed: DrawFixture's functions are not virtual and googletest calls only
    // those of its own Test class. Without an override here, the two inherited names would also be
    // ambiguous to a caller.
    void SetUp() override { DrawFixture::SetUp(); }
    void TearDown() override { DrawFixture::TearDown(); }
};

// Goes through the life of one change: a first draw of everything, a draw with nothing to do, the
// change, its redraw, and again a draw with nothing to do. Both canvases look at the same stage,
// so any difference comes from how they draw it.
TEST_P(IncrementalDrawTest, GivesThePixelsOfAFullRedraw) {
    const auto& [change, keptCanvas] = GetParam();
    // The stage is 320 by 200 and the output 400 by 250, a factor of 1.25: a box moved from x 20
    // to 27.4 lands at pixel 34.25 and has to be blended the same way in both canvases.
    scenefix::Scene scene(kScene, 320, 200);
    // Stretched, so copies and shapes land between the stage's units.
    Canvas kept(400, 250, paths, true, keptCanvas), full(400, 250, paths, false);
    // Makes sure the requested way is really in use; otherwise the kept canvas half of the cases
    // could pass while testing the other way twice.
    ASSERT_EQ(kept.renderer->drawsIntoKeptCanvas(), keptCanvas);
    // The starting pictures must be equal in every byte, alpha included, so that a later
    // difference can be put down to the change.
    ASSERT_EQ(kept.draw(scene.stage), full.draw(scene.stage));
    EXPECT_EQ(kept.renderer->drawnRects(), 1u) << "the first draw draws everything";
    // This draw also sets the baseline: as it draws nothing, whatever is drawn after the change is
    // drawn because of the change.
    kept.draw(scene.stage);
    EXPECT_EQ(kept.renderer->drawnRects(), 0u) << "nothing changed, nothing drawn";

    change.change(*scene.clip, scene.library);
    // Only for the kept canvas. Without one the surface itself is the memory of what was drawn,
    // and painting over it would destroy pixels the renderer rightly counts on.
    if (keptCanvas) kept.scribble();
    const std::vector<std::uint32_t> after = kept.draw(scene.stage);
    // Each case has to cause some drawing, so a change that has no effect on the scene cannot pass
    // unnoticed.
    EXPECT_GT(kept.renderer->drawnRects(), 0u);
    EXPECT_EQ(differences(after, full.draw(scene.stage), 400), "");
    // Once drawn, a change must be forgotten; a renderer that kept it marked would go on redrawing
    // the same place at every draw.
    kept.draw(scene.stage);
    EXPECT_EQ(kept.renderer->drawnRects(), 0u) << "the change is drawn once";
}

// Finds a clip by its path from the top, with dots leading into children as in "panel.inner". The
// result is not checked, so the path must exist in the scene at that moment.
rt::Clip& at(rt::Clip& top, const char* path) { return *top.find(path); }

// Each case runs on a scene of its own, so the changes do not add up. A change of place or shape
// touches two areas, the one left and the one taken: "Move" must restore the back where the box
// was at x 20 and draw the box at 27.4. In "MoveOntoAnother" the box comes to lie below the
// picture, which must stay on top of it.
const ChangeCase kChanges[] = {
        ChangeCase{"Move", [](rt::Clip& top, rt::Library&) { at(top, "box").setX(at(top, "box").x() + 7.4); }},
        ChangeCase{"MoveOntoAnother", [](rt::Clip& top, rt::Library&) { at(top, "box").setY(100); }},
        ChangeCase{"Scale", [](rt::Clip& top, rt::Library&) { at(top, "star").setScale(1.4); }},
        ChangeCase{"Rotate", [](rt::Clip& top, rt::Library&) { at(top, "star").setRotation(25); }},
        ChangeCase{"Hide", [](rt::Clip& top, rt::Library&) { at(top, "box").setVisible(false); }},
        ChangeCase{"Show", [](rt::Clip& top, rt::Library&) { at(top, "shy").setVisible(true); }},
        ChangeCase{"FrameChange", [](rt::Clip& top, rt::Library&) { at(top, "flip").gotoAndStop(2); }},
        ChangeCase{"MovingGraphicFrame", [](rt::Clip& top, rt::Library&) { at(top, "flip").gotoAndStop(3); }},
        ChangeCase{"TextChange", [](rt::Clip& top, rt::Library&) { at(top, "label").setText("A longer hello"); }},
        ChangeCase{"TextEmptied", [](rt::Clip& top, rt::Library&) { at(top, "label").setText(""); }},
        ChangeCase{"TextColour",
                   [](rt::Clip& top, rt::Library&) {
                       // The style is copied and set as a whole, so font, size and box stay the
                       // same and the colour alone differs.
                       rt::TextStyle red = *at(top, "label").textStyle();
                       red.color = {255, 0, 0, 255};
                       at(top, "label").setTextStyle(red);
                   }},
        ChangeCase{"ChildAdded",
                   [](rt::Clip& top, rt::Library& lib) {
                       // Added last, the new star lies above everything else in the scene.
                       rt::ClipPtr c = rt::Clip::create("extra", &lib.get("Star"), &lib);
                       c->setX(100);
                       c->setY(100);
                       top.addChild(c);
                   }},
        ChangeCase{"ChildRemoved", [](rt::Clip& top, rt::Library&) { top.removeChild(&at(top, "star")); }},
        ChangeCase{"ChildRemovedFromPanel", [](rt::Clip& top, rt::Library&) { at(top, "panel").removeChild(&at(top, "panel.inner")); }},
        ChangeCase{"BroughtToTheTop",
                   [](rt::Clip& top, rt::Library&) {
                       // The pointer is taken before the removal so that the clip stays alive
                       // until it is added again. Only the order changes, not the position: the
                       // star comes out from under the panel.
                       rt::ClipPtr c = top.childPtr("underneath");
                       top.removeChild(c.get());
                       top.addChild(c);
                   }},
        ChangeCase{"Alpha", [](rt::Clip& top, rt::Library&) { at(top, "box").setAlpha(0.45); }},
        ChangeCase{"PressedLook", [](rt::Clip& top, rt::Library&) { at(top, "panel").setPressedLook(true); }},
        ChangeCase{"ContainerAlpha", [](rt::Clip& top, rt::Library&) { at(top, "panel").setAlpha(0.6); }},
        ChangeCase{"PictureSwap", [](rt::Clip& top, rt::Library&) { at(top, "pic").gotoAndStop(2); }},
        ChangeCase{"UnderAnOpaquePanel", [](rt::Clip& top, rt::Library&) { at(top, "underneath").setRotation(40); }},
        ChangeCase{"InsideAPanelThatMoves", [](rt::Clip& top, rt::Library&) { at(top, "panel").setX(at(top, "panel").x() - 33.3); }},
        ChangeCase{"ChildOfAPanel", [](rt::Clip& top, rt::Library&) { at(top, "panel.inner").setX(at(top, "panel.inner").x() + 12); }},
        ChangeCase{"PanelHidden", [](rt::Clip& top, rt::Library&) { at(top, "panel").setVisible(false); }},
        ChangeCase{"ReplacedAtTheSameAddress",
                   [](rt::Clip& top, rt::Library& lib) {
                       // The old clip is destroyed first: the new one may reuse its memory.
                       top.removeChild(&at(top, "star"));
                       // Same name, other shape and place: a renderer that knows clips by address
                       // or name alone would take this box for the star it drew before.
                       rt::ClipPtr c = rt::Clip::create("star", &lib.get("Box"), &lib);
                       c->setX(200);
                       c->setY(20);
                       top.addChild(c);
                   }}};

// Every change runs twice, with and without the kept canvas.
INSTANTIATE_TEST_SUITE_P(Changes, IncrementalDrawTest,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<DrawCase>& i) {
                             // Gives names such as "Move" and "Move_KeptCanvas". The suffix is
                             // needed because googletest demands a different name for each
                             // instance of a suite.
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "_KeptCanvas" : "");
                         });

// The panel is moved while it is hidden, and a draw in between gives the renderer the chance to
// pass over the change and forget it. The plain tests can share the suite's name with the fixture
// above, since the parameterised suite is registered with the prefix "Changes/".
TEST(IncrementalDrawTest, ChangesWhileHiddenShowWhenShownAgain) {
    for (bool keptCanvas : {false, true}) {
        SCOPED_TRACE(keptCanvas ? "kept canvas" : "the output's own pixels");
        scenefix::Scene scene(kScene, 320, 200);
        rt::ContentPaths paths{{TOBRENNA_TEST_CONTENT_DIR}};
        Canvas kept(320, 200, paths, true, keptCanvas), full(320, 200, paths, false);
        kept.draw(scene.stage);
        rt::Clip& panel = *scene.clip->find("panel");
        panel.setVisible(false);
        kept.draw(scene.stage);
        // The panel goes from x 190 to 150 and its child from 30 to 70; none of this is visible at
        // the next draw, but all of it must be there once the panel is shown.
        panel.child("inner")->setX(70);
        panel.setX(150);
        kept.draw(scene.stage);
        panel.setVisible(true);
        if (keptCanvas) kept.scribble();
        EXPECT_EQ(differences(kept.draw(scene.stage), full.draw(scene.stage), 320), "");
    }
}

// The test scene on a larger output, an opaque cover over all of it, drawn once.
struct CoveredScene {
    // The cover is put on the stage before the first draw, so the kept picture starts out with the
    // scene already hidden.
    explicit CoveredScene(bool keptCanvas)
        : kept(400, 250, paths(), true, keptCanvas),
          full(400, 250, paths(), false),
          cover(rt::Clip::create("cover", &scene.library.get("Back"), &scene.library)),
          top(*scene.clip) {
        scene.stage.root().addChild(cover);
        kept.draw(scene.stage);
    }
    // A static object, so the reference handed on through Canvas stays valid for as long as any
    // renderer may use it.
    static const rt::ContentPaths& paths() {
        static const rt::ContentPaths p{{TOBRENNA_TEST_CONTENT_DIR}};
        return p;
    }
    // Declared first because the cover and `top` are initialised from it: members are built in the
    // order of their declaration, whatever order the constructor lists them in.
    scenefix::Scene scene{kScene, 320, 200};
    Canvas kept, full;
    rt::ClipPtr cover;
    rt::Clip& top;
};

// What plays under an opaque panel over the whole stage (a full-screen ad over the
// result panel, say) changes no pixel, and so draws nothing; once the panel goes, all of
// it shows as it now is.
TEST(IncrementalDrawTest, ChangesHiddenUnderAnOpaqueCoverDrawNothing) {
    for (bool keptCanvas : {false, true}) {
        SCOPED_TRACE(keptCanvas ? "kept canvas" : "the output's own pixels");
        CoveredScene covered(keptCanvas);
        scenefix::Scene& scene = covered.scene;
        Canvas &kept = covered.kept, &full = covered.full;
        rt::ClipPtr& cover = covered.cover;
        rt::Clip& top = covered.top;
        // The changes are not undone, so they pile up under the cover and must all come out
        // together later.
        const std::function<void()> hiddenChanges[] = {
            [&] { top.find("box")->setX(top.find("box")->x() + 31); },
            [&] { top.find("flip")->gotoAndStop(3); },
            [&] { top.find("label")->setText("Under the cover"); },
            [&] { top.find("panel.inner")->setRotation(30); },
            [&] { top.find("star")->setAlpha(0.5); },
        };
        // Drawn after each change, since drawnRects speaks of the latest draw alone: a change that
        // draws when it should not is caught by itself.
        for (const auto& change : hiddenChanges) {
            change();
            kept.draw(scene.stage);
            EXPECT_EQ(kept.renderer->drawnRects(), 0u);
        }
        EXPECT_EQ(differences(kept.draw(scene.stage), full.draw(scene.stage), 400), "");
        // At x 120 the cover leaves the stage's first 120 units open. The box, moved from 20 to
        // 51, spans 51 to 111 and appears whole, while the label, from 10 to 160, is cut by the
        // cover's edge.
        cover->setX(120);  // the cover moves half away: what changed under it shows
        if (keptCanvas) kept.scribble();
        EXPECT_EQ(differences(kept.draw(scene.stage), full.draw(scene.stage), 400), "");
        top.find("box")->setX(top.find("box")->x() - 31);  // half under the cover now, half not
        EXPECT_EQ(differences(kept.draw(scene.stage), full.draw(scene.stage), 400), "");
        // Reads the count of the kept canvas's last draw: a change in the open part must be drawn
        // again although the cover is still there.
        EXPECT_GT(kept.renderer->drawnRects(), 0u);
        scene.stage.root().removeChild(cover.get());
        EXPECT_EQ(differences(kept.draw(scene.stage), full.draw(scene.stage), 400), "");
    }
}

// Below a cover over all of the output nothing is looked at while it stays; each way of
// it ceasing to hide shows everything below as it now is.
TEST(IncrementalDrawTest, WhatAFullCoverHidSinceShowsAsItIsWhenUncovered) {
    // Different ways for a cover to stop hiding, some by very little: moved to x 1 it opens a
    // strip 1.25 output pixels wide, and scaled to 0.9 it ends at 288 of 320 units, which leaves
    // 40 pixels open on the right.
    const std::pair<const char*, std::function<void(rt::Clip & cover, rt::Clip & root)>> uncoverings[] = {
        {"removed", [](rt::Clip& cover, rt::Clip& root) { root.removeChild(&cover); }},
        {"hidden", [](rt::Clip& cover, rt::Clip&) { cover.setVisible(false); }},
        {"translucent", [](rt::Clip& cover, rt::Clip&) { cover.setAlpha(0.5); }},
        {"moved a pixel", [](rt::Clip& cover, rt::Clip&) { cover.setX(1); }},
        {"shrunk", [](rt::Clip& cover, rt::Clip&) { cover.setScaleX(0.9); }},
    };
    for (const auto& [how, uncover] : uncoverings)
        for (bool keptCanvas : {false, true}) {
            SCOPED_TRACE(std::string(how) + (keptCanvas ? ", kept canvas" : ""));
            CoveredScene covered(keptCanvas);
            scenefix::Scene& scene = covered.scene;
            Canvas &kept = covered.kept, &full = covered.full;
            rt::ClipPtr& cover = covered.cover;
            rt::Clip& top = covered.top;
            // Changes of several kinds pile up before the draw, among them a removal, after which
            // the renderer can no longer find the star to learn where it was.
            top.find("box")->setX(top.find("box")->x() + 31);
            top.find("panel.inner")->setRotation(30);
            top.find("label")->setText("Under the cover");
            top.removeChild(top.find("star"));
            kept.draw(scene.stage);
            ASSERT_EQ(kept.renderer->drawnRects(), 0u);
            // A second change after a draw that skipped everything: having passed over the scene
            // once must not make the renderer treat it as up to date.
            top.find("flip")->gotoAndStop(3);
            kept.draw(scene.stage);
            ASSERT_EQ(kept.renderer->drawnRects(), 0u);
            // Only the cover itself changes here, yet everything that happened below since the
            // first draw has to show wherever it is now open.
            uncover(*cover, scene.stage.root());
            if (keptCanvas) kept.scribble();
            EXPECT_EQ(differences(kept.draw(scene.stage), full.draw(scene.stage), 400), "");
        }
}

// The output has the stage's own size here, so stage units and output pixels are the same and the
// label's box can be compared with the drawn area directly.
TEST(IncrementalDrawTest, ATextChangeRedrawsAboutTheTextAlone) {
    scenefix::Scene scene(kScene, 320, 200);
    rt::ContentPaths paths{{TOBRENNA_TEST_CONTENT_DIR}};
    Canvas kept(320, 200, paths, true);
    kept.draw(scene.stage);
    scene.clip->find("label")->setText("Bye");
    kept.draw(scene.stage);
    // Adds up the areas of the drawn rectangles. The limit is 156 by 34, or 5304 pixels, out of
    // the 64000 of the whole stage.
    long long drawn = 0;
    for (const SDL_Rect& r : kept.renderer->drawnRectList()) drawn += (long long)r.w * r.h;
    // Without this, a renderer that missed the change and drew nothing would meet the limit below.
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, (150 + 6) * (28 + 6)) << "the text's box and a margin, not the stage";
}

// Checks both sides of the text cache: a text on screen stays in it through draws that have
// nothing to do, and a hidden one leaves it.
TEST(IncrementalDrawTest, ATextOnScreenIsKeptWhileNothingChanges) {
    scenefix::Scene scene(kScene, 320, 200);
    rt::ContentPaths paths{{TOBRENNA_TEST_CONTENT_DIR}};
    Canvas kept(320, 200, paths, true);
    kept.draw(scene.stage);
    const size_t texts = kept.renderer->cachedTexts();
    ASSERT_GT(texts, 0u);
    // None of these draws paints the text, so a cache that went only by the last time a text was
    // painted would drop it here.
    for (int i = 0; i < 300; ++i) kept.draw(scene.stage);  // five seconds at rest
    EXPECT_EQ(kept.renderer->cachedTexts(), texts) << "a text still shown is not made again when next drawn";
    scene.clip->find("label")->setVisible(false);
    // The hidden text need not go at once; it must be gone by the end of these draws, so that
    // texts no longer shown do not pile up.
    for (int i = 0; i < 300; ++i) kept.draw(scene.stage);
    EXPECT_LT(kept.renderer->cachedTexts(), texts) << "a hidden text is let go";
}

TEST(IncrementalDrawTest, ANewSizeOrLostPixelsDrawEverything) {
    scenefix::Scene scene(kScene, 320, 200);
    rt::ContentPaths paths{{TOBRENNA_TEST_CONTENT_DIR}};
    Canvas kept(320, 200, paths, true);
    kept.draw(scene.stage);
    // Stands for pixels that were lost: the stage has not changed, so only this call can make the
    // next draw paint everything.
    kept.renderer->redrawAll();
    kept.draw(scene.stage);
    ASSERT_EQ(kept.renderer->drawnRects(), 1u);
    EXPECT_EQ(kept.renderer->drawnRectList()[0].w, 320);
    // Calls the renderer directly because Canvas::draw always uses the surface's own size. The
    // rectangle is then 160 wide although the stage is still 320: drawn rectangles are in output
    // pixels.
    kept.renderer->draw(scene.stage, 160, 100);
    ASSERT_EQ(kept.renderer->drawnRects(), 1u);
    EXPECT_EQ(kept.renderer->drawnRectList()[0].w, 160);
}

}  // namespace

// Change tracking passes over what says it did not change: a long run of changes of
// every kind, some drawn one at a time and some together, clips taken out and kept
// aside over draws, put back where they were or elsewhere, over and under a cover
// that comes and goes, must still give the pixels of a full redraw at every draw.
TEST(IncrementalDrawTest, ARunOfMixedChangesAgreesWithFullRedraws) {
    for (bool keptCanvas : {false, true}) {
        SCOPED_TRACE(keptCanvas ? "kept canvas" : "the output's own pixels");
        scenefix::Scene scene(kScene, 320, 200);
        rt::ContentPaths paths{{TOBRENNA_TEST_CONTENT_DIR}};
        Canvas kept(320, 200, paths, true, keptCanvas), full(320, 200, paths, false);
        rt::Clip& top = *scene.clip;
        rt::Clip& panel = *top.find("panel");
        rt::ClipPtr cover = rt::Clip::create("cover", &scene.library.get("Back"), &scene.library);
        // Holds one clip at a time; while it is set, it keeps that clip alive outside the scene.
        rt::ClipPtr aside;  // a clip taken out, kept for a while
        const char* names[] = {"box", "star", "flip", "label", "underneath", "panel.inner"};
        // A fixed seed, set anew for each way of keeping the output, so both go through the same
        // run and a failing step can be repeated.
        std::uint32_t seed = 12345;
        // A small generator giving 0 to n - 1; n must not be 0. The multiplication wraps at 32
        // bits on purpose, and the lowest 8 bits are dropped because in such a generator they
        // repeat after short periods.
        auto next = [&seed](std::uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        kept.draw(scene.stage);
        for (int step = 0; step < 400; ++step) {
            // One to three changes between two draws, so that changes also meet each other before
            // they are drawn.
            for (std::uint32_t k = 0, changes = 1 + next(3); k < changes; ++k) {
                // May be null, as when the clip has been taken aside; the cases that use it test
                // for that first.
                rt::Clip* c = top.find(names[next(6)]);
                switch (next(9)) {
                    case 0:
                        // Moves by a whole number of units from -20 to 20; 0 is possible and then
                        // nothing changes.
                        if (c) c->setX(c->x() + double(next(41)) - 20);
                        break;
                    case 1:
                        if (c) c->setVisible(!c->visible());
                        break;
                    case 2:
                        // Frames count from 1: with 3 frames, next gives 0 to 2 and the clip goes
                        // to frame 1, 2 or 3.
                        if (c && c->totalFrames() > 1) c->gotoAndStop(int(1 + next(std::uint32_t(c->totalFrames()))));
                        break;
                    case 3:
                        if (rt::Clip* label = top.find("label")) label->setText("Step " + std::to_string(step));
                        break;
                    case 4:  // taken out; back later
                        if (c && !aside) {
                            // Must come before the removal: the parent may hold the last
                            // reference, and c would then be gone.
                            aside = c->shared_from_this();
                            c->parent()->removeChild(c);
                        }
                        break;
                    case 5:  // put back, on top of the panel or of the scene
                        // The clip may come back in another container than the one it left, with
                        // its position now counted from there.
                        if (aside) {
                            (next(2) ? panel : top).addChild(aside);
                            // Frees the place for the next clip to be taken out.
                            aside.reset();
                        }
                        break;
                    case 6:  // taken out and put back at once: on top of its container
                        if (c) c->parent()->addChild(c->shared_from_this());
                        break;
                    case 7:
                        if (cover->parent())
                            scene.stage.root().removeChild(cover.get());
                        else
                            scene.stage.root().addChild(cover);
                        break;
                    case 8:
                        // At 0.5 the panel no longer hides what lies under it; back at 1.0 it does
                        // again.
                        panel.setAlpha(next(2) ? 1.0 : 0.5);
                        break;
                }
            }
            const std::string diff = differences(kept.draw(scene.stage), full.draw(scene.stage), 320);
            // Stops at the first bad step: the kept pixels carry over from draw to draw, so later
            // differences could be mere remains of this one.
            ASSERT_EQ(diff, "") << "at step " << step;
        }
    }
}
