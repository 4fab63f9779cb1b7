/*
 * Makes, keeps and drops the layers of shapes, as triangles or as rectangles of covered pixels.
 * The caller fills key() and then calls find, which takes the scale or transform back out of that
 * key, so the key must describe the same shape, layer and form as the arguments. A new entry is
 * measured, evict makes room, and only then does it enter the map and the front of the order list.
 * That list points at the map's own keys, which stay put when the table grows. The scratch buffers
 * are shared by all calls.
 */
#include "frontend/shape_cache.h"

#include <algorithm>
#include <cmath>

namespace tob {

using rt::Point;

namespace {

// Larger shapes are drawn as triangles every time rather than filled.
constexpr int kMaxShapeSide = 4096;
// Tested besides the side: 4096 x 1024 just fits, 4096 x 4096 does not.
constexpr std::int64_t kMaxShapePixels = std::int64_t(2048) * 2048;

void mixHash(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

}  // namespace

// Numbers are compared exactly; any rounding has to be done when the key is filled in.
bool ShapeCache::Key::operator==(const Key& o) const {
    if (kind != o.kind || layer != o.layer || strokeWidth != o.strokeWidth || radius != o.radius || box.x != o.box.x ||
        box.y != o.box.y || box.w != o.box.w || box.h != o.box.h || a != o.a || b != o.b || c != o.c || d != o.d ||
        fx != o.fx || fy != o.fy || points.size() != o.points.size())
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
}

size_t ShapeCache::KeyHash::operator()(const Key& k) const {
    const std::hash<double> hd;
    size_t h = size_t(k.kind) << 8 | k.layer;
    for (double v : {k.strokeWidth, k.radius, k.box.x, k.box.y, k.box.w, k.box.h}) mixHash(h, hd(v));
    for (const Point& p : k.points) {
        mixHash(h, hd(p.x));
        mixHash(h, hd(p.y));
    }
    mixHash(h, size_t(k.a));
    mixHash(h, size_t(k.b));
    mixHash(h, size_t(k.c));
    mixHash(h, size_t(k.d));
    // fy goes through uint8_t so that a negative one does not overwrite the bits holding fx.
    mixHash(h, size_t(k.fx) << 8 | std::uint8_t(k.fy));
    return h;
}

void layerTriangles(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, double scale, Triangles& out,
                    std::vector<Point>& outline) {
    out.clear();
    // A stroke of width 0 is a hairline: one pixel whatever the scale.
    const double strokeWidth = g.strokeWidth > 0 ? g.strokeWidth : 1.0 / scale;
    // Edges are soft over one output pixel, so curves and slants show no steps.
    const double fringe = 1.0 / scale;
    switch (g.kind) {
        case rt::GraphicKind::Rect:
        case rt::GraphicKind::Ellipse:
            if (g.kind == rt::GraphicKind::Rect) {
                // The radius is held to half the shorter side: a box of 100 x 20 with radius 15
                // gets 10. Each corner takes a quarter of a circle's segments, but at least 2.
                const double r = std::min(s.radius, std::min(std::abs(s.box.w), std::abs(s.box.h)) / 2);
                outline = roundedRectOutline(s.box, r, r > 0 ? std::max(2, curveSegments(r * scale) / 4) : 0);
            } else {
                // The longer half decides the number of segments, so a flat ellipse stays smooth
                // along its length.
                const double r = std::max(std::abs(s.box.w), std::abs(s.box.h)) / 2;
                outline = ellipseOutline(s.box, curveSegments(r * scale));
            }
            if (layer == Layer::Fill)
                fillSmooth(outline, true, fringe, out);
            else
                strokeSmooth(outline, true, strokeWidth, 0, fringe, out);
            break;
        case rt::GraphicKind::Polygon:
            if (layer == Layer::Fill)
                fillSmooth(s.points, false, fringe, out);
            else
                strokeSmooth(s.points, true, strokeWidth, 0, fringe, out);
            break;
        case rt::GraphicKind::Line:
            if (layer == Layer::Stroke)
                strokeSmooth(s.points, false, strokeWidth, std::max(2, curveSegments(strokeWidth * scale / 2) / 2),
                             fringe, out);
            break;
        case rt::GraphicKind::Image:
            break;
    }
}

// The entry belongs to the cache: a later find, a lower limit or clear may drop it, so the pointer
// is for use right away.
const ShapeCache::Entry* ShapeCache::find(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, bool fillPixels,
                                          bool targetsWork) {
    auto found = shapes_.find(key_);
    if (found != shapes_.end()) {
        // Splicing moves the node itself, so the iterator kept in the entry stays good.
        order_.splice(order_.begin(), order_, found->second.order);
        return &found->second;
    }
    Entry entry;
    if (fillPixels) {
        if (!targetsWork || !coveredPixels(g, s, layer, entry)) return nullptr;
        // Capacity is counted rather than size, as that is the memory the vectors hold.
        entry.bytes = (entry.runs.capacity() + entry.edges.capacity()) * sizeof(Run) +
                      entry.edgeLevels.capacity() * sizeof(entry.edgeLevels[0]);
    } else {
        layerTriangles(g, s, layer, double(key_.a) / kScaleSteps, entry.triangles, outline_);
        entry.triangles.points.shrink_to_fit();
        entry.triangles.coverage.shrink_to_fit();
        entry.triangles.indices.shrink_to_fit();
        entry.bytes = entry.triangles.points.capacity() * sizeof(Point) +
                      entry.triangles.coverage.capacity() * sizeof(float) +
                      entry.triangles.indices.capacity() * sizeof(int);
    }
    entry.bytes += sizeof(Entry) + sizeof(Key) + key_.points.size() * sizeof(Point);
    // More than may be kept at all: drawn afresh instead.
    if (entry.bytes > limitBytes_) return nullptr;
    ++made_;
    // Before the new entry goes in, so that it cannot be the one dropped.
    evict(entry.bytes);
    // The key is copied, leaving key_ free for the next lookup, and the order list must point at
    // the copy.
    auto [it, inserted] = shapes_.emplace(key_, std::move(entry));
    order_.push_front(&it->first);
    it->second.order = order_.begin();
    bytes_ += it->second.bytes;
    return &it->second;
}

// Moves the triangles to pixels, works out the coverage and gathers it into rectangles. False
// means too large to keep; a shape that covers nothing is true with no runs, so it is kept and not
// worked out again.
bool ShapeCache::coveredPixels(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, Entry& e) {
    const double la = double(key_.a) / kScaleSteps, lb = double(key_.b) / kScaleSteps,
                 lc = double(key_.c) / kScaleSteps, ld = double(key_.d) / kScaleSteps;
    const double fx = double(key_.fx) / kSubPixels, fy = double(key_.fy) / kSubPixels;
    // The square root of the change in area: 2 times across and 8 times down gives 4. A transform
    // that flattens the shape gives 0, which layerTriangles could not divide by.
    const double scale = std::sqrt(std::abs(la * ld - lb * lc));
    if (scale > 0)
        layerTriangles(g, s, layer, scale, scratch_, outline_);
    else
        scratch_.clear();
    if (scratch_.indices.empty()) return true;  // covers nothing
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (Point& p : scratch_.points) {
        p = {la * p.x + lc * p.y + fx, lb * p.x + ld * p.y + fy};
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    // A pixel of clear border all round.
    e.x = int(std::floor(l)) - 1;
    e.y = int(std::floor(t)) - 1;
    // With l at 0.25 and r at 9.5, e.x is -1 and w is 12: the shape lies in columns 0 to 9, with a
    // clear one on either side.
    const int w = int(std::ceil(r)) + 1 - e.x, h = int(std::ceil(b)) + 1 - e.y;
    if (w > kMaxShapeSide || h > kMaxShapeSide || std::int64_t(w) * h > kMaxShapePixels) return false;

    // The share of each pixel the shape covers, worked out here: edges come out soft
    // and the same on every renderer.
    for (Point& p : scratch_.points) p = {p.x - e.x, p.y - e.y};
    rasterizeCoverage(scratch_, w, h, coverage_);
    e.runs.clear();
    // Pixels covered in part, by how much (in kEdgeLevels steps), each level's runs together.
    std::vector<std::vector<Run>> edgeRuns(kEdgeLevels);
    // Rounds 0 to 255 into 0 to kEdgeLevels: 3 and below becomes 0 and is left out, 128 becomes
    // 16, 252 and above counts as full.
    auto level = [](std::uint8_t cover) { return (int(cover) * kEdgeLevels + 127) / 255; };
    size_t open = 0;  // the runs of the row above, which the next row may lengthen
    for (int y = 0; y < h; ++y) {
        rowRuns_.clear();
        const std::uint8_t* row = coverage_.data() + size_t(y) * size_t(w);
        // The body moves x on, past a whole run or past one clear pixel.
        for (int x = 0; x < w;) {
            const int lv = level(row[x]);
            if (lv < kEdgeLevels) {
                const int from = x;
                while (x < w && level(row[x]) == lv && lv > 0) ++x;
                if (lv > 0)
                    edgeRuns[size_t(lv)].push_back(
                        Run{std::int16_t(from), std::int16_t(y), std::uint16_t(x - from), 1});
                else
                    ++x;
                continue;
            }
            const int from = x;
            while (x < w && level(row[x]) == kEdgeLevels) ++x;
            rowRuns_.push_back(Run{std::int16_t(from), std::int16_t(y), std::uint16_t(x - from), 1});
        }
        // A row with the same full runs as the one above makes those taller: five equal rows
        // become one run with h 5. An empty row after a filled one moves open to the end, so
        // nothing is joined across the gap.
        bool same = e.runs.size() - open == rowRuns_.size();
        for (size_t i = 0; same && i < rowRuns_.size(); ++i)
            same = e.runs[open + i].x == rowRuns_[i].x && e.runs[open + i].w == rowRuns_[i].w;
        if (same) {
            for (size_t i = open; i < e.runs.size(); ++i) ++e.runs[i].h;
        } else {
            open = e.runs.size();
            e.runs.insert(e.runs.end(), rowRuns_.begin(), rowRuns_.end());
        }
    }
    e.runs.shrink_to_fit();
    e.edges.clear();
    e.edgeLevels.clear();
    // Level 0 is clear and full pixels are already in runs, so only the levels between are
    // gathered here.
    for (int lv = 1; lv < kEdgeLevels; ++lv) {
        if (edgeRuns[size_t(lv)].empty()) continue;
        e.edges.insert(e.edges.end(), edgeRuns[size_t(lv)].begin(), edgeRuns[size_t(lv)].end());
        e.edgeLevels.push_back({std::uint8_t(lv), std::uint32_t(edgeRuns[size_t(lv)].size())});
    }
    e.edges.shrink_to_fit();
    e.edgeLevels.shrink_to_fit();
    // Shapes are made only when first seen: a large buffer is not worth keeping between them.
    if (coverage_.capacity() > (size_t(256) << 10)) {
        coverage_.clear();
        coverage_.shrink_to_fit();
    }
    return true;
}

void ShapeCache::evict(size_t incomingBytes) {
    // The count is tested with >= because one more entry is about to come in.
    while (!order_.empty() && (bytes_ + incomingBytes > limitBytes_ || shapes_.size() >= kEntries)) {
        auto it = shapes_.find(*order_.back());
        // Taken off the list before the erase, which destroys the key it points at.
        order_.pop_back();
        if (it == shapes_.end()) continue;
        bytes_ -= it->second.bytes;
        shapes_.erase(it);
    }
}

void ShapeCache::setBytesLimit(size_t bytes) {
    limitBytes_ = bytes;
    // A lower limit takes effect at once, not at the next new shape.
    evict(0);
}

// made_ is left alone, as it counts over the cache's whole life.
void ShapeCache::clear() {
    shapes_.clear();
    order_.clear();
    bytes_ = 0;
}

}  // namespace tob
