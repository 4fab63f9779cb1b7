// The stage renderer, drawn offscreen with the software renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/offscreen.h"
#include "frontend/stage_renderer.h"
#include "runtime/library.h"
#include "scene_fixture.h"

namespace {

namespace fs = std::filesystem;

using scenefix::Picture;
using scenefix::Rgb;
using scenefix::Scene;

// The text tests need this folder for their font, which is looked up under the content root as
// fonts/body.ttf.
rt::ContentPaths buildContent() { return rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}}; }

// Draws the stage offscreen once and returns its pixels. The checks are EXPECT and not ASSERT
// because gtest's fatal checks cannot return from a function that gives back a value, so after a
// failure the caller still receives the picture.
Picture render(rt::Stage& stage, int w, int h, const rt::ContentPaths& paths = buildContent()) {
    std::string error;
    Picture p{tob::renderStageToPixels(stage, paths, w, h, &error), w, h};
    EXPECT_EQ(error, "");
    EXPECT_EQ(p.px.size(), size_t(w) * size_t(h));
    return p;
}

// Compares each channel on its own. The tolerance of 3 in 255 leaves room for rounding in blending
// and scaling, while the colours used here lie much further apart.
void expectColour(const Picture& p, int x, int y, Rgb want, const std::string& what, int tolerance = 3) {
    Rgb c = p.at(x, y);
    EXPECT_NEAR(c.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, want.b, tolerance) << what << " at " << x << "," << y;
}

// Black is also what the output holds where nothing was drawn, so expecting kBlack means expecting
// an empty spot.
const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kWhite{255, 255, 255};

TEST(StageRendererTest, FilledRectCoversItsPixelsInItsColour) {
    Scene s(R"({"Top": {"graphics": [{"rect": [20, 10, 60, 30], "fill": "#3a7d44"}]}})");
    // The output has the stage's own size, so one stage unit is one pixel. The rect covers x 20 to
    // 79 and y 10 to 39. The probes sit one pixel inside its corners and two or so outside its
    // edges, which catches a shift or a wrong size without resting on the edge pixels themselves.
    Picture p = render(s.stage, 200, 100);
    const Rgb green{0x3a, 0x7d, 0x44};
    for (auto [x, y] : {std::pair{21, 11}, {78, 11}, {21, 38}, {78, 38}, {50, 25}})
        expectColour(p, x, y, green, "inside");
    for (auto [x, y] : {std::pair{18, 20}, {81, 20}, {50, 8}, {50, 41}, {150, 70}})
        expectColour(p, x, y, kBlack, "outside");
}

// A child's transform (position, scale, rotation, and its container's) decides where it lands.
struct TransformCase {
    const char* name;
    const char* child;                        // the child's placement
    std::vector<std::pair<int, int>> inside;  // pixels the 40x20 rect must cover
    std::vector<std::pair<int, int>> outside;
};

// gtest finds this by its argument type and uses it to describe the parameter when a case fails.
// Without it the struct would be printed as raw bytes.
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name << ": " << c.child; }

class TransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, ChildLandsWhereItsTransformSays) {
    const TransformCase& c = GetParam();
    // Holder puts its box at 10, 5 so that the nested case has an offset of its own for the outer
    // scale to act on. The case's child is pasted in as the only child of Top.
    const std::string json = std::string(R"({"Box": {"graphics": [{"rect": [0, 0, 40, 20], "fill": "#ff0000"}]},
        "Holder": {"children": [{"name": "box", "clip": "Box", "x": 10, "y": 5}]},
        "Top": {"children": [)") +
                             c.child + "]}}";
    Scene s(json, 200, 200);
    Picture p = render(s.stage, 200, 200);
    for (auto [x, y] : c.inside) expectColour(p, x, y, kRed, std::string(c.name) + " inside");
    for (auto [x, y] : c.outside) expectColour(p, x, y, kBlack, std::string(c.name) + " outside");
}

// The probes follow from the 40 x 20 rect. Scaled by 2 and 3 from 10, 10 it reaches 90, 70. Turned
// by 90 degrees about 100, 50 it covers x 80 to 100 and y 50 to 90. Nested, the outer scale
// doubles the inner offset as well: 50 + 2 * 10 = 70 and 50 + 2 * 5 = 60, and from there it is 80
// x 40, ending at 150, 100.
INSTANTIATE_TEST_SUITE_P(
    Transforms, TransformTest,
    ::testing::Values(TransformCase{"moved",
                                    R"({"name": "b", "clip": "Box", "x": 100, "y": 50})",
                                    {{102, 52}, {138, 68}},
                                    {{98, 60}, {142, 60}, {120, 72}}},
                      TransformCase{"scaled",
                                    R"({"name": "b", "clip": "Box", "x": 10, "y": 10, "scaleX": 2, "scaleY": 3})",
                                    {{12, 12}, {88, 68}},
                                    {{92, 40}, {40, 72}}},
                      // Turned a quarter clockwise about its origin: x runs down, y runs left.
                      TransformCase{"rotated",
                                    R"({"name": "b", "clip": "Box", "x": 100, "y": 50, "rotation": 90})",
                                    {{82, 52}, {98, 88}},
                                    {{120, 60}, {102, 70}, {78, 70}, {90, 92}}},
                      TransformCase{"rotated 45",
                                    R"({"name": "b", "clip": "Box", "x": 100, "y": 100, "rotation": 45})",
                                    {{110, 115}, {120, 125}},
                                    {{130, 105}, {95, 130}}},
                      // The container's transform applies to its children too.
                      TransformCase{"nested",
                                    R"({"name": "h", "clip": "Holder", "x": 50, "y": 50, "scale": 2})",
                                    {{72, 62}, {148, 98}},
                                    {{68, 70}, {152, 70}, {100, 58}, {100, 102}}}),
    [](const auto& paramInfo) {
        std::string n = paramInfo.param.name;
        // A gtest name may hold only letters, digits and underscores, so "rotated 45" becomes
        // "rotated_45". Names must still differ after this. The cast matters because isalnum is
        // undefined for a negative char.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(StageRendererTest, ExactFitStretchesEachAxisOnItsOwn) {
    // A 200x100 stage on a 600x150 output: x three times, y one and a half.
    Scene s(R"({"Top": {"graphics": [{"rect": [50, 20, 100, 60], "fill": "#ffffff"}]}})");
    // The rect lands at x 150 to 450 (50 * 3 to 150 * 3) and y 30 to 120 (20 * 1.5 to 80 * 1.5).
    // With one common scale for both axes these probes would not all hold.
    Picture p = render(s.stage, 600, 150);
    for (auto [x, y] : {std::pair{152, 32}, {447, 32}, {152, 117}, {447, 117}, {300, 75}})
        expectColour(p, x, y, kWhite, "inside");
    for (auto [x, y] : {std::pair{147, 75}, {453, 75}, {300, 27}, {300, 123}}) expectColour(p, x, y, kBlack, "outside");
}

// expected is the product of the three opacities and the fill's own alpha. A fill ending in 80 has
// alpha 128 of 255, so under a parent of 0.5 it comes to 64 of 255.
struct AlphaCase {
    double parent, child, graphic;
    const char* fill;
    double expected;  // of 255
};

void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << "parent " << c.parent << ", child " << c.child << ", graphic " << c.graphic << ", fill " << c.fill;
}

class AlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaTest, OpacityMultipliesDownTheTree) {
    const AlphaCase& c = GetParam();
    char json[1024];
    // The values go in from the inside out: graphic, then child, then parent, the reverse of their
    // order in AlphaCase. Swapping them would still pass wherever the product is the same, so the
    // order has to be kept by hand.
    std::snprintf(json, sizeof json,
                  R"({"Box": {"graphics": [{"rect": [0, 0, 100, 50], "fill": "%s", "alpha": %g}]},
                      "Holder": {"children": [{"name": "box", "clip": "Box", "alpha": %g}]},
                      "Top": {"children": [{"name": "h", "clip": "Holder", "alpha": %g}]}})",
                  c.fill, c.graphic, c.child, c.parent);
    Scene s(json);
    Picture p = render(s.stage, 200, 100);
    // White over black makes the red channel the opacity itself: 0.5 * 0.5 gives 255 * 0.25, or
    // 63.75, and anything from 61 to 66 passes.
    EXPECT_NEAR(p.at(50, 25).r, 255 * c.expected, 3);
}

INSTANTIATE_TEST_SUITE_P(Alpha, AlphaTest,
                         ::testing::Values(AlphaCase{1, 1, 1, "#ffffff", 1}, AlphaCase{0.5, 1, 1, "#ffffff", 0.5},
                                           AlphaCase{0.5, 0.5, 1, "#ffffff", 0.25},
                                           AlphaCase{1, 0.5, 0.5, "#ffffff", 0.25},
                                           AlphaCase{1, 1, 1, "#ffffff80", 128.0 / 255},
                                           AlphaCase{0.5, 1, 1, "#ffffff80", 64.0 / 255},
                                           AlphaCase{0, 1, 1, "#ffffff", 0}),
                         [](const auto& p) {
                             // "parent50_child100_graphic100_ffffff80": the opacities in percent.
                             auto pc = [](double v) { return std::to_string(int(v * 100)); };
                             // The opacities in use are 0, 0.5 and 1, which come out of the
                             // conversion to whole percent exactly. The name needs all four
                             // values, since several cases share the same expected result.
                             const AlphaCase& c = p.param;
                             // fill + 1 skips the '#', which a gtest name may not contain.
                             return "parent" + pc(c.parent) + "_child" + pc(c.child) + "_graphic" + pc(c.graphic) +
                                    "_" + std::string(c.fill + 1);
                         });

TEST(StageRendererTest, HiddenClipsAndTheirChildrenAreNotDrawn) {
    Scene s(R"({"Box": {"graphics": [{"rect": [0, 0, 50, 50], "fill": "#ffffff"}]},
               "Holder": {"children": [{"name": "box", "clip": "Box"}]},
               "Top": {"children": [{"name": "h", "clip": "Holder"}, {"name": "b", "clip": "Box", "x": 100}]}})");
    // Only the holder is hidden. The box inside it keeps its own visible flag, so its absence
    // shows that hiding reaches down the tree, while the second use of the same Box clip at x 100
    // must stay.
    s.clip->child("h")->setVisible(false);
    Picture p = render(s.stage, 200, 100);
    expectColour(p, 25, 25, kBlack, "hidden holder's child");
    expectColour(p, 125, 25, kWhite, "shown sibling");
}

TEST(StageRendererTest, ConcavePolygonLeavesItsNotchEmpty) {
    // An L: the square's top right quarter is cut away.
    Scene s(R"({"Top": {"graphics": [{"polygon": [20,10, 60,10, 60,50, 100,50, 100,90, 20,90], "fill": "#ff0000"}]}})");
    // Filling this shape as a simple fan of triangles from its first corner would go wrong: the
    // triangle 20,10 to 60,50 to 100,50 contains the probe 65,45, which lies in the notch. The
    // probes 55,45 and 65,55 check the other two sides of the inner corner.
    Picture p = render(s.stage, 200, 100);
    for (auto [x, y] : {std::pair{30, 20}, {30, 80}, {90, 80}, {55, 45}, {65, 55}})
        expectColour(p, x, y, kRed, "in the L");
    for (auto [x, y] : {std::pair{80, 30}, {65, 45}, {95, 15}}) expectColour(p, x, y, kBlack, "in the notch");
}

TEST(StageRendererTest, StrokesLinesAndRoundedCorners) {
    Scene s(R"({"Top": {"graphics": [
        {"line": [20, 20, 180, 20], "stroke": "#ffffff", "strokeWidth": 10},
        {"rect": [20, 40, 80, 50], "radius": 20, "fill": "#ff0000"},
        {"rect": [120, 40, 60, 50], "stroke": "#ffffff", "strokeWidth": 4}]}})");
    // The line is 10 wide and centred on y 20, so it covers y 15 to 25, and the probes at 16 and
    // 24 would miss a line laid to one side of its path.
    Picture p = render(s.stage, 200, 100);
    expectColour(p, 100, 16, kWhite, "line");
    expectColour(p, 100, 24, kWhite, "line");
    expectColour(p, 100, 28, kBlack, "below the line");
    expectColour(p, 100, 12, kBlack, "above the line");
    expectColour(p, 60, 65, kRed, "rounded rect centre");
    // The corner's circle has its centre at 40, 60 and a radius of 20. This pixel is about 27 away
    // from it, so it must stay black, though it lies inside the plain rect.
    expectColour(p, 21, 41, kBlack, "rounded-off corner");
    expectColour(p, 98, 88, kBlack, "rounded-off corner");
    // Between x 40 and x 80 the top edge is straight, so here the fill reaches up to y 40 as in a
    // rect without a radius.
    expectColour(p, 60, 41, kRed, "straight top edge");
    // With a width of 4, x 121 is covered whether the stroke is centred on the edge (118 to 122)
    // or drawn inwards from it (120 to 124).
    expectColour(p, 121, 65, kWhite, "outline edge");
    expectColour(p, 150, 65, kBlack, "inside an unfilled outline");
}

TEST(StageRendererTest, GraphicFrameRangesAndMovesFollowTheTimeline) {
    // The first graphic lives on frames 1 to 3 and moves towards "to" by the last of them. A
    // single number for "frames" limits the second one to that frame. The stop script keeps the
    // clip from playing on, so gotoAndStop alone chooses the frame.
    Scene s(R"({"Top": {"frames": 3, "scripts": {"1": "stop"}, "graphics": [
        {"rect": [0, 0, 20, 20], "fill": "#ff0000", "frames": [1, 3], "to": {"rect": [100, 0, 20, 20]}},
        {"rect": [0, 60, 20, 20], "fill": "#ffffff", "frames": 2}]}})");
    Picture p1 = render(s.stage, 200, 100);
    expectColour(p1, 10, 10, kRed, "frame 1 start");
    expectColour(p1, 10, 70, kBlack, "frame-2-only graphic on frame 1");
    s.clip->gotoAndStop(2);
    Picture p2 = render(s.stage, 200, 100);
    // Frame 2 is halfway from 1 to 3, so x is 50 and the square covers 50 to 70. On frame 3 it has
    // arrived and covers 100 to 120.
    expectColour(p2, 60, 10, kRed, "halfway on frame 2");
    expectColour(p2, 10, 10, kBlack, "moved away from the start");
    expectColour(p2, 10, 70, kWhite, "frame-2-only graphic");
    s.clip->gotoAndStop(3);
    Picture p3 = render(s.stage, 200, 100);
    expectColour(p3, 110, 10, kRed, "end on frame 3");
}

TEST(StageRendererTest, GraphicRotatesAboutItsBoxCentre) {
    // A 100x20 bar turned 90 degrees about its centre (100,50) stands upright.
    Scene s(R"({"Top": {"graphics": [{"rect": [50, 40, 100, 20], "fill": "#ffffff", "rotation": 90}]}})");
    Picture p = render(s.stage, 200, 100);
    // Upright, the bar covers x 90 to 110 and the full height from 0 to 100. Both y 8 and y 92 are
    // outside the flat bar's 40 to 60, so they are white only if it was turned, and about its
    // centre.
    expectColour(p, 100, 8, kWhite, "top of the upright bar");
    expectColour(p, 100, 92, kWhite, "bottom of the upright bar");
    expectColour(p, 60, 50, kBlack, "where the flat bar was");
}

// Text fields
class TextTest : public ::testing::Test {
protected:
    // Builds a stage with a single text field at 50, 40, the corner from which the tests below
    // work out their boxes. Text and style are pasted in as they are: the text must not contain a
    // quote or a backslash, and the style must be a JSON object. The default text has a dash
    // outside ASCII, so UTF-8 goes through the drawing too.
    static std::string field(const std::string& style, const std::string& text = "Hello – world") {
        return R"({"Top": {"children": [{"name": "t", "x": 50, "y": 40, "text": ")" + text + R"(", "style": )" + style +
               "}]}}";
    }
};

TEST_F(TextTest, DrawsInsideItsBoxAndNowhereElse) {
    Scene s(field(R"({"size": 32, "color": "#ffffff", "width": 300, "height": 60})"), 400, 200);
    Picture p = render(s.stage, 400, 200);
    // Ink is counted first in the box alone and then in the whole picture. Equal counts mean that
    // there is none anywhere else.
    Picture::Box in = p.ink(50, 40, 350, 100);
    EXPECT_GT(in.count, 300) << "the text shows";
    EXPECT_EQ(p.ink(0, 0, 400, 200).count, in.count) << "nothing is drawn outside the box";
    // Anti-aliased: some edge pixels are between background and text colour.
    int partial = 0;
    // Drawing without anti-aliasing would leave pixels only near 0 or near 255. The count between
    // 20 and 230 is what tells the two apart.
    for (int y = 40; y < 100; ++y)
        for (int x = 50; x < 350; ++x)
            if (int r = p.at(x, y).r; r > 20 && r < 230) ++partial;
    EXPECT_GT(partial, 20);
}

TEST_F(TextTest, LongTextIsCutAtTheBoxEdge) {
    Scene s(field(R"({"size": 32, "color": "#ffffff", "width": 100, "height": 60})",
                  "A line far too long for its little box"),
            400, 200);
    Picture p = render(s.stage, 400, 200);
    // The box ends at x 150. Ink to its left shows that the text was cut and not dropped, and the
    // strip from 150 to the right border, over the full height, must be empty.
    EXPECT_GT(p.ink(50, 40, 150, 100).count, 100);
    EXPECT_EQ(p.ink(150, 0, 400, 200).count, 0);
}

struct AlignCase {
    const char* align;
    double expectedCentreX;  // of the ink, in a 300 wide box at x = 50
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.align; }

// TextTest is already a gtest Test and supplies field(), so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class TextAlignTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, InkSitsWhereTheAlignmentPutsIt) {
    const std::string style =
        std::string(R"({"size": 24, "color": "#ffffff", "width": 300, "height": 80, "align": ")") + GetParam().align +
        "\"}";
    Scene s(field(style, "Short"), 400, 200);
    Picture p = render(s.stage, 400, 200);
    Picture::Box b = p.ink(0, 0, 400, 200);
    ASSERT_FALSE(b.empty());
    // The tolerance allows for the word's real width, which depends on the font. The ranges still
    // do not meet: 35 to 125 for left, 155 to 245 for center and 275 to 365 for right, so one
    // alignment cannot pass for another.
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, GetParam().expectedCentreX, 45);
    // Keeps the check above meaningful: text stretched across the box would also have its middle
    // near 200.
    EXPECT_LT(b.x1 - b.x0, 100);
    // Centred vertically in the 80 high box at y = 40 by default.
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 80, 8);
}

// The box runs from x 50 to x 350. A short word at either end has its middle about 30 in from that
// edge, and a centred one has it at 50 + 300 / 2 = 200.
INSTANTIATE_TEST_SUITE_P(Align, TextAlignTest,
                         ::testing::Values(AlignCase{"left", 50 + 30}, AlignCase{"center", 200},
                                           AlignCase{"right", 350 - 30}),
                         [](const auto& p) { return std::string(p.param.align); });

TEST_F(TextTest, TopAlignedWhenNotVerticallyCentred) {
    Scene s(field(R"({"size": 24, "color": "#ffffff", "width": 300, "height": 120, "vcenter": false})", "Top"), 400,
            200);
    Picture p = render(s.stage, 400, 200);
    Picture::Box b = p.ink(0, 0, 400, 200);
    ASSERT_FALSE(b.empty());
    // In a box 120 high, centred text would have its middle at 40 + 60 = 100. Ink that ends above
    // y 80 can only come from the top alignment.
    EXPECT_LT(b.y1, 40 + 40);
    EXPECT_GE(b.y0, 40);
}

TEST_F(TextTest, WrapsToTheBoxWidth) {
    const std::string text = "one two three four five six seven eight nine ten";
    Scene wrapped(field(R"({"size": 20, "color": "#ffffff", "width": 150, "height": 150, "wrap": true})", text), 400,
                  300);
    // The same text in the same box without "wrap" stays on one line and is cut at the right edge.
    // It gives the height of a line and the ink of a cut text to compare with, whatever the font
    // measures.
    Scene single(field(R"({"size": 20, "color": "#ffffff", "width": 150, "height": 150})", text), 400, 300);
    Picture::Box w = render(wrapped.stage, 400, 300).ink(0, 0, 400, 300);
    Picture::Box o = render(single.stage, 400, 300).ink(0, 0, 400, 300);
    ASSERT_FALSE(w.empty());
    ASSERT_FALSE(o.empty());
    // More than three times the height of one line needs several lines below each other, since the
    // letters have the same size in both fields.
    EXPECT_GT(w.y1 - w.y0, 3 * (o.y1 - o.y0)) << "several lines";
    EXPECT_LE(w.x1, 50 + 150);
    EXPECT_GT(w.count, 2 * o.count) << "the whole text shows, not only what fits on one line";
}

TEST_F(TextTest, RenderedAtTheSizeItShowsOnScreen) {
    // The same field on a twice as large output: the ink is twice as large and as
    // crisp, not a blurred enlargement (the count of part-covered pixels grows with
    // the outline, not with the area).
    Scene s(field(R"({"size": 20, "color": "#ffffff", "width": 300, "height": 60})", "Quiz"), 400, 200);
    // Both pictures come from one unchanged scene, so the output size is the only difference
    // between them.
    Picture small = render(s.stage, 400, 200);
    Picture large = render(s.stage, 800, 400);
    Picture::Box a = small.ink(0, 0, 400, 200), b = large.ink(0, 0, 800, 400);
    ASSERT_FALSE(a.empty());
    EXPECT_NEAR(double(b.x1 - b.x0), 2.0 * (a.x1 - a.x0), 6);
    EXPECT_NEAR(double(b.y1 - b.y0), 2.0 * (a.y1 - a.y0), 6);
    // Counts the pixels in the box that are neither background nor full text colour. Box edges are
    // inclusive here, hence the <= in both loops.
    auto partial = [](const Picture& p, const Picture::Box& box) {
        int n = 0;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x)
                if (int r = p.at(x, y).r; r > 40 && r < 215) ++n;
        return n;
    };
    // At twice the size a sharp outline is twice as long and has about twice as many part-covered
    // pixels. An enlarged small picture would have about four times as many, as each one grows in
    // both directions. The limit of 3 lies between the two.
    EXPECT_LT(partial(large, b), 3 * partial(small, a));
}

// Pictures
class ImageTest : public ::testing::Test {
protected:
    // Each test gets its pictures from this folder and from nowhere else, as it is the only
    // content root. The process id keeps runs side by side apart.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tob-front-images-" + std::to_string(::getpid()));
        fs::create_directories(dir / "pics");
        paths.roots = {dir.string()};
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes a square of one opaque colour, so any probe inside its box tells which picture was
    // drawn. A name in a subfolder needs that folder to exist, which SetUp sees to for pics.
    void writePng(const std::string& name, Rgb c, int size = 4) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b), 255));
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    fs::path dir;
    rt::ContentPaths paths;
};

TEST_F(ImageTest, FramePatternPicksThePictureOfTheCurrentFrame) {
    writePng("pics/001.png", {255, 0, 0});
    writePng("pics/002.png", {0, 0, 255});
    // The pattern is filled in with the clip's current frame number, padded to three digits: frame
    // 2 asks for pics/002.png.
    Scene s(R"({"Top": {"frames": 2, "scripts": {"1": "stop"},
                         "graphics": [{"image": "pics/%03d.png", "box": [50, 25, 100, 50]}]}})");
    Picture p1 = render(s.stage, 200, 100, paths);
    expectColour(p1, 100, 50, {255, 0, 0}, "frame 1");
    // The picture is only 4 x 4, so colour this close to the corner of a 100 x 50 box shows that
    // it was scaled up to fill the box.
    expectColour(p1, 52, 27, {255, 0, 0}, "picture stretched to its box");
    expectColour(p1, 40, 50, kBlack, "outside the box");
    s.clip->gotoAndStop(2);
    Picture p2 = render(s.stage, 200, 100, paths);
    expectColour(p2, 100, 50, {0, 0, 255}, "frame 2");
}

TEST_F(ImageTest, MissingOrDamagedPictureDrawsNothingAndIsReportedOnce) {
    {
        // This file exists and can be read but has no picture in it, so it fails at a later step
        // than the one that is not there at all. Both kinds must be handled alike.
        std::FILE* f = std::fopen((dir / "pics/broken.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    Scene s(R"({"Top": {"graphics": [
        {"image": "pics/nowhere.png", "box": [0, 0, 50, 50]},
        {"image": "pics/broken.png", "box": [50, 0, 50, 50]},
        {"rect": [120, 0, 50, 50], "fill": "#ffffff"}]}})");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    std::vector<std::string> lines;
    {
        // The inner block ends the StageRenderer's life before SDL_DestroyRenderer runs, since
        // what it caches belongs to that SDL renderer. The tests below that make their own
        // renderer keep the same order.
        tob::StageRenderer renderer(r, paths);
        renderer.setLog([&](const std::string& l) { lines.push_back(l); });
        renderer.draw(s.stage, 200, 100);
        renderer.draw(s.stage, 200, 100);
        // A picture that failed takes no place in the cache, though it is remembered well enough
        // not to be reported again on the second draw.
        EXPECT_EQ(renderer.cachedImages(), 0u);
    }
    SDL_DestroyRenderer(r);
    Picture p{std::vector<std::uint32_t>(200 * 100), 200, 100};
    // Copied row by row because a surface's rows may be longer than their 200 pixels of 4 bytes,
    // while Picture holds its pixels without gaps.
    for (int y = 0; y < 100; ++y)
        std::memcpy(&p.px[size_t(y) * 200], static_cast<char*>(target->pixels) + y * target->pitch, 200 * 4);
    SDL_FreeSurface(target);
    ASSERT_EQ(lines.size(), 2u);
    // The lines come in the order in which the graphics are listed, so the missing file is named
    // before the damaged one.
    EXPECT_NE(lines[0].find("nowhere.png"), std::string::npos);
    EXPECT_NE(lines[1].find("broken.png"), std::string::npos);
    EXPECT_TRUE(p.ink(0, 0, 110, 100).empty());
    expectColour(p, 140, 25, kWhite, "the rest still draws");
}

// A picture on its way (the browser's, fetched after the start) is not missing: its box
// shows the light loading look, nothing is reported, and once it has arrived the next
// draw shows it, drawn again although nothing on the stage changed.
TEST_F(ImageTest, APictureOnItsWayShowsLoadingUntilItArrives) {
    Scene s(R"({"Top": {"graphics": [{"image": "pics/late.png", "box": [0, 0, 100, 100]}]}})", 100, 100);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    auto centre = [&] {
        // SDL may still be holding drawing commands in a queue. Without the flush the surface
        // could show the state before the last draw.
        SDL_RenderFlush(r);
        return static_cast<std::uint32_t*>(target->pixels)[50 * (target->pitch / 4) + 50];
    };
    std::vector<std::string> lines;
    {
        tob::StageRenderer renderer(r, paths);
        renderer.setLog([&](const std::string& l) { lines.push_back(l); });
        bool onItsWay = true;
        // The renderer asks this for a picture's path as the scene writes it. The flag is captured
        // by reference, so clearing it below changes the answer without setting the callback
        // again.
        renderer.setWaiting([&](const std::string& rel) { return onItsWay && rel == "pics/late.png"; });
        renderer.draw(s.stage, 100, 100);
        const std::uint32_t loading = centre();
        EXPECT_NE(loading & 0xffffff, 0u) << "the loading look is drawn where the picture goes";
        EXPECT_EQ(renderer.shownWaiting().count("pics/late.png"), 1u);
        // Drawn again with nothing changed: drawnRects tells what the latest draw had to repaint,
        // and a picture that is still awaited must not cause a repaint each time.
        renderer.draw(s.stage, 100, 100);
        EXPECT_EQ(renderer.drawnRects(), 0u) << "waiting, nothing changes";
        // The file has to be in place and the flag cleared before the next draw, or the picture
        // would be looked for too early or still be taken as awaited.
        writePng("pics/late.png", {0, 0, 255});
        onItsWay = false;
        // The scene says .png and so does the file on disk, but the arrival is announced as .webp.
        // The names have to be matched without their endings for the box to be repainted.
        renderer.arrived("pics/late.webp");  // as the page names it: the same picture
        renderer.draw(s.stage, 100, 100);
        EXPECT_GT(renderer.drawnRects(), 0u);
        EXPECT_EQ(centre() & 0xffffff, 0x0000ffu) << "the picture shows once it is there";
        EXPECT_TRUE(renderer.shownWaiting().empty());
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    EXPECT_TRUE(lines.empty()) << "a picture on its way is not reported missing";
}

TEST_F(ImageTest, KeepsABoundedCacheOfRecentPictures) {
    // More than the 48 pictures the cache may hold, so that 12 of them have to go on the way
    // through.
    const int count = 60;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pics/%03d.png", i);
        writePng(name, {i * 4, 255 - i * 4, 0});
    }
    Scene s(R"({"Top": {"frames": 60, "scripts": {"1": "stop"},
                         "graphics": [{"image": "pics/%03d.png", "box": [0, 0, 100, 100]}]}})");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    {
        tob::StageRenderer renderer(r, paths);
        for (int f = 1; f <= count; ++f) {
            s.clip->gotoAndStop(f);
            renderer.draw(s.stage, 100, 100);
            ASSERT_LE(renderer.cachedImages(), 48u);
        }
        EXPECT_EQ(renderer.cachedImages(), 48u);
        // Each frame was shown once and its picture read once. Throwing out old entries must not
        // cause a picture to be read twice in one pass.
        EXPECT_EQ(renderer.imageLoads(), std::uint64_t(count));
        // The most recent pictures are still there; the first ones were let go.
        s.clip->gotoAndStop(count - 5);
        // After frame 60 the 48 latest pictures are those of frames 13 to 60. Frame 55 is among
        // them and costs no read. Frame 1 went long ago, so showing it is read number 61, and
        // another picture makes room for it.
        renderer.draw(s.stage, 100, 100);
        EXPECT_EQ(renderer.imageLoads(), std::uint64_t(count));
        s.clip->gotoAndStop(1);
        renderer.draw(s.stage, 100, 100);
        EXPECT_EQ(renderer.imageLoads(), std::uint64_t(count + 1));
        EXPECT_EQ(renderer.cachedImages(), 48u);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

TEST_F(ImageTest, KeepsPicturesWithinItsBytes) {
    for (int i = 1; i <= 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pics/%03d.png", i);
        writePng(name, {i * 40, 0, 0}, 64);  // 16 KiB of pixels each
    }
    Scene s(R"({"Top": {"frames": 6, "scripts": {"1": "stop"},
                         "graphics": [{"image": "pics/%03d.png", "box": [0, 0, 64, 64]}]}})");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    {
        tob::StageRenderer renderer(r, paths);
        // Room for exactly three pictures: 64 * 64 pixels of 4 bytes are 16384 bytes, and three of
        // them 49152. The count limit of 48 plays no part with six pictures, so it is the bytes
        // that decide here.
        renderer.setImageCacheBytes(3 * 64 * 64 * 4);
        for (int f = 1; f <= 6; ++f) {
            s.clip->gotoAndStop(f);
            renderer.draw(s.stage, 64, 64);
            EXPECT_LE(renderer.cachedImageBytes(), size_t(3 * 64 * 64 * 4));
        }
        // The limit may be filled to the last byte: three pictures stay, not two.
        EXPECT_EQ(renderer.cachedImages(), 3u);
        // One picture larger than all the room still shows.
        renderer.setImageCacheBytes(100);
        // Frame 1's picture was dropped earlier and has to be read again, now with room for only
        // 100 bytes. The picture being shown is kept although it is over the limit by itself, and
        // the older ones all go.
        s.clip->gotoAndStop(1);
        renderer.draw(s.stage, 64, 64);
        EXPECT_EQ(renderer.cachedImages(), 1u);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

TEST_F(ImageTest, LetsGoOfAPictureNoClipShowsAnyMore) {
    writePng("pics/001.png", {255, 0, 0}, 64);
    writePng("pics/002.png", {0, 0, 255}, 64);
    Scene s(R"({"Pic": {"frames": 2, "scripts": {"1": "stop"},
                        "graphics": [{"image": "pics/%03d.png", "box": [0, 0, 64, 64]}]},
                "Dot": {"graphics": [{"rect": [0, 0, 4, 4], "fill": "#ffffff"}]},
                "Top": {"children": [{"name": "pic", "clip": "Pic"}, {"name": "dot", "clip": "Dot", "x": 150}]}})");
    // References into the scene's own clips, so the changes made through them are what the next
    // draw sees.
    rt::Clip& pic = *s.clip->find("pic");
    rt::Clip& dot = *s.clip->find("dot");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    {
        tob::StageRenderer renderer(r, paths);
        // Only the dot moves, far from the picture: many draws that never touch it.
        auto drawMany = [&] {
            for (int i = 0; i < 200; ++i) {
                // The y value differs from the one before on every step, so each draw has
                // something to repaint. The dot stays at x 150 to 154, well clear of the picture,
                // which ends at x 64.
                dot.setY(i % 50);
                renderer.draw(s.stage, 200, 100);
            }
        };
        renderer.draw(s.stage, 200, 100);
        drawMany();
        EXPECT_EQ(renderer.cachedImages(), 1u) << "a picture still shown stays, drawn again or not";
        // Still the first read: a picture that stays on the stage without being repainted must not
        // be dropped and fetched again.
        EXPECT_EQ(renderer.imageLoads(), 1u);

        pic.gotoAndStop(2);  // the next level's picture
        renderer.draw(s.stage, 200, 100);
        // The old picture outlives the switch by some draws, so going back at once would not need
        // another read. It takes many draws without it before it goes.
        EXPECT_EQ(renderer.cachedImages(), 2u) << "not at once";
        drawMany();
        EXPECT_EQ(renderer.cachedImages(), 1u) << "the picture no clip shows is let go";
        // What is left is one picture of 64 x 64 at 4 bytes a pixel, so the byte count went down
        // together with the number of pictures.
        EXPECT_EQ(renderer.cachedImageBytes(), size_t(64 * 64 * 4));
        EXPECT_EQ(renderer.imageLoads(), 2u);

        // The clip is still on the stage and still on frame 2. Only its visibility changes, so
        // this shows that being on the stage is not enough to keep a picture.
        pic.setVisible(false);
        drawMany();
        EXPECT_EQ(renderer.cachedImages(), 0u) << "nor is a hidden one kept";
        pic.setVisible(true);
        renderer.draw(s.stage, 200, 100);
        // The third read is picture 2 once more, after pictures 1 and 2 were each read once.
        EXPECT_EQ(renderer.imageLoads(), 3u);
    }
    SDL_DestroyRenderer(r);
    // The pixel at 32, 32, the middle of the picture's box. It must be blue, the colour of frame
    // 2.
    const std::uint32_t shown = static_cast<std::uint32_t*>(target->pixels)[32 * target->pitch / 4 + 32];
    EXPECT_EQ(shown & 0xffffffu, 0x0000ffu) << "the picture read again shows as before";
    SDL_FreeSurface(target);
}

TEST(OffscreenTest, WritesAPngOfTheStage) {
    Scene s(R"({"Top": {"graphics": [{"rect": [0, 0, 100, 100], "fill": "#ff0000"}]}})");
    const fs::path png = fs::temp_directory_path() / ("tob-front-shot-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(tob::renderStageToPng(s.stage, buildContent(), png.string(), &error, 200, 100)) << error;
    SDL_Surface* back = IMG_Load(png.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 200);
    EXPECT_EQ(back->h, 100);
    // The loader chooses a pixel format of its own for a PNG. After the conversion each pixel is
    // one 32-bit value with a known order of channels.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
    const auto* row = static_cast<const std::uint32_t*>(argb->pixels);
    // Both probes are in the top row, so the pitch does not matter: x 50 is inside the 100 wide
    // rect and x 150 is beside it.
    EXPECT_EQ(row[50] & 0xffffff, 0xff0000u);
    EXPECT_EQ(row[150] & 0xffffff, 0x000000u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(back);
    fs::remove(png);

    // A file that cannot be written gives false and a message with its path, so that whoever asked
    // for it learns which one failed.
    EXPECT_FALSE(tob::renderStageToPng(s.stage, buildContent(), "/nonexistent-dir/x.png", &error, 200, 100));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(tob::renderStageToPng(s.stage, buildContent(), png.string(), &error, 0, 100));
    EXPECT_FALSE(error.empty());
}

TEST(StageRendererTest, MissingFontDrawsNoTextAndIsReportedOnce) {
    // The rect stands well away from the text, so it can show that the rest of the stage is still
    // drawn when the font is missing.
    Scene s(R"({"Top": {"children": [{"name": "t", "text": "Hello", "style": {"size": 30, "color": "#ffffff"}}],
                         "graphics": [{"rect": [150, 50, 40, 40], "fill": "#ffffff"}]}})");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    std::vector<std::string> lines;
    {
        // A content root that does not exist leaves the renderer without any font file to open.
        tob::StageRenderer renderer(r, rt::ContentPaths{{"/nonexistent-content"}});
        renderer.setLog([&](const std::string& l) { lines.push_back(l); });
        renderer.draw(s.stage, 200, 100);
        renderer.draw(s.stage, 200, 100);
    }
    SDL_DestroyRenderer(r);
    const auto* px = static_cast<const std::uint32_t*>(target->pixels);
    const int pitch = target->pitch / 4;
    // At 20, 20 the text would be, and at 170, 70 is the middle of the rect, which covers 150 to
    // 190 and 50 to 90.
    EXPECT_EQ(px[20 * pitch + 20] & 0xffffff, 0u);
    EXPECT_EQ(px[70 * pitch + 170] & 0xffffff, 0xffffffu);
    SDL_FreeSurface(target);
    // Two draws but one line, so a missing font is not reported again with each frame.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fonts/body.ttf"), std::string::npos);
}

TEST(StageRendererTest, TextTexturesNoLongerShownAreDropped) {
    Scene s(R"({"Top": {"children": [{"name": "t", "text": "0", "style": {"size": 30, "color": "#ffffff"}}]}})");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    {
        tob::StageRenderer renderer(r, buildContent());
        // A counter changing on every frame, as a timer does.
        for (int i = 0; i < 400; ++i) {
            // Each number is a new text, so nothing drawn for an earlier one can be used again. If
            // none were dropped, the cache would hold something for all 400.
            s.clip->child("t")->setText(std::to_string(i));
            renderer.draw(s.stage, 200, 100);
        }
        EXPECT_GT(renderer.cachedTexts(), 0u);
        // The bound lies far below the 400 texts drawn but leaves room for some recent ones, as
        // old entries need not go the moment they are out of sight.
        EXPECT_LT(renderer.cachedTexts(), 120u);
        const size_t before = renderer.cachedTexts();
        s.clip->child("t")->setVisible(false);
        // Letting go is tied to drawing, so the draws have to go on after the field is hidden.
        // Nothing on the stage changes during them, and the unused textures must go all the same.
        for (int i = 0; i < 200; ++i) renderer.draw(s.stage, 200, 100);
        EXPECT_LT(renderer.cachedTexts(), before);
        // Not one texture is left, since the hidden field was the only thing on the stage.
        EXPECT_EQ(renderer.cachedTextures(), 0u);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

}  // namespace
