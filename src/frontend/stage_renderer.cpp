#include "frontend/stage_renderer.h"

#include <algorithm>
#include <cmath>

namespace tob {

using rt::Matrix;
using rt::Point;
using rt::Rect;

namespace {

constexpr std::uint64_t kTextKeepDraws = 90;   // a text unseen for this many draws is dropped
constexpr std::uint64_t kImageKeepDraws = 90;  // a picture no clip shows is dropped after this many draws
// The kept pictures and texts are looked over once in so many draws (a look touches every
// one of them, and at rest that was most of a frame's cost), or when the texts overflow.
constexpr std::uint64_t kSweepDraws = 15;

SDL_Color withAlpha(rt::Color c, double alpha) {
    const double a = std::clamp(double(c.a) * alpha, 0.0, 255.0);
    return {c.r, c.g, c.b, std::uint8_t(std::lround(a))};
}

// Pixels per local unit, roughly, for choosing how finely to draw curves.
double screenScale(const Matrix& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

Rect boundsOf(const std::vector<Point>& pts) { return rt::boxAround(pts.data(), pts.size()); }

// The transform's linear part as a turn after an upper triangular scale and skew:
// [a c; b d] = R(angle) * [sx k; 0 sy], sx > 0; sy < 0 when the transform mirrors.
struct Decomposed {
    double angle = 0;  // radians, clockwise on screen
    double cosA = 1, sinA = 0;
    double sx = 0, k = 0, sy = 0;
};

Decomposed decompose(const Matrix& m) {
    Decomposed d;
    d.sx = std::hypot(m.a, m.b);
    if (!(d.sx > 0)) return d;
    d.cosA = m.a / d.sx;
    d.sinA = m.b / d.sx;
    d.angle = std::atan2(m.b, m.a);
    d.k = d.cosA * m.c + d.sinA * m.d;
    d.sy = -d.sinA * m.c + d.cosA * m.d;
    // A turn this small moves no pixel of anything on screen by a tenth.
    if (std::abs(d.angle) < 1e-4) {
        d.angle = 0;
        d.cosA = 1;
        d.sinA = 0;
        d.k = m.c;
        d.sy = m.d;
        d.sx = m.a;
    }
    return d;
}

std::uint8_t alphaByte(double alpha) { return std::uint8_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)); }

}  // namespace

StageRenderer::StageRenderer(SDL_Renderer* renderer, const rt::ContentPaths& paths)
    : renderer_(renderer),
      log_([](const std::string& line) { SDL_Log("%s", line.c_str()); }),
      pictures_(renderer, paths, log_),
      texts_(renderer, paths, log_),
      planner_([this](const std::string& relative, const rt::Clip& shownBy) {
          const PictureCache::Picture* p = pictures_.get(relative, &shownBy, drawCount_);
          return p && p->opaque;
      }) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    targetsWork_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    fillShapes_ = software_ && targetsWork_;
    keptCanvas_ = !software_;
    // A texture made or let go: what is pending is drawn first; copies made of one let go go with it.
    const auto letGo = [this](SDL_Texture* t) {
        flush();
        scaled_.drop(t);
    };
    pictures_.setHooks([this] { flush(); }, letGo);
    texts_.setHooks([this] { flush(); }, letGo);
}

void StageRenderer::setShapeCache(bool on) {
    shapeCacheOn_ = on;
    if (!on) forgetTextures(false);
}

void StageRenderer::setFillShapes(bool on) {
    if (on != fillShapes_) forgetTextures(false);
    fillShapes_ = on;
}

void StageRenderer::forgetTextures(bool everything) {
    flush();
    scaled_.drop(nullptr);
    if (everything) {
        pictures_.clear();
        texts_.clear();
    }
    shapes_.clear();
    solids_.clear();
    canvas_.clear();
    everything_ = true;
}

void StageRenderer::setIncremental(bool on) {
    incremental_ = on;
    everything_ = true;
}

void StageRenderer::setKeptCanvas(bool on) {
    if (on == keptCanvas_) return;
    flush();
    keptCanvas_ = on;
    canvas_.clear();
    everything_ = true;
}

void StageRenderer::redrawAll() { everything_ = true; }

void StageRenderer::draw(rt::Stage& stage, int outW, int outH) {
    ++drawCount_;
    if (outW != outW_ || outH != outH_) everything_ = true;
    outW_ = outW;
    outH_ = outH;
    planner_.clear();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const bool drawable = stage.width() > 0 && stage.height() > 0 && outW > 0 && outH > 0;
    const Matrix toScreen =
        drawable ? Matrix{double(outW) / stage.width(), 0, 0, double(outH) / stage.height(), 0, 0} : Matrix{};
    // A window's back buffer forgets what was drawn; a texture of our own keeps it.
    SDL_Texture* target = nullptr;
    if (incremental_ && keptCanvas_ && drawable) {
        bool made = false;
        target = targetsWork_ ? canvas_.get(renderer_, outW, outH, made) : nullptr;
        if (made) everything_ = true;
        if (!target) everything_ = true;
    }
    if (!incremental_ || !drawable) {
        // Everything, as it always was drawn: the reference the changes are drawn against.
        clearPending_ = true;
        if (drawable) drawClip(stage.root(), toScreen, 1.0);
        flush();
        planner_.planEverything(outW, outH);
    } else {
        planner_.plan(stage.root(), toScreen, outW, outH, everything_);
        everything_ = false;
        const std::vector<SDL_Rect>& rects = planner_.rects();
        if (target && !rects.empty()) SDL_SetRenderTarget(renderer_, target);
        for (const SDL_Rect& r : rects) drawArea(stage.root(), toScreen, r);
        if (target && !rects.empty()) {
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, target, nullptr, nullptr);
        }
    }
    drawing_ = nullptr;
    if (drawCount_ % kSweepDraws != 0 && texts_.size() <= TextCache::kMax) return;
    // Pictures no clip has shown for a while are let go, with their stretched copies.
    pictures_.sweep(drawCount_, kImageKeepDraws, [this](const std::string& relative, const PictureCache::Picture& e) {
        return stillShown(relative, e);
    });
    // Texts not shown for a while are let go. A text still on screen but not drawn
    // again (nothing changed there) counts as shown.
    texts_.sweep(drawCount_, kTextKeepDraws, [this](const TextCache::Text& e) {
        const auto owner = e.owner.lock();
        return owner && owner->text() && *owner->text() == e.text && planner_.drawnArea(*owner).w > 0;
    });
}

void StageRenderer::drawArea(const rt::Clip& root, const Matrix& toScreen, const SDL_Rect& area) {
    area_ = area;
    areaMode_ = true;
    SDL_RenderSetClipRect(renderer_, &area_);
    coverIndex_ = planner_.coverIn(root, toScreen, area_);
    paintIndex_ = 0;
    clearPending_ = true;
    drawClip(root, toScreen, 1.0);
    flush();
    areaMode_ = false;
    coverIndex_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void StageRenderer::drawClip(const rt::Clip& clip, const Matrix& parent, double parentAlpha) {
    const std::optional<rt::Clip::Shown> shown = clip.shownUnder(parent, parentAlpha);
    if (!shown) return;
    const auto& [m, alpha] = *shown;
    if (areaMode_ && !touchesArea(clip)) return;
    if (const rt::ClipDef* def = clip.def()) {
        drawing_ = &clip;
        const int frame = clip.currentFrame();
        for (const rt::Graphic& g : def->graphics)
            if (g.showsOn(frame) && paintIndex_++ >= coverIndex_) drawGraphic(g, frame, m, alpha);
    }
    if (clip.text() && clip.textStyle() && !clip.text()->empty() && paintIndex_++ >= coverIndex_)
        drawText(clip, m, alpha);
    for (const auto& child : clip.children()) drawClip(*child, m, alpha);
}

bool StageRenderer::offScreen(const rt::Graphic& g, const rt::GraphicShape& s, const Matrix& m) const {
    const bool pointShape = g.kind == rt::GraphicKind::Polygon || g.kind == rt::GraphicKind::Line;
    Rect b = pointShape ? boundsOf(s.points) : s.box;
    // Generous room for strokes, their mitres and hairlines.
    const double grow = g.stroke ? 4 * g.strokeWidth : 0;
    const Point corners[4] = {{b.x - grow, b.y - grow},
                              {b.x + b.w + grow, b.y - grow},
                              {b.x + b.w + grow, b.y + b.h + grow},
                              {b.x - grow, b.y + b.h + grow}};
    double l = 1e300, t = 1e300, r = -1e300, btm = -1e300;
    for (const Point& c : corners) {
        const Point q = m.apply(c);
        l = std::min(l, q.x);
        t = std::min(t, q.y);
        r = std::max(r, q.x);
        btm = std::max(btm, q.y);
    }
    constexpr double margin = 4;  // pixels: hairlines and round-off
    return r < -margin || btm < -margin || l > outW_ + margin || t > outH_ + margin;
}

void StageRenderer::drawGraphic(const rt::Graphic& g, int frame, const Matrix& clipMatrix, double clipAlpha) {
    const rt::GraphicShape& s = g.to ? (moving_ = g.shapeAt(frame)) : g.shape;
    const double alpha = clipAlpha * std::clamp(s.alpha, 0.0, 1.0);
    if (alpha <= 0) return;
    const bool pointShape = g.kind == rt::GraphicKind::Polygon || g.kind == rt::GraphicKind::Line;
    Matrix m = clipMatrix;
    if (s.rotation != 0) {
        const Rect box = pointShape ? boundsOf(s.points) : s.box;
        const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
        m = clipMatrix * Matrix::of(cx, cy, 1, 1, s.rotation) * Matrix::of(-cx, -cy, 1, 1, 0);
    }
    if (!(screenScale(m) > 0) || offScreen(g, s, m)) return;

    if (g.kind == rt::GraphicKind::Image) {
        const std::string relative = picturePath(g.image, frame);
        const PictureCache::Picture* img = pictures_.get(relative, drawing_, drawCount_);
        if (!img && pictures_.lastWasWaiting()) {
            drawWaiting(relative, s, m, alpha);
            return;
        }
        if (!img) return;
        copyTexture(img->texture.get(), SDL_Rect{0, 0, img->w, img->h}, img->w, img->h, s.box, m, alphaByte(alpha),
                    img->opaque);
        return;
    }
    if (g.fill && g.kind != rt::GraphicKind::Line) drawLayer(g, s, Layer::Fill, *g.fill, m, alpha);
    if (g.stroke) drawLayer(g, s, Layer::Stroke, *g.stroke, m, alpha);
}

void StageRenderer::drawShapeTriangles(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, rt::Color colour,
                                       const Matrix& m, double alpha) {
    layerTriangles(g, s, layer, screenScale(m), scratch_, outline_);
    fillTriangles(scratch_, m, withAlpha(colour, alpha));
}

void StageRenderer::drawLayer(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, rt::Color colour,
                              const Matrix& m, double alpha) {
    const SDL_Color fillColour = withAlpha(colour, alpha);
    if (fillColour.a == 0) return;

    // An unturned rect without corners or skew is filled as it is.
    if (g.kind == rt::GraphicKind::Rect && layer == Layer::Fill && !(s.radius > 0) && m.b == 0 && m.c == 0) {
        const Point p0 = m.apply({s.box.x, s.box.y}), p1 = m.apply({s.box.x + s.box.w, s.box.y + s.box.h});
        const double l = std::max(std::round(std::min(p0.x, p1.x)), -1.0);
        const double r = std::min(std::round(std::max(p0.x, p1.x)), outW_ + 1.0);
        const double t = std::max(std::round(std::min(p0.y, p1.y)), -1.0);
        const double b = std::min(std::round(std::max(p0.y, p1.y)), outH_ + 1.0);
        if (!(r > l && b > t)) return;
        const SDL_Rect rect{int(l), int(t), int(r - l), int(b - t)};
        fillRects(&rect, 1, 0, 0, fillColour);
        return;
    }

    if (!shapeCacheOn_) {
        drawShapeTriangles(g, s, layer, colour, m, alpha);
        return;
    }

    ShapeCache::Key& key = shapes_.key();
    const bool pointShape = g.kind == rt::GraphicKind::Polygon || g.kind == rt::GraphicKind::Line;
    key.kind = std::uint8_t(g.kind);
    key.layer = std::uint8_t(layer);
    key.strokeWidth = layer == Layer::Stroke ? g.strokeWidth : 0;
    key.radius = g.kind == rt::GraphicKind::Rect ? s.radius : 0;
    key.box = pointShape ? Rect{} : s.box;
    if (pointShape)
        key.points.assign(s.points.begin(), s.points.end());
    else
        key.points.clear();
    bool finite = std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
                  std::isfinite(m.tx) && std::isfinite(m.ty) && std::abs(m.a) + std::abs(m.b) < 1e6 &&
                  std::abs(m.c) + std::abs(m.d) < 1e6 && std::abs(m.tx) + std::abs(m.ty) < 1e12 &&
                  std::isfinite(key.strokeWidth) && std::isfinite(key.radius) && std::isfinite(key.box.x) &&
                  std::isfinite(key.box.y) && std::isfinite(key.box.w) && std::isfinite(key.box.h);
    for (const Point& p : key.points) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    if (!finite) {
        drawShapeTriangles(g, s, layer, colour, m, alpha);
        return;
    }
    auto steps = [](double v) { return std::int64_t(std::llround(v * ShapeCache::kScaleSteps)); };

    if (!fillShapes_) {
        // Triangles depend on the scale only (how finely curves are cut, how wide a
        // hairline is); they are placed exactly by the whole transform.
        key.a = steps(screenScale(m));
        key.b = key.c = key.d = 0;
        key.fx = key.fy = 0;
        const ShapeCache::Entry* e = shapes_.find(g, s, layer, false, targetsWork_);
        if (!e) {
            drawShapeTriangles(g, s, layer, colour, m, alpha);
            return;
        }
        fillTriangles(e->triangles, m, fillColour);
        return;
    }

    // Filled shapes land on whole pixels: the part of a pixel where the shape starts
    // is drawn in, to a quarter pixel (finer would keep many more copies of a moving
    // shape).
    key.a = steps(m.a);
    key.b = steps(m.b);
    key.c = steps(m.c);
    key.d = steps(m.d);
    constexpr int kSubPixels = ShapeCache::kSubPixels;
    const std::int64_t qx = std::llround(std::floor(m.tx * kSubPixels + 0.5));
    const std::int64_t qy = std::llround(std::floor(m.ty * kSubPixels + 0.5));
    key.fx = std::int8_t(((qx % kSubPixels) + kSubPixels) % kSubPixels);
    key.fy = std::int8_t(((qy % kSubPixels) + kSubPixels) % kSubPixels);
    const ShapeCache::Entry* e = shapes_.find(g, s, layer, true, targetsWork_);
    if (!e) {
        drawShapeTriangles(g, s, layer, colour, m, alpha);
        return;
    }
    const int x = int((qx - key.fx) / kSubPixels) + e->x, y = int((qy - key.fy) / kSubPixels) + e->y;
    if (!e->runs.empty()) {
        placeRuns(e->runs.data(), e->runs.size(), x, y);
        fillRects(placedRuns_.data(), placedRuns_.size(), 0, 0, fillColour);
    }
    fillEdges(*e, x, y, fillColour);
}

void StageRenderer::placeRuns(const Run* runs, size_t n, int dx, int dy) {
    placedRuns_.clear();
    if (!areaMode_) {
        placedRuns_.resize(n);
        for (size_t i = 0; i < n; ++i)
            placedRuns_[i] = SDL_Rect{runs[i].x + dx, runs[i].y + dy, int(runs[i].w), int(runs[i].h)};
        return;
    }
    // Drawing a changed area: the runs outside it would only be clipped away, one by one.
    const int l = area_.x - dx, t = area_.y - dy, r = l + area_.w, b = t + area_.h;
    for (size_t i = 0; i < n; ++i) {
        const Run& u = runs[i];
        if (u.x < r && u.y < b && u.x + int(u.w) > l && u.y + int(u.h) > t)
            placedRuns_.push_back(SDL_Rect{u.x + dx, u.y + dy, int(u.w), int(u.h)});
    }
}

void StageRenderer::fillEdges(const ShapeCache::Entry& e, int dx, int dy, SDL_Color c) {
    if (e.edges.empty() || c.a == 0) return;
    flush();
    // Small rects blended directly: one call per level of coverage.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    size_t at = 0;
    for (const auto& [lv, count] : e.edgeLevels) {
        const int a = (int(c.a) * lv + kEdgeLevels / 2) / kEdgeLevels;
        if (a == 0) {
            at += count;
            continue;
        }
        placeRuns(e.edges.data() + at, count, dx, dy);
        at += count;
        if (placedRuns_.empty()) continue;
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, std::uint8_t(a));
        SDL_RenderFillRects(renderer_, placedRuns_.data(), int(placedRuns_.size()));
    }
}

void StageRenderer::fillRects(const SDL_Rect* rects, size_t n, int dx, int dy, SDL_Color c) {
    if (n == 0 || c.a == 0) return;
    const SDL_Rect whole = areaMode_ ? area_ : SDL_Rect{0, 0, outW_, outH_};
    if (clearPending_ && n == 1 && c.a == 255 && rects[0].x + dx <= whole.x && rects[0].y + dy <= whole.y &&
        rects[0].x + dx + rects[0].w >= whole.x + whole.w && rects[0].y + dy + rects[0].h >= whole.y + whole.h)
        clearPending_ = false;  // covered all over: no need to clear first
    flush();
    if (c.a < 255 && software_) {
        // SDL's software renderer blends a fill slowly, but copies a texture without
        // an alpha channel at a fixed opacity fast: translucent fills are copies of a
        // texture all in their colour.
        if (SDL_Texture* tex = solids_.get(renderer_, c, areaClip())) {
            SDL_SetTextureAlphaMod(tex, c.a);
            for (size_t i = 0; i < n; ++i) {
                const SDL_Rect& r = rects[i];
                for (int y = 0; y < r.h; y += kSolidH)
                    for (int x = 0; x < r.w; x += kSolidW) {
                        const SDL_Rect src{0, 0, std::min(kSolidW, r.w - x), std::min(kSolidH, r.h - y)};
                        const SDL_Rect dst{r.x + dx + x, r.y + dy + y, src.w, src.h};
                        SDL_RenderCopy(renderer_, tex, &src, &dst);
                    }
            }
            return;
        }
    }
    const SDL_Rect* out = rects;
    if (dx != 0 || dy != 0) {
        placedRuns_.resize(n);
        for (size_t i = 0; i < n; ++i)
            placedRuns_[i] = SDL_Rect{rects[i].x + dx, rects[i].y + dy, rects[i].w, rects[i].h};
        out = placedRuns_.data();
    }
    // Opaque fills need no blending, which is much faster in software.
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRects(renderer_, out, int(n));
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void StageRenderer::drawText(const rt::Clip& clip, const Matrix& m, double alpha) {
    if (!texts_.ready()) return;
    const rt::TextStyle& st = *clip.textStyle();
    const std::string& text = *clip.text();
    // Rendered at the size it shows on screen: the length of the field's vertical unit.
    const double s = std::hypot(m.c, m.d);
    if (!(s > 1e-6) || !(st.size > 0)) return;
    const int px = int(std::clamp(std::lround(st.size * s), 1L, 1000L));
    const double unitsPerPixel = st.size / px;
    const int wrapPx = st.wrap ? std::max(1, int(std::floor(st.width / unitsPerPixel))) : 0;

    const TextCache::Text* kept = texts_.get(clip, st, text, px, wrapPx, drawCount_);
    if (!kept) return;
    const TextCache::Text& e = *kept;

    const double tw = e.w * unitsPerPixel, th = e.h * unitsPerPixel;
    const double boxW = st.width, boxH = st.height;
    const double qx = st.align == rt::Align::Left ? 0 : st.align == rt::Align::Center ? (boxW - tw) / 2 : boxW - tw;
    const double qy = st.vcenter ? (boxH - th) / 2 : 0;
    // A field shows only what lies inside its box.
    const double x0 = std::max(qx, 0.0), x1 = std::min(qx + tw, boxW);
    const double y0 = std::max(qy, 0.0), y1 = std::min(qy + th, boxH);
    if (x1 <= x0 || y1 <= y0 || tw <= 0 || th <= 0) return;
    // Whole texture pixels only, cut inward so nothing shows past the box.
    const int sx0 = int(std::ceil((x0 - qx) / unitsPerPixel - 1e-6)),
              sx1 = int(std::floor((x1 - qx) / unitsPerPixel + 1e-6));
    const int sy0 = int(std::ceil((y0 - qy) / unitsPerPixel - 1e-6)),
              sy1 = int(std::floor((y1 - qy) / unitsPerPixel + 1e-6));
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
    const Rect box{qx + sx0 * unitsPerPixel, qy + sy0 * unitsPerPixel, src.w * unitsPerPixel, src.h * unitsPerPixel};
    copyTexture(e.texture.get(), src, e.w, e.h, box, m, withAlpha({255, 255, 255, st.color.a}, alpha).a);
}

void StageRenderer::copyTexture(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const Rect& box,
                                const Matrix& m, std::uint8_t alpha, bool opaque) {
    if (alpha == 0 || texW <= 0 || texH <= 0 || src.w <= 0 || src.h <= 0) return;
    const Decomposed d = decompose(m);
    // An opaque picture drawn unturned at full opacity needs no blending.
    const bool plain = opaque && alpha == 255 && d.angle == 0;
    SDL_SetTextureBlendMode(tex, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // SDL copies turned, stretched and mirrored rectangles, not skewed ones.
    if (!(d.sx > 0) || std::abs(d.k) * std::abs(box.h) > 0.5) {
        const Point corners[4] = {
            {box.x, box.y}, {box.x + box.w, box.y}, {box.x + box.w, box.y + box.h}, {box.x, box.y + box.h}};
        const float u0 = float(src.x) / float(texW), u1 = float(src.x + src.w) / float(texW);
        const float v0 = float(src.y) / float(texH), v1 = float(src.y + src.h) / float(texH);
        const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        texturedQuad(tex, corners, uv, m, SDL_Color{255, 255, 255, alpha});
        return;
    }
    // The box in the frame before the turn: x runs right; y runs down, or up when mirrored.
    const double x0 = d.sx * box.x + d.k * box.y, x1 = x0 + d.sx * box.w;
    const double ya = d.sy * box.y, yb = d.sy * (box.y + box.h);
    const bool flipX = x1 < x0, flipY = yb < ya;
    const double l = std::min(x0, x1), t = std::min(ya, yb);
    const double w = std::abs(x1 - x0), h = std::abs(yb - ya);
    flush();
    SDL_SetTextureAlphaMod(tex, alpha);
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (d.angle == 0 && flip == 0) {
        const double sl = m.tx + l, st = m.ty + t;
        if (software_) {
            // Whole pixels, as SDL places copies; a copy of the texture's own size is a plain copy.
            const int il = int(std::floor(sl + 1e-3)), it = int(std::floor(st + 1e-3));
            int iw = int(std::floor(sl + w + 1e-3)) - il, ih = int(std::floor(st + h + 1e-3)) - it;
            if (std::abs(w - src.w) < 0.5) iw = src.w;
            if (std::abs(h - src.h) < 0.5) ih = src.h;
            if (iw <= 0 || ih <= 0 || il >= outW_ || it >= outH_ || il + iw <= 0 || it + ih <= 0) return;
            const SDL_Rect dst{il, it, iw, ih};
            // SDL stretches a copy cut by the output's edge or a clip rectangle from a
            // slightly different place: a stretched copy is made once, whole, and copied.
            if (iw != src.w || ih != src.h) {
                if (SDL_Texture* stretched =
                        scaled_.get(renderer_, tex, src, iw, ih, drawCount_, targetsWork_, areaClip())) {
                    SDL_SetTextureBlendMode(stretched, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetTextureAlphaMod(stretched, alpha);
                    const SDL_Rect whole{0, 0, iw, ih};
                    SDL_RenderCopy(renderer_, stretched, &whole, &dst);
                    return;
                }
            }
            SDL_RenderCopy(renderer_, tex, &src, &dst);
        } else {
            const SDL_FRect dst{float(sl), float(st), float(w), float(h)};
            SDL_RenderCopyF(renderer_, tex, &src, &dst);
        }
        return;
    }
    const double cx = w / 2, cy = h / 2, px = l + cx, py = t + cy;
    double x = m.tx + d.cosA * px - d.sinA * py - cx;
    double y = m.ty + d.sinA * px + d.cosA * py - cy;
    if (software_) {
        x = std::round(x);
        y = std::round(y);
    }
    const SDL_FRect dst{float(x), float(y), float(w), float(h)};
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, d.angle * 180 / M_PI, nullptr, SDL_RendererFlip(flip));
}

void StageRenderer::useTexture(SDL_Texture* tex) {
    if (tex != batchTexture_) {
        flush();
        batchTexture_ = tex;
    }
}

void StageRenderer::flush() {
    if (clearPending_) {
        clearPending_ = false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (areaMode_) {
            // A clear ignores the clip rectangle: only the area is filled.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer_, &area_);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        } else {
            SDL_RenderClear(renderer_);
        }
    }
    if (!indices_.empty())
        SDL_RenderGeometry(renderer_, batchTexture_, verts_.data(), int(verts_.size()), indices_.data(),
                           int(indices_.size()));
    verts_.clear();
    indices_.clear();
}

void StageRenderer::fillTriangles(const Triangles& t, const Matrix& m, SDL_Color color) {
    if (t.indices.empty() || color.a == 0) return;
    useTexture(nullptr);
    const int base = int(verts_.size());
    for (size_t i = 0; i < t.points.size(); ++i) {
        const Point q = m.apply(t.points[i]);
        SDL_Color c = color;
        if (i < t.coverage.size())
            c.a = std::uint8_t(std::lround(double(color.a) * std::clamp(double(t.coverage[i]), 0.0, 1.0)));
        verts_.push_back(SDL_Vertex{{float(q.x), float(q.y)}, c, {0, 0}});
    }
    for (int i : t.indices) indices_.push_back(base + i);
}

void StageRenderer::texturedQuad(SDL_Texture* tex, const Point corners[4], const SDL_FPoint uv[4], const Matrix& m,
                                 SDL_Color color) {
    if (color.a == 0) return;
    useTexture(tex);
    const int base = int(verts_.size());
    for (int i = 0; i < 4; ++i) {
        const Point q = m.apply(corners[i]);
        verts_.push_back(SDL_Vertex{{float(q.x), float(q.y)}, color, uv[i]});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

// A picture on its way: its box, softly lit, with a rim, so the place is seen to be filling.
void StageRenderer::drawWaiting(const std::string& relative, const rt::GraphicShape& s, const Matrix& m, double alpha) {
    shownWaiting_.insert(relative);
    if (loadingLook_.kind != rt::GraphicKind::Rect) {
        loadingLook_.kind = loadingRim_.kind = rt::GraphicKind::Rect;
        loadingRim_.strokeWidth = 4;
    }
    rt::GraphicShape look = s;
    const double inset = std::min(std::abs(s.box.w), std::abs(s.box.h)) * 0.06;
    look.box = {s.box.x + inset, s.box.y + inset, s.box.w - 2 * inset, s.box.h - 2 * inset};
    look.radius = std::min(std::abs(look.box.w), std::abs(look.box.h)) * 0.12;
    drawLayer(loadingLook_, look, Layer::Fill, rt::Color{255, 255, 255, 70}, m, alpha);
    drawLayer(loadingRim_, look, Layer::Stroke, rt::Color{255, 255, 255, 150}, m, alpha);
}

void StageRenderer::arrived(const std::string& relative) {
    const auto stem = [](const std::string& r) { return r.substr(0, r.rfind('.')); };
    pictures_.arrived(relative);
    bool shown = false;
    for (auto it = shownWaiting_.begin(); it != shownWaiting_.end();) {
        if (stem(*it) != stem(relative)) {
            ++it;
            continue;
        }
        shown = true;
        it = shownWaiting_.erase(it);
    }
    if (shown) redrawAll();
}

bool StageRenderer::stillShown(const std::string& relative, const PictureCache::Picture& e) const {
    const auto owner = e.owner.lock();
    if (!owner || !(planner_.drawnArea(*owner).w > 0)) return false;
    const rt::ClipDef* def = owner->def();
    if (!def) return false;
    const int frame = owner->currentFrame();
    for (const rt::Graphic& g : def->graphics)
        if (g.kind == rt::GraphicKind::Image && g.showsOn(frame) && picturePath(g.image, frame) == relative)
            return true;
    return false;
}

}  // namespace tob
