// The stage renderer keeps each drawn shape between draws, as the pixels it covers
// (filled) or as its triangles, and the textures translucent fills are copied from.
// What it draws must not change for that: kept shapes match the triangles drawn
// afresh, a change of frame, colour, opacity, scale, turn or text shows on the next
// draw, and the memory kept stays within its bounds.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/stage_renderer.h"
#include "runtime/library.h"
#include "scene_fixture.h"

namespace {

using scenefix::Picture;
using scenefix::Rgb;
using scenefix::Scene;

// Draws small scenes described in JSON through the stage renderer into memory and checks the
// pixels read back, along with the renderer's own counters. A Canvas keeps one renderer alive, so
// a test draws a Scene once to fill the cache and again to draw from it, and may change the clip
// in between. The parameterised suites run tables of scenes, one comparing whole pictures through
// compare and the other sampling chosen pixels through expectColour. The remaining tests watch how
// many shapes, texts and solid colours are kept, and how often shapes are rasterized.
bool unlike(Rgb p, Rgb q, int tolerance) {
    return std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance;
}

// Pixels where two pictures differ by more than tolerance in some channel.
int differing(const Picture& a, const Picture& b, int tolerance) {
    // The loops take their size from the first picture, and at() checks no bounds, so both
    // pictures must have the same size.
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (unlike(a.at(x, y), b.at(x, y), tolerance)) ++n;
    return n;
}

// How a picture compares with the one wanted: the pixels that differ, how many of
// them lie away from any edge of the wanted picture (a pixel whose neighbour has a
// clearly other colour), and how many edge pixels there are.
struct Likeness {
    // A pixel counted in awayFromEdges is counted in differing too, so awayFromEdges is never the
    // larger.
    int differing = 0, awayFromEdges = 0, edges = 0;
};

// Works in two passes because the second looks at neighbours on all sides, to the right and below
// as well, so the edge map has to be complete first. Both pictures must have the same size.
Likeness compare(const Picture& want, const Picture& got, int tolerance) {
    std::vector<char> edge(want.px.size(), 0);
    Likeness l;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x) {
            const Rgb c = want.at(x, y);
            bool e = false;
            // The edge threshold is fixed at 40 and does not follow the tolerance argument: a step
            // of 40 in a channel is no edge, 41 is. The test is symmetric, so both sides of a
            // border are marked. With black up to column 9 and white from column 10, columns 9 and
            // 10 are edges.
            if (x > 0) e = e || unlike(c, want.at(x - 1, y), 40);
            if (x + 1 < want.w) e = e || unlike(c, want.at(x + 1, y), 40);
            if (y > 0) e = e || unlike(c, want.at(x, y - 1), 40);
            if (y + 1 < want.h) e = e || unlike(c, want.at(x, y + 1), 40);
            edge[size_t(y) * size_t(want.w) + size_t(x)] = e;
            l.edges += e;
        }
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x) {
            if (!unlike(want.at(x, y), got.at(x, y), tolerance)) continue;
            ++l.differing;
            bool near = false;
            // Searches the 3 by 3 block around the pixel, itself included, and stops at the first
            // edge found. With edges in columns 9 and 10, differences in columns 8 to 11 count as
            // near.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The bounds come first, so that short-circuiting keeps the index inside the
                    // map for pixels on the border.
                    near = nx >= 0 && ny >= 0 && nx < want.w && ny < want.h &&
                           edge[size_t(ny) * size_t(want.w) + size_t(nx)];
                }
            l.awayFromEdges += !near;
        }
    return l;
}

// A software renderer on a surface of its own, kept across draws.
class Canvas {
public:
    explicit Canvas(int w = 200, int h = 200) : w_(w), h_(h) {
        // Picture::at takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, which
        // is the layout of this format. Another format would need other shifts there.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        stage_ = std::make_unique<tob::StageRenderer>(renderer_, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
    }
    // Releases in the reverse order of creation. The stage renderer is reset by hand because a
    // member is otherwise destroyed only after this body has run, when the SDL renderer it was
    // given would already be gone.
    ~Canvas() {
        stage_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    // The surface and the SDL renderer are owned through raw pointers, so a copy would release
    // them a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    tob::StageRenderer& renderer() { return *stage_; }
    // Returns a copy of the pixels, so a picture stays as it was while the same canvas draws on.
    Picture draw(rt::Stage& stage) {
        stage_->draw(stage, w_, h_);
        // SDL may queue drawing commands. Without the flush the surface could be read before they
        // have been carried out.
        SDL_RenderFlush(renderer_);
        Picture p{std::vector<std::uint32_t>(size_t(w_) * size_t(h_)), w_, h_};
        // Copies row by row because a surface row may be padded: pitch is the distance in bytes
        // between rows, while the picture holds exactly w_ * 4 bytes for each.
        for (int y = 0; y < h_; ++y)
            std::memcpy(&p.px[size_t(y) * size_t(w_)], static_cast<const char*>(surface_->pixels) + y * surface_->pitch,
                        size_t(w_) * 4);
        return p;
    }

private:
    int w_, h_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<tob::StageRenderer> stage_;
};

// Uses EXPECT rather than ASSERT, so one wrong channel or pixel does not hide the others. The
// point must lie inside the picture, as at() checks nothing.
void expectColour(const Picture& p, int x, int y, Rgb want, const std::string& what, int tolerance = 3) {
    const Rgb c = p.at(x, y);
    EXPECT_NEAR(c.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, want.b, tolerance) << what << " at " << x << "," << y;
}

// Kept shapes draw what the triangles draw: the same pixels but for some along the
// edges, as a filled shape is placed to a quarter pixel.
struct LikeCase {
    // Serves both in failure messages and, with its punctuation replaced, as the test's name, so
    // it must stay unique after that replacement.
    const char* name;
    const char* json;  // the library, with "Top"
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name for the
// parameter instead of a dump of its bytes.
void PrintTo(const LikeCase& c, std::ostream* os) { *os << c.name; }

class KeptShapesTest : public ::testing::TestWithParam<LikeCase> {};

TEST_P(KeptShapesTest, DrawWhatTheTrianglesDraw) {
    const LikeCase& c = GetParam();
    Scene s(c.json, 200, 200);
    // Three renderers draw the same scene. The first keeps no shapes and supplies the wanted
    // picture, and the other two keep shapes in one form each.
    Canvas fresh, filled, triangles;
    fresh.renderer().setShapeCache(false);
    filled.renderer().setFillShapes(true);
    triangles.renderer().setFillShapes(false);
    const Picture want = fresh.draw(s.stage);
    // Two blank pictures would match perfectly, so a scene that draws next to nothing has to fail
    // here.
    ASSERT_GT(want.inked(), 50) << "the scene draws something";
    for (int round = 0; round < 2; ++round) {  // as drawn, then as kept
        // The tolerance equals the edge threshold in compare, so a difference counts only when it
        // is as strong as an edge.
        const Likeness a = compare(want, filled.draw(s.stage), 40);
        const Likeness b = compare(want, triangles.draw(s.stage), 40);
        const std::string where = std::string(c.name) + ", round " + std::to_string(round);
        EXPECT_EQ(a.awayFromEdges, 0) << where << ", filled";
        // SDL's software renderer, which draws the wanted picture, puts triangle corners
        // on whole pixels; filled shapes take their exact coverage, so along the soft
        // edges the two lie up to a pixel apart.
        EXPECT_LE(a.differing, a.edges / 2 + 2) << where << ", filled";
        EXPECT_EQ(b.awayFromEdges, 0) << where << ", triangles";
        // Triangles are held to a tighter bound than filled shapes. With 400 edge pixels, up to 22
        // may differ here against 202 for filled. The added 2 leaves some room for scenes with
        // very few edge pixels.
        EXPECT_LE(b.differing, b.edges / 20 + 2) << where << ", triangles";
    }
    // Shows that the cache was really in use. If nothing had been kept, the comparisons above
    // would pass without testing it.
    EXPECT_GT(filled.renderer().cachedShapes(), 0u);
    EXPECT_GT(triangles.renderer().cachedShapes(), 0u);
    EXPECT_EQ(fresh.renderer().cachedShapes(), 0u);
}

// Every scene must fit a 200 by 200 stage and ink more than 50 pixels. The cases place shapes
// directly, through scaled, mirrored or turned clips, at fractions of a pixel and with
// translucency. The skewed case turns a box by 30 degrees inside a parent scaled 1.8 by 0.7, which
// leaves its sides no longer at right angles, something no turn applied after a scale can produce.
INSTANTIATE_TEST_SUITE_P(
    Shapes, KeptShapesTest,
    ::testing::Values(
        LikeCase{"rounded rect with stroke",
                 R"({"Top": {"graphics": [{"rect": [20, 30, 150, 90], "radius": 18, "fill": "#3a7d44",
                                           "stroke": "#f2b632", "strokeWidth": 5}]}})"},
        LikeCase{"ellipse and hairline",
                 R"({"Top": {"graphics": [{"ellipse": [30, 40, 140, 100], "fill": "#6fa8dc", "stroke": "#ffffff"}]}})"},
        LikeCase{"concave polygon with stroke",
                 R"({"Top": {"graphics": [{"polygon": [20,10, 90,10, 90,80, 170,80, 170,170, 20,170],
                                           "fill": "#ff0000", "stroke": "#ffffff", "strokeWidth": 3}]}})"},
        LikeCase{
            "line with round ends",
            R"({"Top": {"graphics": [{"line": [20, 20, 100, 150, 180, 40], "stroke": "#ffffff", "strokeWidth": 9}]}})"},
        LikeCase{"turned star",
                 R"({"Star": {"graphics": [{"polygon": [0,-60, 18,-21, 60,-18, 27,9, 36,51, 0,27, -36,51, -27,9,
                                                         -60,-18, -18,-21], "fill": "#f2b632", "stroke": "#ffffff",
                                            "strokeWidth": 2}]},
                     "Top": {"children": [{"name": "s", "clip": "Star", "x": 100, "y": 100, "rotation": 33}]}})"},
        LikeCase{"graphic turned in its box",
                 R"({"Top": {"graphics": [{"rect": [40, 80, 120, 40], "fill": "#ffffff", "rotation": 60}]}})"},
        LikeCase{"skewed: turned inside a stretched container",
                 R"({"Box": {"graphics": [{"rect": [-40, -20, 80, 40], "radius": 6, "fill": "#ff00ff"}]},
                     "Inner": {"children": [{"name": "b", "clip": "Box", "rotation": 30}]},
                     "Top": {"children": [{"name": "i", "clip": "Inner", "x": 100, "y": 100, "scaleX": 1.8,
                                           "scaleY": 0.7}]}})"},
        LikeCase{"mirrored and scaled",
                 R"({"Box": {"graphics": [{"polygon": [0,0, 60,0, 20,40], "fill": "#00ffff"}]},
                     "Top": {"children": [{"name": "b", "clip": "Box", "x": 150, "y": 30, "scaleX": -1.5,
                                           "scaleY": 2.5}]}})"},
        LikeCase{"between pixels",
                 R"({"Box": {"graphics": [{"ellipse": [0, 0, 50, 30], "fill": "#ffffff"}]},
                     "Top": {"children": [{"name": "b", "clip": "Box", "x": 30.37, "y": 40.81},
                                          {"name": "c", "clip": "Box", "x": 100.5, "y": 120.25}]}})"},
        LikeCase{"translucent colours and opacity",
                 R"({"Box": {"graphics": [{"rect": [0, 0, 100, 60], "radius": 10, "fill": "#ffffff80",
                                           "stroke": "#ff000060", "strokeWidth": 6}]},
                     "Top": {"graphics": [{"rect": [0, 0, 200, 200], "fill": "#203040"},
                                          {"rect": [10, 120, 180, 30], "fill": "#00ff0070"}],
                             "children": [{"name": "a", "clip": "Box", "x": 20, "y": 20, "alpha": 0.6},
                                          {"name": "b", "clip": "Box", "x": 80, "y": 60}]}})"}),
    [](const auto& paramInfo) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "turned star"
        // becomes "turned_star". Names that differ in punctuation alone would collide.
        std::string n = paramInfo.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A change between two draws by the same renderer shows on the second.
struct ChangeCase {
    const char* name;
    const char* json;
    // Called between draws, on the same Scene the renderer has already drawn, so whatever it
    // alters has to be noticed by a renderer holding older shapes.
    std::function<void(Scene&)> change;
    // Points sampled on either side of the change. A useful case lists points that turn from
    // background to shape and others that turn back, so that a stale picture fails.
    std::vector<std::pair<std::pair<int, int>, Rgb>> before, after;  // pixels and their colours
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeTest : public ::testing::TestWithParam<ChangeCase> {};

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

TEST_P(ChangeTest, ShowsOnTheNextDraw) {
    const ChangeCase& c = GetParam();
    // The scene is built anew for each mode because the change alters it. A shared one would start
    // the second mode already changed.
    for (bool fill : {true, false}) {
        Scene s(c.json, 200, 200);
        Canvas canvas;
        canvas.renderer().setFillShapes(fill);
        const std::string how = std::string(c.name) + (fill ? ", filled" : ", triangles");
        Picture p = canvas.draw(s.stage);
        for (auto [at, rgb] : c.before) expectColour(p, at.first, at.second, rgb, how + " before", 4);
        // This draw finds shapes already in the cache, so the change below meets a renderer that
        // is reusing them.
        canvas.draw(s.stage);  // kept
        c.change(s);
        p = canvas.draw(s.stage);
        for (auto [at, rgb] : c.after) expectColour(p, at.first, at.second, rgb, how + " after", 4);
    }
}

// The sampled points follow from the geometry. The bar covers x 20 to 180 and y 90 to 110, and
// after its quarter turn x 90 to 110 and y 20 to 180, so (30, 100) goes black and (100, 30) blue.
// Half opacity on white gives 127.5, hence 128 within the tolerance of 4. The colour case keeps a
// blue ellipse of the same outline hidden until the change, so reusing the red one would show.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeTest,
    ::testing::Values(ChangeCase{"frame of a moving graphic",
                                 R"({"Top": {"frames": 3, "scripts": {"1": "stop"}, "graphics": [
                        {"ellipse": [0, 80, 40, 40], "fill": "#ff0000", "frames": [1, 3],
                         "to": {"ellipse": [140, 80, 60, 60]}}]}})",
                                 [](Scene& s) { s.clip->gotoAndStop(3); },
                                 {{{20, 100}, kRed}, {{170, 110}, kBlack}},
                                 {{{20, 100}, kBlack}, {{170, 110}, kRed}, {{145, 110}, kRed}}},
                      ChangeCase{"scale of the clip",
                                 R"({"Box": {"graphics": [{"rect": [0, 0, 40, 40], "radius": 8, "fill": "#ffffff"}]},
                       "Top": {"children": [{"name": "b", "clip": "Box", "x": 20, "y": 20}]}})",
                                 [](Scene& s) {
                                     // The 40 by 40 box at (20, 20) grows to 140 by 80 and so
                                     // covers x 20 to 160 and y 20 to 100. That takes in (120, 50)
                                     // and (60, 85) and leaves (170, 50) black.
                                     rt::Clip* b = s.clip->child("b");
                                     b->setScaleX(3.5);
                                     b->setScaleY(2);
                                 },
                                 {{{40, 40}, kWhite}, {{120, 40}, kBlack}, {{40, 80}, kBlack}},
                                 {{{40, 40}, kWhite}, {{120, 50}, kWhite}, {{60, 85}, kWhite}, {{170, 50}, kBlack}}},
                      ChangeCase{
                          "turn of the clip",
                          R"({"Bar": {"graphics": [{"rect": [-80, -10, 160, 20], "radius": 4, "fill": "#0000ff"}]},
                       "Top": {"children": [{"name": "b", "clip": "Bar", "x": 100, "y": 100}]}})",
                          [](Scene& s) { s.clip->child("b")->setRotation(90); },
                          {{{30, 100}, kBlue}, {{100, 30}, kBlack}},
                          {{{30, 100}, kBlack}, {{100, 30}, kBlue}, {{100, 170}, kBlue}}},
                      ChangeCase{"opacity of the clip",
                                 R"({"Box": {"graphics": [{"ellipse": [0, 0, 100, 100], "fill": "#ffffff"}]},
                       "Top": {"children": [{"name": "b", "clip": "Box", "x": 50, "y": 50}]}})",
                                 [](Scene& s) { s.clip->child("b")->setAlpha(0.5); },
                                 {{{100, 100}, kWhite}},
                                 {{{100, 100}, {128, 128, 128}}}},
                      ChangeCase{"colour: another clip with the same shape in another colour",
                                 R"({"Red": {"graphics": [{"ellipse": [0, 0, 60, 60], "fill": "#ff0000"}]},
                       "Blue": {"graphics": [{"ellipse": [0, 0, 60, 60], "fill": "#0000ff"}]},
                       "Top": {"children": [{"name": "r", "clip": "Red", "x": 20, "y": 20},
                                            {"name": "b", "clip": "Blue", "x": 120, "y": 120, "visible": false}]}})",
                                 [](Scene& s) { s.clip->child("b")->setVisible(true); },
                                 {{{50, 50}, kRed}, {{150, 150}, kBlack}},
                                 {{{50, 50}, kRed}, {{150, 150}, kBlue}}},
                      ChangeCase{"position only",
                                 R"({"Box": {"graphics": [{"polygon": [0,0, 50,0, 50,50], "fill": "#ffffff"}]},
                       "Top": {"children": [{"name": "b", "clip": "Box", "x": 10, "y": 10}]}})",
                                 [](Scene& s) {
                                     // Fractions of a pixel make the move more than a shift by
                                     // whole pixels. The triangle's corner goes to (120.5,
                                     // 130.25), so (165, 140) lies 44.5 right and 9.75 down from
                                     // it, inside, while (130, 170) lies below the slanted side.
                                     s.clip->child("b")->setX(120.5);
                                     s.clip->child("b")->setY(130.25);
                                 },
                                 {{{50, 20}, kWhite}, {{170, 140}, kBlack}},
                                 {{{50, 20}, kBlack}, {{165, 140}, kWhite}, {{130, 170}, kBlack}}}),
    [](const auto& paramInfo) {
        // The same replacement as for the first table: "position only" becomes "position_only".
        std::string n = paramInfo.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ShapeCacheTest, OneShapeAtTwoOpacitiesInOneDraw) {
    Scene s(R"({"Box": {"graphics": [{"rect": [0, 0, 60, 60], "radius": 10, "fill": "#ffffff"}]},
               "Top": {"children": [{"name": "a", "clip": "Box", "x": 20, "y": 20, "alpha": 0.25},
                                    {"name": "b", "clip": "Box", "x": 120, "y": 20},
                                    {"name": "c", "clip": "Box", "x": 20, "y": 120, "alpha": 0.75}]}})",
            200, 200);
    // Drawing leaves the scene as it was, so both modes can share it. Each gets a canvas of its
    // own and starts with an empty cache.
    for (bool fill : {true, false}) {
        Canvas canvas;
        canvas.renderer().setFillShapes(fill);
        for (int round = 0; round < 2; ++round) {
            const Picture p = canvas.draw(s.stage);
            // Over black the red value is 255 times the opacity: 63.75 for 0.25 and 191.25 for
            // 0.75, rounded to 64 and 191.
            EXPECT_NEAR(p.at(50, 50).r, 64, 3) << fill << round;
            EXPECT_NEAR(p.at(150, 50).r, 255, 3) << fill << round;
            EXPECT_NEAR(p.at(50, 150).r, 191, 3) << fill << round;
        }
        // The clips differ only in opacity and in whole-pixel position, so neither may make a
        // separate entry. Opacity has to be applied when the kept shape is drawn, not stored in
        // it.
        EXPECT_EQ(canvas.renderer().cachedShapes(), 1u) << "one shape kept for all three";
    }
}

TEST(ShapeCacheTest, TextChangesShowAtOnce) {
    Scene s(R"({"Top": {"children": [{"name": "t", "x": 10, "y": 80, "text": "I",
                                      "style": {"size": 40, "color": "#ffffff", "width": 180, "height": 50}}]}})",
            200, 200);
    Canvas canvas;
    // Measures from the first to the last column with a bright pixel. With none found it returns
    // -1 minus the picture's width, so a blank picture fails the check that the narrow text is
    // above 0. A single column gives 0 and fails too.
    auto width = [](const Picture& p) {
        int x0 = p.w, x1 = -1;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (p.at(x, y).r > 100) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
        return x1 - x0;
    };
    const int narrow = width(canvas.draw(s.stage));
    s.clip->child("t")->setText("WWWW");
    const int wide = width(canvas.draw(s.stage));
    EXPECT_GT(narrow, 0);
    // Had the kept "I" been drawn again, both widths would be equal. The factor of four asks for
    // the full row of wider letters, not just for any change.
    EXPECT_GT(wide, 4 * narrow);
}

TEST(ShapeCacheTest, KeptShapesAreDrawnOnceAndTheirMemoryStaysBounded) {
    // A badge that grows on every frame makes a new shape each frame.
    Scene s(R"({"Badge": {"frames": 400, "graphics": [{"ellipse": [-10, -10, 20, 20], "fill": "#ffffff",
                                                       "stroke": "#ff0000", "strokeWidth": 2}]},
               "Top": {"graphics": [{"rect": [10, 10, 40, 30], "radius": 5, "fill": "#00ff00"}],
                       "children": [{"name": "b", "clip": "Badge", "x": 100, "y": 100}]}})",
            200, 200);
    // Both modes share the scene. That works because each pass sets the badge back to scale 1 near
    // its end, so the second starts from the same size.
    for (bool fill : {true, false}) {
        Canvas canvas;
        tob::StageRenderer& r = canvas.renderer();
        r.setFillShapes(fill);
        // The limit has to be low enough that the badge's first size is dropped during the growth,
        // and high enough that more than two shapes remain at the end. Both are checked below, so
        // changing the number of frames or the growth may call for other limits.
        const size_t limit = fill ? 64 * 1024 : 400 * 1024;
        r.setShapeCacheBytes(limit);
        EXPECT_EQ(r.shapeCacheBytesLimit(), limit);

        canvas.draw(s.stage);
        const std::uint64_t first = r.shapeRasterizations();
        // A graphic's fill and its stroke are kept as two separate shapes, so the badge counts
        // twice.
        EXPECT_EQ(first, 3u) << "the rect and the badge's fill and stroke";
        for (int i = 0; i < 5; ++i) canvas.draw(s.stage);
        EXPECT_EQ(r.shapeRasterizations(), first) << "unchanged shapes are not drawn again";

        rt::Clip* badge = s.clip->child("b");
        for (int i = 1; i <= 300; ++i) {
            // The scale runs from 1.02 to 7, so no size repeats and each frame needs a new fill
            // and stroke. At 7 the ellipse has a radius of 70 and still leaves the rect's sample
            // point at (30, 25) uncovered.
            badge->setScale(1 + i * 0.02);
            const Picture p = canvas.draw(s.stage);
            // Checked after every draw, not just at the end, so that passing the limit for a
            // single frame fails as well. ASSERT stops at the first such frame.
            ASSERT_LE(r.cachedShapeBytes(), limit) << "frame " << i;
            ASSERT_LE(r.cachedShapes(), tob::StageRenderer::kShapeCacheEntries);
            // Sampled while shapes are being dropped: letting a shape go may cost a new
            // rasterization but must not leave it out of the picture.
            if (i % 50 == 0) {
                expectColour(p, 100, 100, kWhite, "badge centre");
                expectColour(p, 30, 25, {0, 255, 0}, "rect");
            }
        }
        // Two new shapes in each of 300 frames make at least 600 rasterizations. It is a lower
        // bound because the rect may be dropped and drawn again too.
        EXPECT_GE(r.shapeRasterizations(), first + 2 * 300);
        EXPECT_GT(r.cachedShapes(), 2u);

        // Dropped shapes come back when needed.
        badge->setScale(1);
        // Taken before the draw, so the increase checked below proves that something had been
        // dropped and was made again.
        const std::uint64_t before = r.shapeRasterizations();
        const Picture p = canvas.draw(s.stage);
        expectColour(p, 100, 100, kWhite, "badge back at its size");
        // This point lies 20 pixels below the centre, outside the badge at scale 1, whose radius
        // is 10 plus half the stroke, but well inside it at scale 7. Black here shows that the
        // large shape is no longer used.
        expectColour(p, 100, 120, kBlack, "badge back at its size");
        expectColour(p, 30, 25, {0, 255, 0}, "rect");
        EXPECT_GT(r.shapeRasterizations(), before);

        // No draw follows, so the new limit has to be applied by the setter itself.
        r.setShapeCacheBytes(0);
        EXPECT_EQ(r.cachedShapeBytes(), 0u) << "a lower limit lets shapes go at once";
    }
}

TEST(ShapeCacheTest, TranslucentColoursKeepABoundedSetOfTextures) {
    // Translucent fills in more colours than are kept, drawn twice over.
    std::string json = R"({"Top": {"graphics": [)";
    // Goes past the number kept, so the set has to give up textures within a single draw, and the
    // second round asks again for colours that may be gone.
    const int colours = int(tob::StageRenderer::kSolidCount) + 20;
    // Lays 12-pixel squares on a grid of 14 columns, 14 pixels apart, each in its own colour. For
    // i = 14 the square is [0, 14, 12, 12] in "#f12a6480". The green value i * 3 fits two hex
    // digits only up to i = 85, so kSolidCount must not exceed 66 with this formula.
    for (int i = 0; i < colours; ++i) {
        char g[160];
        std::snprintf(g, sizeof g, R"(%s{"rect": [%d, %d, 12, 12], "fill": "#%02x%02x%02x80"})", i ? "," : "",
                      (i % 14) * 14, (i / 14) * 14, 255 - i, i * 3, 100);
        json += g;
    }
    json += "]}}";
    Scene s(json, 200, 200);
    Canvas canvas;
    for (int round = 0; round < 2; ++round) {
        // The sample is the middle of a square, and the expected value is the colour times
        // 128/255, as 80 in hex is 128, over black. For i = 14 that is (120, 21, 50) at (6, 20).
        const Picture p = canvas.draw(s.stage);
        ASSERT_LE(canvas.renderer().cachedSolids(), tob::StageRenderer::kSolidCount);
        for (int i = 0; i < colours; i += 7)
            expectColour(p, (i % 14) * 14 + 6, (i / 14) * 14 + 6, {(255 - i) * 128 / 255, i * 3 * 128 / 255, 50},
                         "colour " + std::to_string(i), 3);
    }
}

TEST(ShapeCacheTest, ForgottenTexturesAreMadeAgain) {
    Scene s(R"({"Top": {"graphics": [{"ellipse": [20, 20, 160, 160], "fill": "#ff000080", "stroke": "#ffffff",
                                      "strokeWidth": 4}],
                        "children": [{"name": "t", "x": 40, "y": 80, "text": "Quiz",
                                      "style": {"size": 30, "color": "#ffffff", "width": 120, "height": 40}}]}})",
            200, 200);
    for (bool fill : {true, false}) {
        Canvas canvas;
        tob::StageRenderer& r = canvas.renderer();
        r.setFillShapes(fill);
        const Picture before = canvas.draw(s.stage);
        // Makes sure there is something to forget. With empty caches the rest would prove nothing.
        EXPECT_GT(r.cachedShapes(), 0u);
        EXPECT_GT(r.cachedTexts(), 0u);
        r.forgetTextures(true);
        // Read before the next draw, so the second picture cannot come from textures held over
        // from the first.
        EXPECT_EQ(r.cachedTextures(), 0u);
        EXPECT_EQ(r.cachedSolids(), 0u);
        const Picture after = canvas.draw(s.stage);
        // Zero tolerance is fair here because the same renderer draws the same scene in the same
        // mode, so the remade textures must give identical pixels.
        EXPECT_EQ(differing(before, after, 0), 0);
    }
}

}  // namespace

namespace {

// Curves are drawn smooth: the pixels along a circle's edge take part of its colour,
// whether the shape is kept as pixels or drawn as triangles.
TEST(SmoothEdgesTest, ACirclesEdgePixelsBlendWithWhatIsUnderThem) {
    // The circle has its centre at 40.3 + 60 = 100.3 on both axes and a radius of 60. The fraction
    // keeps its outline off the pixel grid.
    Scene s(R"({"Top": {"graphics": [{"ellipse": [40.3, 40.3, 120, 120], "fill": "#ffffff"}]}})", 200, 200);
    for (bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "kept as pixels" : "drawn as triangles");
        Canvas canvas;
        canvas.renderer().setFillShapes(filled);
        const Picture p = canvas.draw(s.stage);
        int blended = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // White over black gives equal channels, so red alone tells how much of a pixel is
                // covered.
                const int r = p.at(x, y).r;
                // Measures from the middle of the pixel, hence the added 0.5.
                const double d = std::hypot(x + 0.5 - 100.3, y + 0.5 - 100.3);
                // Leaves a ring two pixels wide on either side of the outline unchecked, which
                // gives room for shapes placed to a quarter pixel or with corners on whole pixels.
                // Inside and outside it the colour must be exact.
                if (d < 58) {
                    ASSERT_EQ(r, 255) << x << "," << y << " inside";
                }
                if (d > 62) {
                    ASSERT_EQ(r, 0) << x << "," << y << " outside";
                }
                // Counts values from 13 to 242, so a pixel that is almost black or almost white
                // does not pass for a blended one.
                blended += r > 12 && r < 243;
            }
        // The outline is 2π times 60, about 377 pixels long, and 0.6 of that is 226, so at least
        // 227 blended pixels are needed. Hard edges would give almost none.
        EXPECT_GT(blended, int(2 * M_PI * 60 * 0.6)) << "most pixels on the edge are covered in part";
    }
}

}  // namespace
