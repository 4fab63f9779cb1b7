#pragma once
// Turning the content's shapes into triangles for the renderer: outlines of
// rounded rectangles and ellipses, filled polygons (concave ones too) and thick
// strokes along open or closed paths.
#include <vector>

#include "runtime/geometry.h"

namespace tob {

struct Triangles {
    std::vector<rt::Point> points;
    std::vector<int> indices;  // three per triangle, into points
    void clear() {
        points.clear();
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

}  // namespace tob
