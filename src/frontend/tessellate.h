#pragma once
// Turning the content's shapes into triangles for the renderer: outlines of
// rounded rectangles and ellipses, filled polygons (concave ones too) and thick
// strokes along open or closed paths.
#include <cstdint>
#include <vector>

#include "runtime/geometry.h"

namespace tob {

struct Triangles {
    std::vector<rt::Point> points;
    // How much of the colour each point carries, 0 to 1, blended across each triangle:
    // the soft edges of smooth shapes. Empty when every point carries all of it.
    std::vector<float> coverage;
    std::vector<int> indices;  // three per triangle, into points
    void clear() {
        points.clear();
        coverage.clear();
        indices.clear();
    }
};

// How many segments a curve of this on-screen radius needs to look smooth.
int curveSegments(double screenRadius);

// Outline of a rectangle with corners rounded by radius (clamped to half the
// smaller side); a radius of 0 gives the four corners. Clockwise on screen.
std::vector<rt::Point> roundedRectOutline(const rt::Rect& box, double radius, int segmentsPerCorner);
std::vector<rt::Point> ellipseOutline(const rt::Rect& box, int segments);

// Fills a simple polygon, convex or concave, either winding, by ear clipping.
// Repeated points are dropped; a polygon that is not simple (crossing edges) still
// gets a fill, though not an exact one. Appends to out.
void fillPolygon(const std::vector<rt::Point>& polygon, Triangles& out);

// A stroke of the given width centred on the path: mitred joins (bevelled where a
// mitre would be too long) and, on an open path, round ends. Appends to out.
void strokePath(const std::vector<rt::Point>& path, bool closed, double width, int capSegments, Triangles& out);

// Smooth (anti-aliased) shapes. fringe is one output pixel in the shape's own units:
// an edge fades from full colour half a fringe inside to none half a fringe outside,
// so an edge pixel takes the colour by about the share of it the shape covers. The
// points carry coverage; appends to out.
//
// A filled outline: convex ones (rects, ellipses) as a fan, any simple one by ear clipping.
void fillSmooth(const std::vector<rt::Point>& outline, bool convex, double fringe, Triangles& out);
// A stroke as strokePath draws it, with soft sides (and soft round ends on an open
// path); a stroke thinner than the fringe fades instead of vanishing.
void strokeSmooth(const std::vector<rt::Point>& path, bool closed, double width, int capSegments, double fringe,
                  Triangles& out);

// The share of each pixel of a w x h grid that the triangles cover, 0 to 255, with the
// points in the grid's pixels. Each pixel takes the triangles' coverage at its centre;
// two triangles sharing an edge share its pixels out, and overlapping ones add up as
// layers of paint do. Writes out (w * h values, row by row).
void rasterizeCoverage(const Triangles& t, int w, int h, std::vector<std::uint8_t>& out);

}  // namespace tob
