// Shapes into triangles: fills cover exactly the polygon, strokes have their width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frontend/tessellate.h"

namespace {

using rt::Point;

// Checks the triangle meshes built from polygons, strokes and outlines by measuring them. The
// hard-edged tests add up triangle areas and compare them with an area found independently, by the
// shoelace sum here or by plain arithmetic, while bounding extents show stroke width and round
// ends. The smooth tests go one stage further: the mesh, with a coverage value per point, is
// rasterized into a byte per pixel, and the bytes are summed back into an area. The parameterized
// suites run one test body over a table of shapes, so a new shape is a new table entry.
double area(const std::vector<Point>& p) {
    double s = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) s += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::abs(s) / 2;
}

double triangleArea(Point a, Point b, Point c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// Even-odd test: a ray from q towards larger x flips the answer at each edge it crosses, so an odd
// count means inside. The winding of the polygon does not matter, and an empty polygon gives false
// because the loop never runs.
bool insidePolygon(const std::vector<Point>& poly, Point q) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // Comparing both ends with the same strict > counts a vertex lying at the ray's height for
        // one side only. It also skips horizontal edges, which keeps the division below from
        // dividing by zero.
        if ((poly[i].y > q.y) != (poly[j].y > q.y) &&
            q.x < (poly[j].x - poly[i].x) * (q.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

struct PolygonCase {
    const char* name;
    std::vector<Point> points;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// in failure messages.
void PrintTo(const PolygonCase& c, std::ostream* os) { *os << c.name << ", " << c.points.size() << " points"; }

class FillPolygonTest : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(FillPolygonTest, TrianglesCoverThePolygonExactly) {
    const auto& poly = GetParam().points;
    // Both windings are tried, since callers may list points clockwise or counter-clockwise; the
    // expected area and the inside test keep using the unreversed polygon.
    for (bool reversed : {false, true}) {
        std::vector<Point> p = poly;
        if (reversed) std::reverse(p.begin(), p.end());
        tob::Triangles t;
        tob::fillPolygon(p, t);
        // Fatal, because the loop below reads indices three at a time and would run past the end
        // on a partial triangle.
        ASSERT_EQ(t.indices.size() % 3, 0u);
        EXPECT_EQ(t.indices.size() / 3, poly.size() - 2) << "an n-gon makes n-2 triangles";
        double sum = 0;
        for (size_t i = 0; i < t.indices.size(); i += 3) {
            const Point a = t.points[size_t(t.indices[i])], b = t.points[size_t(t.indices[i + 1])],
                        c = t.points[size_t(t.indices[i + 2])];
            sum += triangleArea(a, b, c);
            // Every triangle lies inside: its centroid does.
            EXPECT_TRUE(insidePolygon(poly, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}))
                << GetParam().name << " triangle " << i / 3;
        }
        // Equal area together with inside centroids is what shows exact cover: overlapping
        // triangles would push the sum above the polygon's area, and a gap would leave it below.
        EXPECT_NEAR(sum, area(poly), 1e-6) << GetParam().name << (reversed ? " reversed" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FillPolygonTest,
    ::testing::Values(
        PolygonCase{"triangle", {{0, 0}, {10, 0}, {0, 10}}},
        PolygonCase{"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        PolygonCase{"L", {{0, 0}, {4, 0}, {4, 6}, {10, 6}, {10, 10}, {0, 10}}},
        PolygonCase{"star",
                    {{0, -90},
                     {24, -30},
                     {88, -28},
                     {38, 12},
                     {56, 74},
                     {0, 38},
                     {-56, 74},
                     {-38, 12},
                     {-88, -28},
                     {-24, -30}}},
        PolygonCase{"comb",
                    {{0, 0}, {2, 0}, {2, 8}, {3, 8}, {3, 0}, {5, 0}, {5, 8}, {6, 8}, {6, 0}, {8, 0}, {8, 10}, {0, 10}}},
        PolygonCase{
            "spiral",
            {{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 8}, {8, 8}, {8, 2}, {0, 2}}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The same mesh is passed to all three calls. The first two must leave it without indices, so the
// final bound of 6 counts the bow tie alone: at most the two triangles a four-point polygon can
// have.
TEST(FillPolygonTest, DegenerateInputGivesNoTrianglesAndEnds) {
    tob::Triangles t;
    tob::fillPolygon({{0, 0}, {1, 1}}, t);
    tob::fillPolygon({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, t);
    EXPECT_TRUE(t.indices.empty());
    // A bow tie crosses itself: some fill comes out, and the call returns.
    tob::fillPolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, t);
    EXPECT_LE(t.indices.size(), 6u);
}

TEST(StrokePathTest, StraightStrokeIsARectangleOfItsWidth) {
    tob::Triangles t;
    tob::strokePath({{0, 0}, {100, 0}}, false, 10, 0, t);
    double sum = 0, minY = 1e9, maxY = -1e9;
    for (size_t i = 0; i < t.indices.size(); i += 3)
        sum += triangleArea(t.points[size_t(t.indices[i])], t.points[size_t(t.indices[i + 1])],
                            t.points[size_t(t.indices[i + 2])]);
    for (auto p : t.points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // 100 long times 10 wide is 1000, and the width is split evenly, 5 to each side of the path at
    // y = 0.
    EXPECT_NEAR(sum, 1000, 1e-6);
    EXPECT_NEAR(minY, -5, 1e-9);
    EXPECT_NEAR(maxY, 5, 1e-9);
}

TEST(StrokePathTest, ClosedSquareOutlineHasMitredCorners) {
    // A 100x100 outline 10 wide covers the 110x110 square less the 90x90 hole.
    tob::Triangles t;
    tob::strokePath({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, 10, 0, t);
    double sum = 0;
    for (size_t i = 0; i < t.indices.size(); i += 3)
        sum += triangleArea(t.points[size_t(t.indices[i])], t.points[size_t(t.indices[i + 1])],
                            t.points[size_t(t.indices[i + 2])]);
    // 12100 - 8100 = 4000. Triangle areas are added without regard to overlap, so strokes doubled
    // up at the corners would exceed this and notched corners would fall short.
    EXPECT_NEAR(sum, 110.0 * 110 - 90.0 * 90, 1e-6);
}

TEST(StrokePathTest, RoundEndsAddHalfDiscs) {
    tob::Triangles t;
    tob::strokePath({{0, 0}, {100, 0}}, false, 10, 64, t);
    double minX = 1e9, maxX = -1e9;
    for (auto p : t.points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // Half the width, 5, is added beyond each end of the path, so x runs from -5 to 105 instead of
    // 0 to 100.
    EXPECT_NEAR(minX, -5, 1e-6);
    EXPECT_NEAR(maxX, 105, 1e-6);
}

TEST(OutlineTest, RoundedRectStaysInItsBoxAndCutsItsCorners) {
    const rt::Rect box{10, 20, 100, 50};
    auto pts = tob::roundedRectOutline(box, 20, 32);
    for (auto p : pts) {
        EXPECT_GE(p.x, box.x - 1e-9);
        EXPECT_LE(p.x, box.x + box.w + 1e-9);
        EXPECT_GE(p.y, box.y - 1e-9);
        EXPECT_LE(p.y, box.y + box.h + 1e-9);
    }
    // Each rounded corner loses a 20x20 square less a quarter disc; four of them lose (4 - pi) *
    // 400, about 343. The tolerance of 5 leaves room for arcs made of straight chords.
    const double corners = (4 - M_PI) * 20 * 20;
    EXPECT_NEAR(area(pts), 100.0 * 50 - corners, 5);
    // A radius beyond half the short side is held to it: the ends become half discs.
    auto pill = tob::roundedRectOutline(box, 500, 32);
    // The 50 high box holds the radius to 25, which leaves a 50x50 middle and two half discs: 2500
    // + 1963.5, about 4463.5.
    EXPECT_NEAR(area(pill), 50.0 * 50 + M_PI * 25 * 25, 2);
}

TEST(OutlineTest, CurvesGetMoreSegmentsWhenLarger) {
    // The count grows with the radius but is bounded at both ends, so a tiny curve still looks
    // round and a huge one does not flood the mesh with points.
    EXPECT_LT(tob::curveSegments(4), tob::curveSegments(400));
    EXPECT_GE(tob::curveSegments(0.1), 8);
    EXPECT_LE(tob::curveSegments(1e6), 256);
}

}  // namespace

namespace {

// Smooth shapes: pixels along an edge take the share of them the shape covers.
struct SmoothCase {
    const char* name;
    std::function<void(tob::Triangles&)> make;
    double area;  // of the shape, in pixels
};

void PrintTo(const SmoothCase& c, std::ostream* os) { *os << c.name; }

class SmoothShapeTest : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothShapeTest, EdgePixelsAreCoveredInPartAndTheWholeMatchesTheArea) {
    tob::Triangles t;
    GetParam().make(t);
    // Coverage runs parallel to the points, so the two arrays must have the same length before the
    // rasterizer interpolates between them.
    ASSERT_EQ(t.coverage.size(), t.points.size());
    std::vector<std::uint8_t> cover;
    tob::rasterizeCoverage(t, 100, 100, cover);
    int partial = 0;
    double sum = 0;
    for (std::uint8_t c : cover) {
        // Values close to 0 or 255 are left out, so rounding in a pixel that is really empty or
        // full does not count as blending.
        partial += c > 8 && c < 247;
        sum += c / 255.0;
    }
    EXPECT_GT(partial, 20) << "the edge pixels blend";
    // The allowance is 2 percent plus 2 pixels; for the circle of about 2827 pixels that is
    // roughly 58.5.
    EXPECT_NEAR(sum, GetParam().area, GetParam().area * 0.02 + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SmoothShapeTest,
    ::testing::Values(SmoothCase{"circle",
                                 [](tob::Triangles& out) {
                                     tob::fillSmooth(tob::ellipseOutline({20, 20, 60, 60}, 96), true, 1, out);
                                 },
                                 M_PI * 30 * 30},
                      SmoothCase{
                          "concave L",
                          [](tob::Triangles& out) {
                              // The 0.3 offsets keep each side off the pixel borders, so straight
                              // edges have to blend too. The sides still measure whole numbers: a
                              // 40x30 bar and a 20x40 leg, 2000 pixels together.
                              tob::fillSmooth(
                                  {{10.3, 10.3}, {50.3, 10.3}, {50.3, 40.3}, {30.3, 40.3}, {30.3, 80.3}, {10.3, 80.3}},
                                  false, 1, out);
                          },
                          40 * 30 + 20 * 40},
                      SmoothCase{"slanted line with round ends",
                                 [](tob::Triangles& out) {
                                     // The expected area is the segment's length, about 86, times
                                     // the width 6, plus one full disc of radius 3 made by the two
                                     // round ends: about 544.
                                     tob::strokeSmooth({{15, 20}, {85, 70}}, false, 6, 8, 1, out);
                                 },
                                 std::hypot(70, 50) * 6 + M_PI * 9}),
    [](const auto& i) {
        // Test names may hold only letters, digits and underscores, so "concave L" becomes
        // "concave_L". The cast is needed because isalnum is undefined for negative char values.
        std::string n = i.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SmoothShapeTest, AnEdgeBetweenPixelsSharesThemByTheCoveredPart) {
    // A square whose left side runs a quarter into its pixel column.
    tob::Triangles t;
    tob::fillSmooth({{10.25, 10}, {40, 10}, {40, 40}, {10.25, 40}}, true, 1, t);
    std::vector<std::uint8_t> cover;
    tob::rasterizeCoverage(t, 50, 50, cover);
    // The buffer is row by row, so this is row 20, column 10. The square starts at 10.25 and
    // covers 0.75 of that column: 0.75 * 255 is about 191.
    EXPECT_NEAR(cover[20 * 50 + 10], 191, 3);  // three quarters covered
    EXPECT_EQ(cover[20 * 50 + 20], 255);
    EXPECT_EQ(cover[20 * 50 + 5], 0);
    // Triangles meeting along an edge do not paint it twice.
    tob::Triangles halves;
    halves.points = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    halves.coverage = {0.5f, 0.5f, 0.5f, 0.5f};
    // The two triangles share the diagonal from point 0 to point 2. At half coverage a pixel
    // painted by both would come out clearly above 128, which full coverage would have hidden.
    halves.indices = {0, 1, 2, 0, 2, 3};
    tob::rasterizeCoverage(halves, 20, 20, cover);
    for (std::uint8_t c : cover) ASSERT_NEAR(c, 128, 1);
}

}  // namespace
