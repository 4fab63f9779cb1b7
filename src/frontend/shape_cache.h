#pragma once
// The shapes the renderer keeps: each layer of a shape (fill or stroke) made once for
// the transform it shows at and kept while its memory stays within a limit, the least
// recently drawn going first. On SDL's software renderer, whose triangles are slow, a
// kept shape is the set of pixels its triangles cover, as rectangles to fill (with its
// soft edges grouped by coverage); elsewhere the triangles themselves. No SDL object
// is kept: pixels and triangles only.
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/tessellate.h"
#include "runtime/clip_def.h"

namespace tob {

enum class Layer : std::uint8_t { Fill, Stroke };

// The triangles of one layer of a shape in its own units, drawn at about scale pixels a
// unit (outline: room for the outline of a rect or ellipse, reused).
void layerTriangles(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, double scale, Triangles& out,
                    std::vector<rt::Point>& outline);

class ShapeCache {
public:
    // The transform is rounded to this many steps a unit: a shape 1000 units long lands
    // within a quarter pixel of where the exact value puts it.
    static constexpr double kScaleSteps = 4096;
    // Where a shape starts within a pixel is rounded to this many steps of a pixel.
    static constexpr int kSubPixels = 4;
    // Steps of coverage the soft edges of filled shapes are kept in.
    static constexpr int kEdgeLevels = 32;
    static constexpr size_t kDefaultBytes = size_t(16) << 20;
    static constexpr size_t kEntries = 8192;

    // What makes a kept shape: its kind and one of its two layers, the geometry of the
    // frame, its stroke, and for filled shapes the transform and where the shape falls
    // within a pixel, for triangles the scale only.
    struct Key {
        std::uint8_t kind = 0, layer = 0;
        double strokeWidth = 0, radius = 0;
        rt::Rect box;
        std::vector<rt::Point> points;
        // The linear part of the transform, or the scale in a, in 1/kScaleSteps.
        std::int64_t a = 0, b = 0, c = 0, d = 0;
        std::int8_t fx = 0, fy = 0;  // in quarter pixels
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // A rectangle of a kept shape, within the shape's own box (at most kMaxSide a side):
    // half the room of an SDL_Rect, and shapes keep many.
    struct Run {
        std::int16_t x, y;
        std::uint16_t w, h;
    };
    struct Entry {
        // Filled shapes: the pixels covered, as rectangles from (x, y) of the frame the
        // shape is drawn in; empty when it covers none.
        int x = 0, y = 0;
        std::vector<Run> runs;
        // The pixels covered in part (soft edges), grouped by how much: edgeLevels holds
        // each level (of kEdgeLevels) and how many of the edges that follow have it.
        std::vector<Run> edges;
        std::vector<std::pair<std::uint8_t, std::uint32_t>> edgeLevels;
        // Else the shape's triangles in its own units.
        Triangles triangles;
        size_t bytes = 0;
        std::list<const Key*>::iterator order;
    };

    // The key being looked up, filled in by the caller, reused.
    Key& key() { return key_; }
    // The kept shape of key(), made now if it is not kept (as pixels when fillPixels,
    // which needs targetsWork, else as triangles); nullptr when it cannot be kept (too
    // large, or no pixels can be had): drawn afresh then.
    const Entry* find(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, bool fillPixels, bool targetsWork);

    void setBytesLimit(size_t bytes);
    size_t bytesLimit() const { return limitBytes_; }
    size_t size() const { return shapes_.size(); }
    size_t bytes() const { return bytes_; }
    // Shapes made so far for keeping (a measure of cache misses).
    std::uint64_t made() const { return made_; }
    void clear();

private:
    // The pixels the shape of key_ covers, fully and in part.
    bool coveredPixels(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, Entry& e);
    // Drops the least recently drawn shapes until incomingBytes more fit.
    void evict(size_t incomingBytes);

    std::unordered_map<Key, Entry, KeyHash> shapes_;
    std::list<const Key*> order_;  // most recently used first
    Key key_;
    size_t bytes_ = 0;
    size_t limitBytes_ = kDefaultBytes;
    std::uint64_t made_ = 0;
    Triangles scratch_;
    std::vector<rt::Point> outline_;
    std::vector<std::uint8_t> coverage_;  // of the shape being kept, a byte a pixel
    std::vector<Run> rowRuns_;
};

}  // namespace tob
