/*
 * Plain value types for placing things in 2D: points, upright boxes and affine transforms. A
 * Matrix is built from place, scale and angle, chained with * and applied to points. mappedBox()
 * sends a box's corners through one and hands them to boxAround(), which gives the upright box
 * around them.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rt {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
    // Both sides must be without size: the box of a level line, 5 wide and 0 high, still counts in
    // united().
    bool empty() const { return w <= 0 && h <= 0; }
    bool contains(Point p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
        return {l, t, r - l, b - t};
    }
};

// 2D affine transform: [a c tx; b d ty].
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix of(double x, double y, double sx, double sy, double rotationDeg) {
        // Scale comes first, then the turn, then the move: of(10, 0, 2, 2, 90) takes (1, 0) to (2,
        // 0), (0, 2) and last (10, 2).
        const double r = rotationDeg * M_PI / 180.0;
        const double cs = std::cos(r), sn = std::sin(r);
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    Matrix operator*(const Matrix& m) const {  // this applied after m
        return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool invertible() const { return std::abs(a * d - b * c) > 1e-12; }
    Matrix inverse() const {
        const double det = a * d - b * c;
        // A flattened transform, such as one with scale 0, has no inverse: these zeros take each
        // point to (0, 0).
        if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
};

// The upright box around n points (empty for none).
inline Rect boxAround(const Point* ps, std::size_t n) {
    if (n == 0) return {};
    double l = ps[0].x, t = ps[0].y, r = l, b = t;
    for (std::size_t i = 1; i < n; ++i) {
        l = std::min(l, ps[i].x);
        t = std::min(t, ps[i].y);
        r = std::max(r, ps[i].x);
        b = std::max(b, ps[i].y);
    }
    return {l, t, r - l, b - t};
}

// The upright box around r's corners under m.
inline Rect mappedBox(const Rect& r, const Matrix& m) {
    // All four corners are needed, as a turn can put a different one furthest out.
    const Point corners[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                              m.apply({r.x + r.w, r.y + r.h})};
    return boxAround(corners, 4);
}

}  // namespace rt
