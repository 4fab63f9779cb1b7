/*
 * Turns outlines and paths into indexed triangles, and can paint such triangles into a grid of
 * pixel coverage. The fill and stroke functions drop repeated neighbouring points, then append to
 * a Triangles that may already hold other shapes, so new indices are offset by the points already
 * there. The plain functions append points without coverage; the smooth ones lay down a solid core
 * and surround it with bands that fade to zero. They bring the coverage list level with the points
 * before adding a band, because a band appends to both lists in step.
 */
#include "frontend/tessellate.h"

#include <algorithm>
#include <cmath>

namespace tob {

using rt::Point;

namespace {

// Twice the signed area of the triangle o, a, b. It is positive when the turn goes from +x towards
// +y, which is clockwise on a screen with y down: (0,0), (1,0), (0,1) gives 1.
double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum with the same sign convention as cross. Index j trails i and starts at the last
// point, which brings in the closing edge; for an empty list j wraps round but the loop never
// reads it.
double signedArea(const std::vector<Point>& p) {
    double s = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) s += p[j].x * p[i].y - p[i].x * p[j].y;
    return s / 2;
}

bool samePoint(Point a, Point b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; }

// Whether p lies inside or on the triangle abc (of positive orientation).
bool inTriangle(Point p, Point a, Point b, Point c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

int addPoint(Triangles& out, Point p) {
    out.points.push_back(p);
    return int(out.points.size()) - 1;
}

void addTriangle(Triangles& out, int a, int b, int c) {
    out.indices.push_back(a);
    out.indices.push_back(b);
    out.indices.push_back(c);
}

// Unit normal, the direction a to b turned by a quarter: (1,0) becomes (0,1). Points closer than
// 1e-12 have no direction and give a zero vector instead of a division by zero.
Point normalOf(Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-12) return {0, 0};
    return {-dy / len, dx / len};
}

}  // namespace

// A chord spanning angle s on radius r strays from the arc by r * (1 - cos(s / 2)); setting that
// to 0.25 and solving gives the step. A radius of 100 gives a step of about 0.1415 and so 45
// segments. The inner limits keep acos in its domain and the divisor above zero, and the result
// stays within 8 to 256. The negated test also sends NaN to 1.
int curveSegments(double screenRadius) {
    if (!(screenRadius > 0)) return 1;
    // Keeps the gap between the arc and its chords under about a quarter pixel.
    const double step = 2 * std::acos(std::max(-1.0, 1 - 0.25 / std::max(screenRadius, 0.25)));
    const int n = int(std::ceil(2 * M_PI / std::max(step, 1e-3)));
    return std::clamp(n, 8, 256);
}

std::vector<Point> roundedRectOutline(const rt::Rect& b, double radius, int segmentsPerCorner) {
    // Half the smaller side is the largest radius at which the corner arcs do not overlap. At that
    // limit neighbouring arcs meet in a repeated point, which the fill and stroke functions drop.
    const double r = std::clamp(radius, 0.0, std::min(std::abs(b.w), std::abs(b.h)) / 2);
    if (r <= 0 || segmentsPerCorner < 1)
        return {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
    std::vector<Point> out;
    out.reserve(size_t(4 * (segmentsPerCorner + 1)));
    // Corner centres, starting top-left, going clockwise on screen (y down).
    const Point centres[4] = {
        {b.x + r, b.y + r}, {b.x + b.w - r, b.y + r}, {b.x + b.w - r, b.y + b.h - r}, {b.x + r, b.y + b.h - r}};
    for (int corner = 0; corner < 4; ++corner) {
        // With y down, angle pi points left and 3 pi / 2 points up, so the first arc runs from the
        // left side to the top side. Both arc ends are included, and the straight sides are simply
        // the gaps between one arc's last point and the next one's first.
        const double start = M_PI + corner * M_PI / 2;
        for (int i = 0; i <= segmentsPerCorner; ++i) {
            const double a = start + (M_PI / 2) * i / segmentsPerCorner;
            out.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
        }
    }
    return out;
}

std::vector<Point> ellipseOutline(const rt::Rect& b, int segments) {
    segments = std::max(segments, 3);
    std::vector<Point> out;
    out.reserve(size_t(segments));
    const double cx = b.x + b.w / 2, cy = b.y + b.h / 2, rx = b.w / 2, ry = b.h / 2;
    for (int i = 0; i < segments; ++i) {
        // The angle stops one step short of a full turn, so the first point is not repeated at the
        // end; the outline is closed implicitly.
        const double a = 2 * M_PI * i / segments;
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return out;
}

void fillPolygon(const std::vector<Point>& polygon, Triangles& out) {
    std::vector<Point> p;
    p.reserve(polygon.size());
    for (const Point& q : polygon)
        if (p.empty() || !samePoint(p.back(), q)) p.push_back(q);
    while (p.size() > 1 && samePoint(p.front(), p.back())) p.pop_back();
    if (p.size() < 3) return;
    // The ear test takes a positive cross product as a convex corner, which holds only for
    // positive orientation, so the other winding is turned round first.
    const bool reversed = signedArea(p) < 0;
    if (reversed) std::reverse(p.begin(), p.end());

    const int base = int(out.points.size());
    out.points.insert(out.points.end(), p.begin(), p.end());

    // The ring lists the corners not yet cut, as indices into p. Adding base turns one into an
    // index into out.points.
    std::vector<int> ring(p.size());
    for (size_t i = 0; i < p.size(); ++i) ring[i] = int(i);

    // A corner is an ear when it is convex and no other remaining corner lies in or on its
    // triangle. In the L shape (0,0), (2,0), (2,1), (1,1), (1,2), (0,2) the first corner fails,
    // because (1,1) lies on the line from (2,0) to (0,2); the second passes and is cut.
    auto isEar = [&](size_t i) {
        const size_t n = ring.size();
        const Point a = p[size_t(ring[(i + n - 1) % n])], b = p[size_t(ring[i])], c = p[size_t(ring[(i + 1) % n])];
        if (cross(a, b, c) <= 0) return false;  // reflex or flat corner
        for (size_t k = 0; k < n; ++k) {
            if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
            const Point q = p[size_t(ring[k])];
            // Corners at the same place as a, b or c would count as lying on the triangle and
            // block the ear, for instance where an outline touches itself at a point.
            if (samePoint(q, a) || samePoint(q, b) || samePoint(q, c)) continue;
            if (inTriangle(q, a, b, c)) return false;
        }
        return true;
    };

    // guard counts failed tests since the last cut. Once it exceeds n, every corner of the present
    // ring has been tried without success.
    size_t guard = 0, i = 0;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        if (isEar(i % n)) {
            const size_t at = i % n;
            addTriangle(out, base + ring[(at + n - 1) % n], base + ring[at], base + ring[(at + 1) % n]);
            ring.erase(ring.begin() + long(at));
            guard = 0;
            // Cutting a corner changes the angles of its two neighbours, so the search resumes at
            // the one before it, which may have just become an ear.
            if (at == 0)
                i = 0;
            else
                i = at - 1;
            continue;
        }
        ++i;
        if (++guard > n) {
            // No ear left: the outline crosses itself. Drop a flat corner if there is
            // one, else cut the first convex corner, so the loop always ends.
            size_t cut = 0;
            bool found = false;
            for (size_t k = 0; k < n && !found; ++k) {
                const Point a = p[size_t(ring[(k + n - 1) % n])], b = p[size_t(ring[k])],
                            c = p[size_t(ring[(k + 1) % n])];
                if (std::abs(cross(a, b, c)) < 1e-12) {
                    cut = k;
                    found = true;
                }
            }
            if (!found) {
                for (size_t k = 0; k < n && !found; ++k) {
                    const Point a = p[size_t(ring[(k + n - 1) % n])], b = p[size_t(ring[k])],
                                c = p[size_t(ring[(k + 1) % n])];
                    if (cross(a, b, c) > 0) {
                        cut = k;
                        found = true;
                        addTriangle(out, base + ring[(k + n - 1) % n], base + ring[k], base + ring[(k + 1) % n]);
                    }
                }
            }
            // The corner goes whether or not a triangle was added; if neither search found one,
            // cut is still 0. Shortening the ring on each such pass is what guarantees the end of
            // the loop.
            ring.erase(ring.begin() + long(cut));
            guard = 0;
            i = 0;
        }
    }
    // The size of the cross product is tested, not its sign, because forced cuts on a crossing
    // outline can leave the last three corners in the opposite orientation.
    if (ring.size() == 3 && std::abs(cross(p[size_t(ring[0])], p[size_t(ring[1])], p[size_t(ring[2])])) > 0)
        addTriangle(out, base + ring[0], base + ring[1], base + ring[2]);
}

void strokePath(const std::vector<Point>& path, bool closed, double width, int capSegments, Triangles& out) {
    std::vector<Point> p;
    for (const Point& q : path)
        if (p.empty() || !samePoint(p.back(), q)) p.push_back(q);
    if (closed)
        while (p.size() > 1 && samePoint(p.front(), p.back())) p.pop_back();
    const double hw = width / 2;
    // The negated comparison rejects a NaN width as well as zero and negative ones. A single point
    // has no direction, so it draws nothing, not even round ends.
    if (p.size() < 2 || !(hw > 0)) return;
    const size_t n = p.size();
    const size_t segs = closed ? n : n - 1;
    constexpr double mitreLimit = 4;

    // For each vertex, the left and right points where the incoming segment ends
    // and where the outgoing one starts (equal at a mitred join).
    struct Join {
        Point inL, inR, outL, outR;
    };
    std::vector<Join> joins(n);
    for (size_t v = 0; v < n; ++v) {
        const bool hasIn = closed || v > 0, hasOut = closed || v + 1 < n;
        const Point nIn = hasIn ? normalOf(p[(v + n - 1) % n], p[v]) : Point{};
        const Point nOut = hasOut ? normalOf(p[v], p[(v + 1) % n]) : Point{};
        const Point c = p[v];
        Join& j = joins[v];
        auto at = [&](Point nrm, double s) { return Point{c.x + nrm.x * s, c.y + nrm.y * s}; };
        j.inL = at(nIn, hw);
        j.inR = at(nIn, -hw);
        j.outL = at(nOut, hw);
        j.outR = at(nOut, -hw);
        // At an open end one pair of points belongs to no segment. It is never read, since a
        // segment takes the out points of its start and the in points of its end.
        if (!hasIn || !hasOut) continue;
        Point t{nIn.x + nOut.x, nIn.y + nOut.y};
        const double tl = std::hypot(t.x, t.y);
        // The two normals cancel when the path doubles straight back; there is then no mean
        // direction to mitre along, and the join becomes a bevel.
        if (tl > 1e-9) {
            t = {t.x / tl, t.y / tl};
            const double cosHalf = t.x * nIn.x + t.y * nIn.y;
            // cosHalf is the cosine of half the turn, and the mitre reaches hw / cosHalf from the
            // vertex. For width 2 and a right-angle turn that is 1 / 0.707, about 1.41. The limit
            // of 4 half widths is passed at turns sharper than about 151 degrees.
            if (cosHalf > 1 / mitreLimit) {
                const double len = hw / cosHalf;
                j.inL = j.outL = at(t, len);
                j.inR = j.outR = at(t, -len);
                continue;
            }
        }
        // Bevel: fill the wedge between the two segments on both sides.
        const int ic = addPoint(out, c);
        const int a = addPoint(out, j.inL), b = addPoint(out, j.outL);
        addTriangle(out, ic, a, b);
        const int d = addPoint(out, j.inR), e = addPoint(out, j.outR);
        addTriangle(out, ic, d, e);
    }
    // One quad per segment with its own four points. On a closed path the modulo joins the last
    // vertex back to the first.
    for (size_t s = 0; s < segs; ++s) {
        const Join& a = joins[s];
        const Join& b = joins[(s + 1) % n];
        const int i0 = addPoint(out, a.outL), i1 = addPoint(out, a.outR);
        const int i2 = addPoint(out, b.inR), i3 = addPoint(out, b.inL);
        addTriangle(out, i0, i1, i2);
        addTriangle(out, i0, i2, i3);
    }
    if (!closed && capSegments > 0) {
        // Half discs at both ends, facing away from the line.
        auto cap = [&](Point c, Point from, Point nrm) {
            // The two ends sweep in opposite directions: for a path along +x, dir is 1 at the
            // start and -1 at the end. The sign comes from checking whether a quarter turn from
            // the normal points away from the neighbouring vertex.
            const double base = std::atan2(nrm.y, nrm.x);
            const Point away{c.x - from.x, c.y - from.y};
            // Sweep from the normal through the outward direction to minus the normal.
            const double dir = (std::cos(base + M_PI / 2) * away.x + std::sin(base + M_PI / 2) * away.y) >= 0 ? 1 : -1;
            const int ic = addPoint(out, c);
            int prev = addPoint(out, {c.x + hw * std::cos(base), c.y + hw * std::sin(base)});
            for (int k = 1; k <= capSegments; ++k) {
                const double ang = base + dir * M_PI * k / capSegments;
                const int cur = addPoint(out, {c.x + hw * std::cos(ang), c.y + hw * std::sin(ang)});
                addTriangle(out, ic, prev, cur);
                prev = cur;
            }
        };
        cap(p[0], p[1], normalOf(p[0], p[1]));
        cap(p[n - 1], p[n - 2], normalOf(p[n - 2], p[n - 1]));
    }
}

namespace {

// Dropping neighbours within 1e-9 leaves every segment long enough for normalOf to give a real
// direction. A closed path also loses final points that repeat the first, as they would form an
// empty closing segment.
std::vector<Point> withoutRepeats(const std::vector<Point>& in, bool closed) {
    std::vector<Point> p;
    p.reserve(in.size());
    for (const Point& q : in)
        if (p.empty() || !samePoint(p.back(), q)) p.push_back(q);
    if (closed)
        while (p.size() > 1 && samePoint(p.front(), p.back())) p.pop_back();
    return p;
}

// The path moved sideways by d (to the left of its direction; right when d < 0): each
// point along the mean of its segments' normals, lengthened to keep the distance, but
// never past four times d at a sharp corner.
std::vector<Point> offsetPath(const std::vector<Point>& p, bool closed, double d) {
    // The result has one point per input point, in the same order. Callers rely on this when they
    // pass two offsets of the same path to band, which pairs points by index.
    const size_t n = p.size();
    std::vector<Point> out(n);
    for (size_t v = 0; v < n; ++v) {
        const bool hasIn = closed || v > 0, hasOut = closed || v + 1 < n;
        const Point nIn = hasIn ? normalOf(p[(v + n - 1) % n], p[v]) : Point{};
        const Point nOut = hasOut ? normalOf(p[v], p[(v + 1) % n]) : Point{};
        Point t{nIn.x + nOut.x, nIn.y + nOut.y};
        const double tl = std::hypot(t.x, t.y);
        double len = d;
        if (tl > 1e-9) {
            t = {t.x / tl, t.y / tl};
            // The mean direction makes the same angle with both normals, so either serves. At an
            // open end the only normal is the mean itself, cosHalf is 1 and the point moves by
            // exactly d.
            const Point ref = hasIn ? nIn : nOut;
            const double cosHalf = t.x * ref.x + t.y * ref.y;
            len = cosHalf > 0.25 ? d / cosHalf : 4 * d;
        } else {
            t = hasIn ? nIn : nOut;
        }
        out[v] = {p[v].x + t.x * len, p[v].y + t.y * len};
    }
    return out;
}

// Triangles between two paths of the same length, a carrying coverage ca, b cb.
void band(const std::vector<Point>& a, float ca, const std::vector<Point>& b, float cb, bool closed, Triangles& out) {
    const size_t n = a.size();
    if (n < 2) return;
    // Points go in as pairs, a's at even and b's at odd offsets from base. The coverage list must
    // already be as long as the point list here, or these values would attach to earlier points.
    const int base = int(out.points.size());
    for (size_t i = 0; i < n; ++i) {
        out.points.push_back(a[i]);
        out.coverage.push_back(ca);
        out.points.push_back(b[i]);
        out.coverage.push_back(cb);
    }
    const size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        const int a0 = base + int(2 * i), b0 = a0 + 1;
        const int a1 = base + int(2 * ((i + 1) % n)), b1 = a1 + 1;
        addTriangle(out, a0, b0, b1);
        addTriangle(out, a0, b1, a1);
    }
}

// Points appended without coverage get full coverage.
void fillCoverage(Triangles& out, size_t from) {
    // Entries already present are kept. The first resize covers points before from that never had
    // a value, the second those added since.
    if (out.coverage.size() < from) out.coverage.resize(from, 1.0f);
    out.coverage.resize(out.points.size(), 1.0f);
}

// The soft rim of a round end: a half ring about c from radius r0 (coverage c0) to r1
// (none), facing away from `from`.
void softCap(Point c, Point from, double r0, double r1, float c0, int segments, Triangles& out) {
    // The arc uses the same centre and angles as the round end strokePath draws with this segment
    // count, so with r0 equal to its half width the inner ring falls on that end's rim and leaves
    // no gap.
    const Point nrm = normalOf(from, c);
    const double base = std::atan2(nrm.y, nrm.x);
    const Point away{c.x - from.x, c.y - from.y};
    const double dir = (std::cos(base + M_PI / 2) * away.x + std::sin(base + M_PI / 2) * away.y) >= 0 ? 1 : -1;
    std::vector<Point> inner, outer;
    for (int k = 0; k <= segments; ++k) {
        const double ang = base + dir * M_PI * k / segments;
        inner.push_back({c.x + r0 * std::cos(ang), c.y + r0 * std::sin(ang)});
        outer.push_back({c.x + r1 * std::cos(ang), c.y + r1 * std::sin(ang)});
    }
    band(inner, c0, outer, 0.0f, false, out);  // the full middle is the stroke's own round end
}

}  // namespace

void fillSmooth(const std::vector<Point>& outline, bool convex, double fringe, Triangles& out) {
    std::vector<Point> p = withoutRepeats(outline, true);
    if (p.size() < 3 || !(fringe > 0)) return;
    // An empty coverage list stands for full coverage throughout. Once soft points are added that
    // shorthand no longer works, so earlier shapes get their values written out first.
    fillCoverage(out, out.points.size());
    // The side offsetPath moves to with a positive distance must be the outside.
    const double out1 = signedArea(p) > 0 ? -1 : 1;
    // For the square from (0,0) to (10,10) with positive area, edge normals point inward, so out1
    // is -1. With a fringe of 1 the first corner gives an inner point (0.5,0.5) and an outer point
    // (-0.5,-0.5).
    const std::vector<Point> inner = offsetPath(p, true, -out1 * fringe / 2);
    const std::vector<Point> outer = offsetPath(p, true, out1 * fringe / 2);
    const size_t from = out.points.size();
    if (convex) {
        const int base = int(out.points.size());
        out.points.insert(out.points.end(), inner.begin(), inner.end());
        // A fan from the first point is right only if every other point can be seen from it, which
        // is why the caller must vouch for convexity.
        for (int i = 1; i + 1 < int(inner.size()); ++i) addTriangle(out, base, base + i, base + i + 1);
    } else {
        fillPolygon(inner, out);
    }
    // Neither branch above writes coverage, so the body's points need theirs before band starts
    // appending.
    fillCoverage(out, from);
    band(inner, 1.0f, outer, 0.0f, true, out);
}

void strokeSmooth(const std::vector<Point>& path, bool closed, double width, int capSegments, double fringe,
                  Triangles& out) {
    const std::vector<Point> p = withoutRepeats(path, closed);
    if (p.size() < 2 || !(width > 0) || !(fringe > 0)) return;
    fillCoverage(out, out.points.size());
    const double hw = width / 2;
    // Width 4 with fringe 1 gives a solid core out to 1.5 and a fade ending at 2.5. Width 0.5
    // gives inner 0, outer 0.75 and a peak of 0.5: no core, only two fades that meet on the centre
    // line.
    const double inner = std::max(hw - fringe / 2, 0.0), outer = hw + fringe / 2;
    // A stroke thinner than a pixel keeps its weight by fading.
    const float peak = float(std::min(1.0, width / fringe));
    if (inner > 0) {
        const size_t from = out.points.size();
        strokePath(p, closed, 2 * inner, capSegments, out);
        fillCoverage(out, from);
    }
    // Both offsets come from the same path and side, so their points pair up; one band runs along
    // each side of the stroke.
    for (double side : {1.0, -1.0})
        band(offsetPath(p, closed, side * inner), peak, offsetPath(p, closed, side * outer), 0.0f, closed, out);
    if (!closed && capSegments > 0) {
        softCap(p[0], p[1], inner, outer, peak, capSegments, out);
        softCap(p.back(), p[p.size() - 2], inner, outer, peak, capSegments, out);
    }
}

void rasterizeCoverage(const Triangles& t, int w, int h, std::vector<std::uint8_t>& out) {
    out.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
    if (w <= 0 || h <= 0) return;
    std::vector<float> paint(out.size(), 0.0f);
    for (size_t k = 0; k + 2 < t.indices.size(); k += 3) {
        const int ia = t.indices[k], ib = t.indices[k + 1], ic = t.indices[k + 2];
        const Point a = t.points[size_t(ia)], b = t.points[size_t(ib)], c = t.points[size_t(ic)];
        const double area = cross(a, b, c);
        // Slivers are skipped because the plane's slopes below divide by the area; the negated
        // test skips NaN too.
        if (!(std::abs(area) > 1e-12)) continue;
        auto cover = [&t](int i) { return size_t(i) < t.coverage.size() ? double(t.coverage[size_t(i)]) : 1.0; };
        // Coverage is a plane over the triangle: q(x, y) = gx * x + gy * y + q0.
        const double qa = cover(ia), qb = cover(ib), qc = cover(ic);
        // The slopes solve for the plane through the three corner values. For (0,0), (4,0), (0,4)
        // with coverage 0, 1, 0 the area term is 16, gx is 0.25, gy and q0 are 0, and the first
        // pixel's centre gets 0.125.
        const double gx = ((qb - qa) * (c.y - a.y) - (qc - qa) * (b.y - a.y)) / area;
        const double gy = ((qc - qa) * (b.x - a.x) - (qb - qa) * (c.x - a.x)) / area;
        const double q0 = qa - gx * a.x - gy * a.y;
        // The half-open row range keeps triangles that meet at a height from both taking a row:
        // from 1 to 3 covers rows 1 and 2, and one starting at 3 begins with row 3.
        const double top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
        // Rows whose centre lies in [top, bottom), and in each the centres in [left, right).
        const int y0 = std::max(0, int(std::ceil(top - 0.5))), y1 = std::min(h, int(std::ceil(bottom - 0.5)));
        const Point edges[3][2] = {{a, b}, {b, c}, {c, a}};
        for (int y = y0; y < y1; ++y) {
            const double yc = y + 0.5;
            // Starting with left above right means a row that no edge crosses fails the width test
            // below and is skipped.
            double left = 1e300, right = -1e300;
            for (const auto& e : edges) {
                const Point p = e[0], q = e[1];
                // Using <= for both ends counts a corner exactly on the row's centre the same way
                // for both its edges. Horizontal edges are skipped here too, so the division below
                // never has a zero divisor.
                if ((p.y <= yc) == (q.y <= yc)) continue;  // the edge does not cross this row's centre
                const double x = p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (!(right > left)) continue;
            // Columns follow the same half-open rule: an edge at x = 2.5 gives pixel 2 to the
            // triangle on its right and not to the one on its left.
            const int x0 = std::max(0, int(std::ceil(left - 0.5))), x1 = std::min(w, int(std::ceil(right - 0.5)));
            float* row = paint.data() + size_t(y) * size_t(w);
            for (int x = x0; x < x1; ++x) {
                const double q = std::clamp(gx * (x + 0.5) + gy * yc + q0, 0.0, 1.0);
                // Each layer covers a share of what is still bare, so two layers of 0.5 make 0.75
                // and the sum cannot pass 1. Rounding to bytes waits until the end, so it does not
                // build up over layers.
                row[x] = float(q + row[x] * (1 - q));
            }
        }
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(std::lround(std::clamp(paint[i], 0.0f, 1.0f) * 255));
}

}  // namespace tob
