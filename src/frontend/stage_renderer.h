#pragma once
// Draws the display tree with SDL. Each shape (rect, ellipse, polygon, line) is
// turned into triangles once for the scale it shows at and kept. On SDL's software
// renderer, whose triangles are slow, the kept shape is the set of pixels those
// triangles cover, as rectangles filled directly; elsewhere the triangles
// themselves, drawn in batches. Plain unturned rects are filled directly, and
// pictures and text fields copied (turned or stretched by SDL); only a skewed
// picture or text falls back to textured triangles. The stage is stretched to fill
// the output ("exactFit").
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/tessellate.h"
#include "runtime/content_paths.h"
#include "runtime/damage.h"
#include "runtime/stage.h"

typedef struct _TTF_Font TTF_Font;

namespace tob {

class StageRenderer {
public:
    StageRenderer(SDL_Renderer* renderer, const rt::ContentPaths& paths);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Draws the stage stretched to outW x outH pixels. Only where something changed
    // since the last draw is drawn again (each such rectangle cleared and drawn from
    // the topmost opaque thing that covers it); the first draw, and every draw with
    // incremental drawing off, clears the output and draws everything.
    void draw(rt::Stage& stage, int outW, int outH);
    // Rectangles drawn by the last draw(): 0 when nothing changed.
    size_t drawnRects() const { return drawnRects_.size(); }
    const std::vector<SDL_Rect>& drawnRectList() const { return drawnRects_; }
    // Off: every draw clears and draws the whole output, as a reference.
    void setIncremental(bool on);
    // Drawing only what changed needs an output that keeps its pixels between draws.
    // SDL's software renderer draws into the window's surface, which does; elsewhere
    // (an accelerated window's back buffer forgets) the stage is drawn into a texture
    // of our own, the kept canvas, copied whole to the output after each draw. On by
    // default where the renderer is not the software one; needs render targets.
    void setKeptCanvas(bool on);
    bool drawsIntoKeptCanvas() const { return keptCanvas_ && targetsWork_; }
    // The next draw draws everything (the output's pixels were lost or changed).
    void redrawAll();
    size_t cachedTextures() const { return images_.size() + texts_.size() + solids_.size(); }
    size_t cachedImages() const { return images_.size(); }
    size_t cachedTexts() const { return texts_.size(); }

    // At most this many picture textures are kept, and at most so many bytes of their
    // pixels; the least recently drawn go first (one always stays, whatever its size).
    // A picture no clip shows any more is let go a little after (a level's picture,
    // once the level is over).
    void setImageCacheLimit(size_t n) { imageLimit_ = n == 0 ? 1 : n; }
    static constexpr size_t kDefaultImageCacheBytes = size_t(12) << 20;
    void setImageCacheBytes(size_t bytes) { imageBytesLimit_ = bytes; }
    size_t cachedImageBytes() const { return imageBytes_; }
    // Where problems (a missing picture or font) are reported, once each. Default: SDL_Log.
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // Pictures still on their way (the browser fetches most of them after the game has
    // started): while `waiting` says so of a picture that is not there, its place shows a
    // light "loading" look instead of nothing, and nothing is reported. arrived() tells
    // that a picture is there now: what showed it waiting is drawn again.
    void setWaiting(std::function<bool(const std::string& relative)> waiting) { waiting_ = std::move(waiting); }
    void arrived(const std::string& relative);
    // The pictures the last draws showed as waiting.
    const std::set<std::string>& shownWaiting() const { return shownWaiting_; }

    // Pictures drawn so far that had to be read from disk (a measure of cache misses).
    std::uint64_t imageLoads() const { return imageLoads_; }

    // Kept shapes stay while their memory stays within this many bytes, and at most
    // kShapeCacheEntries of them; the least recently drawn go first.
    static constexpr size_t kDefaultShapeCacheBytes = size_t(16) << 20;
    static constexpr size_t kShapeCacheEntries = 8192;
    void setShapeCacheBytes(size_t bytes);
    size_t shapeCacheBytesLimit() const { return shapeLimitBytes_; }
    // Off: every shape is turned into triangles afresh on every draw.
    void setShapeCache(bool on);
    size_t cachedShapes() const { return shapes_.size(); }
    size_t cachedShapeBytes() const { return shapeBytes_; }
    // Shapes made so far for keeping (a measure of cache misses).
    std::uint64_t shapeRasterizations() const { return shapeRasterizations_; }
    // How shapes are kept: as the pixels they cover, filled directly (on: the default
    // on SDL's software renderer), or as triangles (off: the default elsewhere).
    void setFillShapes(bool on);
    bool fillsShapes() const { return fillShapes_; }

    // The textures in one colour that translucent fills are copied from (when shapes
    // are filled): at most kSolidCount of kSolidW x kSolidH pixels.
    static constexpr int kSolidW = 512, kSolidH = 64;
    static constexpr size_t kSolidCount = 48;
    // Steps of coverage the soft edges of filled shapes are kept in.
    static constexpr int kEdgeLevels = 32;
    size_t cachedSolids() const { return solids_.size(); }

    // Lets the textures drawn into go (and the kept shapes), and with everything the
    // pictures and texts too: for when the renderer lost them.
    void forgetTextures(bool everything);

private:
    struct ImageEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;  // no pixel lets anything through
        std::list<std::string>::iterator order;
        std::uint64_t lastUsed = 0;
        std::weak_ptr<const rt::Clip> owner;  // a clip that shows it
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
        std::weak_ptr<const rt::Clip> owner;  // a clip that shows it
        std::string text;
    };

    // What makes a kept shape: its kind and one of its two layers (fill or stroke),
    // the geometry of the frame, its stroke, and for filled shapes the transform and
    // where the shape falls within a pixel, for triangles the scale only.
    struct ShapeKey {
        std::uint8_t kind = 0, layer = 0;
        double strokeWidth = 0, radius = 0;
        rt::Rect box;
        std::vector<rt::Point> points;
        // The linear part of the transform, or the scale in a, in 1/kScaleSteps.
        std::int64_t a = 0, b = 0, c = 0, d = 0;
        std::int8_t fx = 0, fy = 0;  // in quarter pixels
        bool operator==(const ShapeKey& o) const;
    };
    struct ShapeKeyHash {
        size_t operator()(const ShapeKey& k) const;
    };
    // A rectangle of a kept shape, within the shape's own box (at most kMaxShapeSide a
    // side): half the room of an SDL_Rect, and shapes keep many.
    struct Run {
        std::int16_t x, y;
        std::uint16_t w, h;
    };
    struct ShapeEntry {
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
        std::list<const ShapeKey*>::iterator order;
    };
    enum class Layer : std::uint8_t { Fill, Stroke };

    void drawClip(const rt::Clip& clip, const rt::Matrix& parent, double parentAlpha);
    // The stage changed only inside area: that part is cleared and drawn again.
    void drawArea(const rt::Clip& root, const rt::Matrix& toScreen, const SDL_Rect& area);
    // Within the rectangle drawn, the index (in drawing order) of the last graphic that
    // covers all of it with opaque pixels, or 0.
    void findCover(const rt::Clip& clip, const rt::Matrix& parent, double parentAlpha);
    // reach: how far past each side of area_ the graphic must go (a pixel, so that how
    // its edges are softened does not matter; none where the side is the output's own).
    bool coversArea(const rt::Graphic& g, int frame, const rt::Matrix& clipMatrix, double clipAlpha, double reach = 1);
    // Whether the clip and what is below it may show inside the rectangle drawn.
    bool touchesArea(const rt::Clip& clip) const;
    // The rectangles of the output the changes touch, merged and clipped to it.
    void dirtyRects(const std::vector<rt::Rect>& damage);
    // The changes less those an opaque graphic drawn above the changed clips hides all
    // over: what plays under a full-screen panel costs no drawing.
    const std::vector<rt::Rect>& unhiddenChanges(const rt::Clip& root, const rt::Matrix& toScreen,
                                                 const std::vector<rt::Rect>& damage);
    // Where the change d is redrawn on the output, with its margin; false when it cannot be said.
    bool outputRect(const rt::Rect& d, SDL_Rect& out) const;
    void restoreClip();
    // The part src of tex stretched to w x h, made once and kept a while; nullptr when it cannot be.
    SDL_Texture* scaledCopy(SDL_Texture* tex, const SDL_Rect& src, int w, int h);
    void dropScaled(SDL_Texture* from);  // nullptr: all of them
    SDL_Texture* canvas(int w, int h);
    void drawGraphic(const rt::Graphic& g, int frame, const rt::Matrix& m, double alpha);
    void drawWaiting(const std::string& relative, const rt::GraphicShape& s, const rt::Matrix& m, double alpha);
    void drawLayer(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, rt::Color colour, const rt::Matrix& m,
                   double alpha);
    void drawShapeTriangles(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, rt::Color colour,
                            const rt::Matrix& m, double alpha);
    // The triangles of one layer of a shape in its own units, drawn at about scale pixels a unit.
    void tessellateLayer(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, double scale, Triangles& out);
    const ShapeEntry* keptShape(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer);
    // The pixels the shape of key_ covers, fully and in part.
    bool coveredPixels(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, ShapeEntry& e);
    // Drops the least recently drawn shapes until incomingBytes more fit.
    void evictShapes(size_t incomingBytes);
    // Blends the soft edges of a filled shape, moved by dx, dy, in c.
    void fillEdges(const ShapeEntry& e, int dx, int dy, SDL_Color c);
    // Fills the rects moved by dx, dy in c, blended when c is translucent.
    void fillRects(const SDL_Rect* rects, size_t n, int dx, int dy, SDL_Color c);
    // The runs moved by dx, dy, as SDL's rectangles in placedRuns_.
    void placeRuns(const Run* runs, size_t n, int dx, int dy);
    // A texture without alpha all in the colour c, kSolidW x kSolidH.
    SDL_Texture* solid(SDL_Color c);
    bool offScreen(const rt::Graphic& g, const rt::GraphicShape& s, const rt::Matrix& m) const;
    void drawText(const rt::Clip& clip, const rt::Matrix& m, double alpha);
    void fillTriangles(const Triangles& t, const rt::Matrix& m, SDL_Color color);
    // Draws the part src of a texture over the local rectangle box.
    void copyTexture(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const rt::Rect& box,
                     const rt::Matrix& m, std::uint8_t alpha, bool opaque = false);
    void texturedQuad(SDL_Texture* tex, const rt::Point corners[4], const SDL_FPoint uv[4], const rt::Matrix& m,
                      SDL_Color color);
    void useTexture(SDL_Texture* tex);
    void flush();

    const ImageEntry* image(const std::string& relative);
    // Whether the clip that last drew the picture still shows it.
    bool stillShown(const std::string& relative, const ImageEntry& e) const;
    void dropImage(std::unordered_map<std::string, ImageEntry>::iterator it);
    TTF_Font* font(const std::string& role, bool bold, int pixelSize);
    void logOnce(const std::string& key, const std::string& line);

    SDL_Renderer* renderer_;
    rt::DamageTracker damage_;
    bool incremental_ = true;
    bool everything_ = true;  // the next draw draws all of the output
    bool areaMode_ = false;   // drawing one rectangle of the output, clipped to area_
    SDL_Rect area_{};
    std::uint64_t paintIndex_ = 0;  // graphics and texts met so far in drawing order
    std::uint64_t coverIndex_ = 0;  // what comes before this is hidden under an opaque cover
    // While looking for what hides the changes: the clips changed (sorted), how many of
    // them were met, and the index after the own graphics and text of the last one met.
    std::vector<const rt::Clip*> changedClips_;
    std::vector<const rt::Clip*> changedPaths_;  // they and the clips that hold them (sorted)
    size_t changedReached_ = 0;
    std::uint64_t changedEnd_ = 0;
    std::vector<rt::Rect> unhidden_;
    const rt::Clip* drawing_ = nullptr;  // the clip whose graphics are being drawn
    std::vector<SDL_Rect> drawnRects_;
    struct ScaledEntry {
        SDL_Texture* from;
        SDL_Rect src;
        int w, h;
        SDL_Texture* texture;
        std::uint64_t lastUsed;
    };
    static constexpr size_t kScaledCopyBytes = size_t(8) << 20;
    std::vector<ScaledEntry> scaled_;
    // Drawing into textures but not a window surface: what was drawn is kept here
    // between draws, as a window's back buffer is not.
    SDL_Texture* canvas_ = nullptr;
    int canvasW_ = 0, canvasH_ = 0;
    bool software_ = false;  // SDL's software renderer: copies go to whole pixels
    bool keptCanvas_ = false;
    bool fillShapes_ = false;
    bool targetsWork_ = false;  // shapes can be drawn into textures
    int outW_ = 0, outH_ = 0;
    rt::ContentPaths paths_;
    std::function<void(const std::string&)> log_;
    std::set<std::string> reported_;

    // Pending triangles sharing one texture (or none), drawn in one call.
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
    Triangles scratch_;
    rt::GraphicShape moving_;  // the shape of this frame of a moving graphic
    std::vector<rt::Point> outline_;

    std::unordered_map<ShapeKey, ShapeEntry, ShapeKeyHash> shapes_;
    std::list<const ShapeKey*> shapeOrder_;  // most recently used first
    ShapeKey key_;                           // the key being looked up, reused
    size_t shapeBytes_ = 0;
    size_t shapeLimitBytes_ = kDefaultShapeCacheBytes;
    bool shapeCacheOn_ = true;
    std::uint64_t shapeRasterizations_ = 0;
    std::list<std::pair<std::uint32_t, SDL_Texture*>> solids_;  // most recently used first
    bool solidsFailed_ = false;
    bool clearPending_ = false;
    std::string textKey_;
    std::vector<std::uint8_t> coverage_;  // of the shape being kept, a byte a pixel
    std::vector<Run> rowRuns_;
    std::vector<SDL_Rect> placedRuns_;

    std::unordered_map<std::string, ImageEntry> images_;
    std::list<std::string> imageOrder_;  // most recently used first
    size_t imageLimit_ = 48;
    size_t imageBytesLimit_ = kDefaultImageCacheBytes;
    size_t imageBytes_ = 0;
    std::set<std::string> missingImages_;
    std::function<bool(const std::string&)> waiting_;
    std::set<std::string> shownWaiting_;
    bool imageWaiting_ = false;  // the last image() found its picture on its way
    rt::Graphic loadingLook_, loadingRim_;
    std::uint64_t imageLoads_ = 0;

    std::unordered_map<std::string, TextEntry> texts_;
    std::map<std::string, std::pair<TTF_Font*, int>> fonts_;  // by file: the face and the size it is set to
    std::set<std::string> missingFonts_;
    std::uint64_t drawCount_ = 0;
    bool ttfReady_ = false;
};

}  // namespace tob
