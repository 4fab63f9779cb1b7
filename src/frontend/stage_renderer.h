#pragma once
// Draws the display tree with SDL: the painter. Each shape (rect, ellipse, polygon,
// line) is turned into triangles once for the scale it shows at and kept (the shape
// cache): on SDL's software renderer, whose triangles are slow, as the set of pixels
// those triangles cover, as rectangles filled directly; elsewhere the triangles
// themselves, drawn in batches. Plain unturned rects are filled directly, and pictures
// and text fields copied (turned or stretched by SDL) from the textures their caches
// keep; only a skewed picture or text falls back to textured triangles. What is drawn
// again, and from where within each rectangle, the damage planner says. The stage is
// stretched to fill the output ("exactFit").
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frontend/damage_planner.h"
#include "frontend/kept_textures.h"
#include "frontend/once_log.h"
#include "frontend/picture_cache.h"
#include "frontend/shape_cache.h"
#include "frontend/tessellate.h"
#include "frontend/text_cache.h"
#include "runtime/content_paths.h"
#include "runtime/stage.h"

namespace tob {

class StageRenderer {
public:
    StageRenderer(SDL_Renderer* renderer, const rt::ContentPaths& paths);
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Draws the stage stretched to outW x outH pixels. Only where something changed
    // since the last draw is drawn again (each such rectangle cleared and drawn from
    // the topmost opaque thing that covers it); the first draw, and every draw with
    // incremental drawing off, clears the output and draws everything.
    void draw(rt::Stage& stage, int outW, int outH);
    // Rectangles drawn by the last draw(): 0 when nothing changed.
    size_t drawnRects() const { return planner_.rects().size(); }
    const std::vector<SDL_Rect>& drawnRectList() const { return planner_.rects(); }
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
    size_t cachedTextures() const { return pictures_.size() + texts_.size() + solids_.size(); }
    size_t cachedImages() const { return pictures_.size(); }
    size_t cachedTexts() const { return texts_.size(); }

    // At most this many picture textures are kept, and at most so many bytes of their
    // pixels; the least recently drawn go first (one always stays, whatever its size).
    // A picture no clip shows any more is let go a little after (a level's picture,
    // once the level is over).
    void setImageCacheLimit(size_t n) { pictures_.setLimit(n); }
    static constexpr size_t kDefaultImageCacheBytes = PictureCache::kDefaultBytes;
    void setImageCacheBytes(size_t bytes) { pictures_.setBytesLimit(bytes); }
    size_t cachedImageBytes() const { return pictures_.bytes(); }
    // Where problems (a missing picture or font) are reported, once each. Default: SDL_Log.
    void setLog(std::function<void(const std::string&)> log) { log_.setSink(std::move(log)); }

    // Pictures still on their way (the browser fetches most of them after the game has
    // started): while `waiting` says so of a picture that is not there, its place shows a
    // light "loading" look instead of nothing, and nothing is reported. arrived() tells
    // that a picture is there now: what showed it waiting is drawn again.
    void setWaiting(std::function<bool(const std::string& relative)> waiting) {
        pictures_.setWaiting(std::move(waiting));
    }
    void arrived(const std::string& relative);
    // The pictures the last draws showed as waiting.
    const std::set<std::string>& shownWaiting() const { return shownWaiting_; }

    // Pictures drawn so far that had to be read from disk (a measure of cache misses).
    std::uint64_t imageLoads() const { return pictures_.loads(); }

    // Kept shapes stay while their memory stays within this many bytes, and at most
    // kShapeCacheEntries of them; the least recently drawn go first.
    static constexpr size_t kDefaultShapeCacheBytes = ShapeCache::kDefaultBytes;
    static constexpr size_t kShapeCacheEntries = ShapeCache::kEntries;
    void setShapeCacheBytes(size_t bytes) { shapes_.setBytesLimit(bytes); }
    size_t shapeCacheBytesLimit() const { return shapes_.bytesLimit(); }
    // Off: every shape is turned into triangles afresh on every draw.
    void setShapeCache(bool on);
    size_t cachedShapes() const { return shapes_.size(); }
    size_t cachedShapeBytes() const { return shapes_.bytes(); }
    // Shapes made so far for keeping (a measure of cache misses).
    std::uint64_t shapeRasterizations() const { return shapes_.made(); }
    // How shapes are kept: as the pixels they cover, filled directly (on: the default
    // on SDL's software renderer), or as triangles (off: the default elsewhere).
    void setFillShapes(bool on);
    bool fillsShapes() const { return fillShapes_; }

    // The textures in one colour that translucent fills are copied from (when shapes
    // are filled): at most kSolidCount of kSolidW x kSolidH pixels.
    static constexpr int kSolidW = SolidTextures::kW, kSolidH = SolidTextures::kH;
    static constexpr size_t kSolidCount = SolidTextures::kCount;
    // Steps of coverage the soft edges of filled shapes are kept in.
    static constexpr int kEdgeLevels = ShapeCache::kEdgeLevels;
    size_t cachedSolids() const { return solids_.size(); }

    // Lets the textures drawn into go (and the kept shapes), and with everything the
    // pictures and texts too: for when the renderer lost them.
    void forgetTextures(bool everything);

private:
    using Run = ShapeCache::Run;
    void drawClip(const rt::Clip& clip, const rt::Matrix& parent, double parentAlpha);
    // The stage changed only inside area: that part is cleared and drawn again.
    void drawArea(const rt::Clip& root, const rt::Matrix& toScreen, const SDL_Rect& area);
    // Whether the clip and what is below it may show inside the rectangle drawn.
    bool touchesArea(const rt::Clip& clip) const { return planner_.touches(clip, area_); }
    // The clip rectangle of the area drawn, put back after drawing into a texture of our own.
    const SDL_Rect* areaClip() const { return areaMode_ ? &area_ : nullptr; }
    void drawGraphic(const rt::Graphic& g, int frame, const rt::Matrix& m, double alpha);
    void drawWaiting(const std::string& relative, const rt::GraphicShape& s, const rt::Matrix& m, double alpha);
    void drawLayer(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, rt::Color colour, const rt::Matrix& m,
                   double alpha);
    void drawShapeTriangles(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, rt::Color colour,
                            const rt::Matrix& m, double alpha);
    // Blends the soft edges of a filled shape, moved by dx, dy, in c.
    void fillEdges(const ShapeCache::Entry& e, int dx, int dy, SDL_Color c);
    // Fills the rects moved by dx, dy in c, blended when c is translucent.
    void fillRects(const SDL_Rect* rects, size_t n, int dx, int dy, SDL_Color c);
    // The runs moved by dx, dy, as SDL's rectangles in placedRuns_.
    void placeRuns(const Run* runs, size_t n, int dx, int dy);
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
    // Whether the clip that last drew the picture still shows it.
    bool stillShown(const std::string& relative, const PictureCache::Picture& e) const;

    SDL_Renderer* renderer_;
    OnceLog log_;
    bool software_ = false;     // SDL's software renderer: copies go to whole pixels
    bool targetsWork_ = false;  // shapes can be drawn into textures
    bool keptCanvas_ = false;
    bool fillShapes_ = false;
    bool shapeCacheOn_ = true;
    bool incremental_ = true;
    bool everything_ = true;  // the next draw draws all of the output
    bool areaMode_ = false;   // drawing one rectangle of the output, clipped to area_
    SDL_Rect area_{};
    std::uint64_t paintIndex_ = 0;       // graphics and texts met so far in drawing order
    std::uint64_t coverIndex_ = 0;       // what comes before this is hidden under an opaque cover
    const rt::Clip* drawing_ = nullptr;  // the clip whose graphics are being drawn
    int outW_ = 0, outH_ = 0;
    std::uint64_t drawCount_ = 0;
    bool clearPending_ = false;

    // Pending triangles sharing one texture (or none), drawn in one call.
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
    Triangles scratch_;
    std::vector<rt::Point> outline_;
    rt::GraphicShape moving_;  // the shape of this frame of a moving graphic
    std::vector<SDL_Rect> placedRuns_;
    std::set<std::string> shownWaiting_;
    rt::Graphic loadingLook_, loadingRim_;

    // The caches own their textures and faces; the stretched copies go before the
    // pictures and texts they were made from.
    PictureCache pictures_;
    TextCache texts_;
    ShapeCache shapes_;
    ScaledCopies scaled_;
    SolidTextures solids_;
    KeptCanvas canvas_;
    DamagePlanner planner_;
};

}  // namespace tob
