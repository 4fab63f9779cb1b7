// Draws one clip of the screens' art, as it shows on its first frame, into an SVG
// file: the game's icon is made this way from the same art the game draws.
//   tobrenna-clip-svg OUT.svg CLIP SIZE SCREEN.json...
// Rects, ellipses, polygons and lines are drawn; texts and pictures are left out.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "runtime/library.h"

namespace {

// Six significant digits, not six decimals: 1234.5678 comes out as 1234.57, and 12.50 as 12.5.
std::string number(double v) {
    std::ostringstream s;
    s.precision(6);
    s << v;
    return s.str();
}

std::string colour(const rt::Color& c) {
    // Seven characters and the closing zero, as in #ff8000, fill this exactly. Alpha has no place
    // here, so paint() writes it as a separate opacity.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
    return hex;
}

// fill, stroke and their opacities as SVG attributes.
std::string paint(const rt::Graphic& g, double alpha) {
    std::string a;
    // A line ignores its fill, and the none is spelled out because SVG fills a shape black when
    // the attribute is missing.
    const bool line = g.kind == rt::GraphicKind::Line;
    if (g.fill && !line)
        a += " fill=\"" + colour(*g.fill) + "\" fill-opacity=\"" + number(alpha * g.fill->a / 255.0) + "\"";
    else
        a += " fill=\"none\"";
    // With no stroke attribute SVG draws no outline, so nothing needs writing in the other case.
    if (g.stroke && g.strokeWidth > 0)
        a += " stroke=\"" + colour(*g.stroke) + "\" stroke-opacity=\"" + number(alpha * g.stroke->a / 255.0) +
             "\" stroke-width=\"" + number(g.strokeWidth) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    return a;
}

std::string points(const std::vector<rt::Point>& ps) {
    std::string s;
    for (const auto& p : ps) s += (s.empty() ? "" : " ") + number(p.x) + "," + number(p.y);
    return s;
}

void drawGraphic(std::ostream& out, const rt::Graphic& g) {
    const rt::GraphicShape& s = g.shape;
    std::string rotate;
    if (s.rotation != 0) {
        // A shape turns about the middle of its box, or, when it has points, about the middle of
        // their bounds. Points 0,0 10,0 and 0,4 turn about 5,2, which is not the average of the
        // corners.
        double cx = s.box.x + s.box.w / 2, cy = s.box.y + s.box.h / 2;
        if (!s.points.empty()) {
            double l = s.points[0].x, r = l, t = s.points[0].y, b = t;
            for (const auto& p : s.points)
                l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
            cx = (l + r) / 2, cy = (t + b) / 2;
        }
        rotate = " transform=\"rotate(" + number(s.rotation) + " " + number(cx) + " " + number(cy) + ")\"";
    }
    const std::string attrs = paint(g, s.alpha) + rotate;
    switch (g.kind) {
        case rt::GraphicKind::Rect:
            out << "<rect x=\"" << number(s.box.x) << "\" y=\"" << number(s.box.y) << "\" width=\"" << number(s.box.w)
                << "\" height=\"" << number(s.box.h) << "\"";
            if (s.radius > 0) out << " rx=\"" << number(s.radius) << "\"";
            out << attrs << "/>\n";
            break;
        case rt::GraphicKind::Ellipse:
            // SVG wants a centre and radii: a box at 10,20 sized 40 by 30 becomes centre 30,35
            // with radii 20 and 15.
            out << "<ellipse cx=\"" << number(s.box.x + s.box.w / 2) << "\" cy=\"" << number(s.box.y + s.box.h / 2)
                << "\" rx=\"" << number(s.box.w / 2) << "\" ry=\"" << number(s.box.h / 2) << "\"" << attrs << "/>\n";
            break;
        case rt::GraphicKind::Polygon:
            out << "<polygon points=\"" << points(s.points) << "\"" << attrs << "/>\n";
            break;
        case rt::GraphicKind::Line:
            // A polyline stays open, where the polygon above joins its last point to its first.
            out << "<polyline points=\"" << points(s.points) << "\"" << attrs << "/>\n";
            break;
        case rt::GraphicKind::Image:
            break;
    }
}

// The clip's own graphics go out first and its children after them in list order, so children
// cover the graphics, since SVG paints later elements on top.
void drawClip(std::ostream& out, const rt::Library& library, const rt::ClipDef& def, int depth) {
    // main() starts at depth 0, so 33 levels can be drawn; a clip that contains itself ends here
    // instead of recursing without end.
    if (depth > 32) throw rt::ContentError(def.name + ": clips placed inside themselves");
    for (const auto& g : def.graphics)
        if (g.showsOn(1)) drawGraphic(out, g);
    for (const auto& child : def.children) {
        if (child.def.empty() || !child.visible || child.firstFrame > 1 || child.lastFrame < 1) continue;
        // SVG applies these to a point from right to left: scale, rotate, then translate. With
        // scale 2, rotation 90 and position 10,5, the point 1,0 goes to 2,0, then 0,2, then 10,7.
        out << "<g transform=\"translate(" << number(child.x) << " " << number(child.y) << ") rotate("
            << number(child.rotation) << ") scale(" << number(child.scaleX) << " " << number(child.scaleY) << ")\"";
        // Opacity on the group fades the child as one picture, so its overlapping parts don't show
        // through each other.
        if (child.alpha < 1) out << " opacity=\"" << number(child.alpha) << "\"";
        out << ">\n";
        drawClip(out, library, library.get(child.def), depth + 1);
        out << "</g>\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: tobrenna-clip-svg OUT.svg CLIP SIZE SCREEN.json...\n";
        return 2;
    }
    try {
        rt::Library library;
        // Every screen is loaded before drawing starts, because drawClip() looks children up by
        // name in this same library.
        for (int i = 4; i < argc; ++i) library.loadFile(argv[i]);
        const rt::ClipDef& clip = library.get(argv[2]);
        const std::string size = argv[3];
        // The drawing is built in memory first, so an exception while drawing leaves an existing
        // output file untouched.
        std::ostringstream svg;
        svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size
            << "\" viewBox=\"0 0 " << size << " " << size << "\">\n";
        drawClip(svg, library, clip, 0);
        svg << "</svg>\n";
        std::ofstream out(argv[1]);
        out << svg.str();
        // Flushing brings out a failed write here, and a file that could not be opened fails this
        // test too.
        if (!out.flush()) {
            std::cerr << "tobrenna-clip-svg: cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "tobrenna-clip-svg: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
