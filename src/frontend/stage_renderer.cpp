#include "frontend/stage_renderer.h"
#include "frontend/picture_header.h"
#include "platform/safe_file.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tob {

using rt::Matrix;
using rt::Point;
using rt::Rect;

namespace {

constexpr std::uint64_t kTextKeepDraws = 90;  // a text unseen for this many draws is dropped
constexpr size_t kTextCacheMax = 1000;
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

std::string framePath(const std::string& pattern, int frame) {
    const auto at = pattern.find("%03d");
    if (at == std::string::npos) return pattern;
    char num[16];
    std::snprintf(num, sizeof num, "%03d", frame);
    return pattern.substr(0, at) + num + pattern.substr(at + 4);
}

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

// The transform is rounded to this many steps a unit for the kept shapes: a shape
// 1000 units long lands within a quarter pixel of where the exact value puts it.
constexpr double kScaleSteps = 4096;
// Where a shape starts within a pixel is rounded to this many steps of a pixel.
constexpr int kSubPixels = 4;
// Larger shapes are drawn as triangles every time rather than filled.
constexpr int kMaxShapeSide = 4096;
constexpr std::int64_t kMaxShapePixels = std::int64_t(2048) * 2048;

// Whether every pixel of the picture is fully opaque.
bool opaqueSurface(SDL_Surface* surface) {
    if (!surface->format->Amask && !SDL_HasColorKey(surface)) return surface->format->palette == nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    bool opaque = true;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0xff) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return opaque;
}

std::uint8_t alphaByte(double alpha) { return std::uint8_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)); }

void mixHash(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

}  // namespace

bool StageRenderer::ShapeKey::operator==(const ShapeKey& o) const {
    if (kind != o.kind || layer != o.layer || strokeWidth != o.strokeWidth || radius != o.radius || box.x != o.box.x ||
        box.y != o.box.y || box.w != o.box.w || box.h != o.box.h || a != o.a || b != o.b || c != o.c || d != o.d ||
        fx != o.fx || fy != o.fy || points.size() != o.points.size())
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
}

size_t StageRenderer::ShapeKeyHash::operator()(const ShapeKey& k) const {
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
    mixHash(h, size_t(k.fx) << 8 | std::uint8_t(k.fy));
    return h;
}

StageRenderer::StageRenderer(SDL_Renderer* renderer, const rt::ContentPaths& paths)
    : renderer_(renderer), paths_(paths) {
    log_ = [](const std::string& line) { SDL_Log("%s", line.c_str()); };
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) logOnce("ttf", std::string("text cannot be drawn: ") + TTF_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    targetsWork_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    fillShapes_ = software_ && targetsWork_;
    keptCanvas_ = !software_;
}

StageRenderer::~StageRenderer() {
    dropScaled(nullptr);
    for (auto& [k, e] : images_) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
    forgetTextures(false);
    for (auto& [file, f] : fonts_) TTF_CloseFont(f.first);
    if (ttfReady_) TTF_Quit();
}

void StageRenderer::logOnce(const std::string& key, const std::string& line) {
    if (reported_.insert(key).second && log_) log_(line);
}

void StageRenderer::setShapeCacheBytes(size_t bytes) {
    shapeLimitBytes_ = bytes;
    evictShapes(0);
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
    dropScaled(nullptr);
    if (everything) {
        for (auto& [k, e] : images_) SDL_DestroyTexture(e.texture);
        images_.clear();
        imageOrder_.clear();
        imageBytes_ = 0;
        for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
        texts_.clear();
    }
    shapes_.clear();
    shapeOrder_.clear();
    shapeBytes_ = 0;
    for (auto& [rgb, tex] : solids_) SDL_DestroyTexture(tex);
    solids_.clear();
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    everything_ = true;
}

void StageRenderer::evictShapes(size_t incomingBytes) {
    while (!shapeOrder_.empty() &&
           (shapeBytes_ + incomingBytes > shapeLimitBytes_ || shapes_.size() >= kShapeCacheEntries)) {
        auto it = shapes_.find(*shapeOrder_.back());
        shapeOrder_.pop_back();
        if (it == shapes_.end()) continue;
        shapeBytes_ -= it->second.bytes;
        shapes_.erase(it);
    }
}

void StageRenderer::setIncremental(bool on) {
    incremental_ = on;
    everything_ = true;
}

void StageRenderer::setKeptCanvas(bool on) {
    if (on == keptCanvas_) return;
    flush();
    keptCanvas_ = on;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    everything_ = true;
}

void StageRenderer::redrawAll() { everything_ = true; }

SDL_Texture* StageRenderer::canvas(int w, int h) {
    if (canvas_ && canvasW_ == w && canvasH_ == h) return canvas_;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    canvasW_ = w;
    canvasH_ = h;
    everything_ = true;
    if (canvas_) SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    return canvas_;
}

void StageRenderer::draw(rt::Stage& stage, int outW, int outH) {
    ++drawCount_;
    if (outW != outW_ || outH != outH_) everything_ = true;
    outW_ = outW;
    outH_ = outH;
    drawnRects_.clear();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const bool drawable = stage.width() > 0 && stage.height() > 0 && outW > 0 && outH > 0;
    const Matrix toScreen =
        drawable ? Matrix{double(outW) / stage.width(), 0, 0, double(outH) / stage.height(), 0, 0} : Matrix{};
    // A window's back buffer forgets what was drawn; a texture of our own keeps it.
    SDL_Texture* target = nullptr;
    if (incremental_ && keptCanvas_ && drawable) {
        target = targetsWork_ ? canvas(outW, outH) : nullptr;
        if (!target) everything_ = true;
    }
    if (!incremental_ || !drawable) {
        // Everything, as it always was drawn: the reference the changes are drawn against.
        clearPending_ = true;
        if (drawable) drawClip(stage.root(), toScreen, 1.0);
        flush();
        drawnRects_.push_back(SDL_Rect{0, 0, outW, outH});
    } else {
        // Under a clip that hides all of the output (a full-screen ad) nothing is looked at.
        area_ = SDL_Rect{0, 0, outW, outH};
        damage_.setCoverTest(rt::Rect{0, 0, double(outW), double(outH)},
                             [this](const rt::Clip& clip, const Matrix& m, double alpha) {
                                 const rt::ClipDef* def = clip.def();
                                 if (!def) return false;
                                 drawing_ = &clip;
                                 const int frame = clip.currentFrame();
                                 bool covers = false;
                                 for (const rt::Graphic& g : def->graphics)
                                     // Nothing is drawn past the output's sides: a graphic
                                     // that reaches them (to a millionth of a pixel)
                                     // covers the pixels along them whole.
                                     if (g.showsOn(frame) && coversArea(g, frame, m, alpha, -1e-6)) {
                                         covers = true;
                                         break;
                                     }
                                 drawing_ = nullptr;
                                 return covers;
                             });
        const std::vector<rt::Rect>& changed = damage_.collect(stage.root(), toScreen);
        if (everything_)
            drawnRects_.push_back(SDL_Rect{0, 0, outW, outH});
        else
            dirtyRects(unhiddenChanges(stage.root(), toScreen, changed));
        everything_ = false;
        if (target && !drawnRects_.empty()) SDL_SetRenderTarget(renderer_, target);
        for (const SDL_Rect& r : drawnRects_) drawArea(stage.root(), toScreen, r);
        if (target && !drawnRects_.empty()) {
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, target, nullptr, nullptr);
        }
    }
    drawing_ = nullptr;
    if (drawCount_ % kSweepDraws != 0 && texts_.size() <= kTextCacheMax) return;
    // Pictures no clip has shown for a while are let go, with their stretched copies.
    for (auto it = images_.begin(); it != images_.end();) {
        ImageEntry& e = it->second;
        if (e.lastUsed != drawCount_ && stillShown(it->first, e)) e.lastUsed = drawCount_;
        if (e.lastUsed + kImageKeepDraws < drawCount_)
            dropImage(it++);
        else
            ++it;
    }
    // Texts not shown for a while are let go. A text still on screen but not drawn
    // again (nothing changed there) counts as shown.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed != drawCount_) {
            const auto owner = it->second.owner.lock();
            if (owner && owner->text() && *owner->text() == it->second.text && damage_.drawnArea(*owner).w > 0)
                it->second.lastUsed = drawCount_;
        }
        const bool old = it->second.lastUsed + kTextKeepDraws < drawCount_;
        const bool crowded = texts_.size() > kTextCacheMax && it->second.lastUsed != drawCount_;
        if (old || crowded) {
            dropScaled(it->second.texture);
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
constexpr int kDamageMargin = 2;  // pixels round a change: edges, round-off, soft strokes
constexpr size_t kMaxDirtyRects = 12;
long long areaOf(const SDL_Rect& r) { return (long long)r.w * r.h; }
SDL_Rect joined(const SDL_Rect& a, const SDL_Rect& b) {
    const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    const int r = std::max(a.x + a.w, b.x + b.w), btm = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, btm - t};
}
}  // namespace

bool StageRenderer::outputRect(const rt::Rect& d, SDL_Rect& out) const {
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.w) || !std::isfinite(d.h)) return false;
    const double l = std::max(std::floor(d.x) - kDamageMargin, 0.0);
    const double t = std::max(std::floor(d.y) - kDamageMargin, 0.0);
    const double r = std::min(std::ceil(d.x + d.w) + kDamageMargin, double(outW_));
    const double b = std::min(std::ceil(d.y + d.h) + kDamageMargin, double(outH_));
    out = r > l && b > t ? SDL_Rect{int(l), int(t), int(r - l), int(b - t)} : SDL_Rect{0, 0, 0, 0};
    return true;
}

const std::vector<rt::Rect>& StageRenderer::unhiddenChanges(const rt::Clip& root, const Matrix& toScreen,
                                                            const std::vector<rt::Rect>& damage) {
    // One look for all the changes of clips still shown together (each on its own costs
    // a walk of the tree): they are hidden when one opaque graphic, drawn after every
    // one of them, covers the rectangle round them all. Something that went away has no
    // place in the drawing order to hide below, and is always drawn.
    const std::vector<const rt::Clip*>& sources = damage_.sources();
    changedClips_.clear();
    SDL_Rect around{0, 0, 0, 0};
    for (size_t i = 0; i < damage.size() && i < sources.size(); ++i) {
        SDL_Rect r;
        if (!sources[i]) continue;
        if (!outputRect(damage[i], r)) return damage;
        if (!(r.w > 0 && r.h > 0)) continue;
        around = changedClips_.empty() ? r : joined(around, r);
        changedClips_.push_back(sources[i]);
    }
    if (changedClips_.empty()) return damage;
    std::sort(changedClips_.begin(), changedClips_.end());
    changedClips_.erase(std::unique(changedClips_.begin(), changedClips_.end()), changedClips_.end());
    // The way down to each is walked even where nothing is drawn now (a text emptied):
    // its place in the drawing order is what counts.
    changedPaths_.clear();
    for (const rt::Clip* c : changedClips_)
        for (const rt::Clip* a = c; a; a = a->parent()) changedPaths_.push_back(a);
    std::sort(changedPaths_.begin(), changedPaths_.end());
    changedPaths_.erase(std::unique(changedPaths_.begin(), changedPaths_.end()), changedPaths_.end());
    area_ = around;
    paintIndex_ = coverIndex_ = changedEnd_ = 0;
    changedReached_ = 0;
    findCover(root, toScreen, 1.0);
    // A cover at 0 is none: nothing comes before it to hide.
    const bool hidden = changedReached_ == changedClips_.size() && coverIndex_ > 0 && coverIndex_ >= changedEnd_;
    changedClips_.clear();
    changedPaths_.clear();
    coverIndex_ = 0;
    if (!hidden) return damage;
    unhidden_.clear();
    for (size_t i = 0; i < damage.size(); ++i)
        if (i >= sources.size() || !sources[i]) unhidden_.push_back(damage[i]);
    return unhidden_;
}

void StageRenderer::dirtyRects(const std::vector<rt::Rect>& damage) {
    std::vector<SDL_Rect>& out = drawnRects_;
    SDL_Rect all{0, 0, 0, 0};
    for (const rt::Rect& d : damage) {
        SDL_Rect rect;
        if (!outputRect(d, rect)) {
            out.assign(1, SDL_Rect{0, 0, outW_, outH_});
            return;
        }
        if (!(rect.w > 0 && rect.h > 0)) continue;
        all = out.empty() ? rect : joined(all, rect);
        out.push_back(rect);
    }
    if (out.empty()) return;
    // Many changes, or changes over most of the output: one rectangle round them all.
    const long long whole = (long long)outW_ * outH_;
    if (out.size() > 64 || areaOf(all) * 32 <= whole || areaOf(all) * 2 > whole) {
        out.assign(1, all);
        return;
    }
    // Rectangles whose joint box is hardly bigger than both are drawn as one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < out.size() && !merged; ++i)
            for (size_t j = i + 1; j < out.size() && !merged; ++j) {
                const SDL_Rect u = joined(out[i], out[j]);
                if (areaOf(u) * 4 <= (areaOf(out[i]) + areaOf(out[j])) * 5) {
                    out[i] = u;
                    out.erase(out.begin() + long(j));
                    merged = true;
                }
            }
    }
    while (out.size() > kMaxDirtyRects) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                const long long growth = areaOf(joined(out[i], out[j])) - areaOf(out[i]) - areaOf(out[j]);
                if (best < 0 || growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        out[bi] = joined(out[bi], out[bj]);
        out.erase(out.begin() + long(bj));
    }
}

void StageRenderer::restoreClip() {
    if (areaMode_) SDL_RenderSetClipRect(renderer_, &area_);
}

void StageRenderer::drawArea(const rt::Clip& root, const Matrix& toScreen, const SDL_Rect& area) {
    area_ = area;
    areaMode_ = true;
    SDL_RenderSetClipRect(renderer_, &area_);
    paintIndex_ = 0;
    coverIndex_ = 0;
    findCover(root, toScreen, 1.0);
    paintIndex_ = 0;
    clearPending_ = true;
    drawClip(root, toScreen, 1.0);
    flush();
    areaMode_ = false;
    coverIndex_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

bool StageRenderer::touchesArea(const rt::Clip& clip) const {
    const rt::Rect a = damage_.drawnArea(clip);
    if (!(a.w > 0 && a.h > 0)) return false;
    return a.x - kDamageMargin < area_.x + area_.w && a.x + a.w + kDamageMargin > area_.x &&
           a.y - kDamageMargin < area_.y + area_.h && a.y + a.h + kDamageMargin > area_.y;
}

bool StageRenderer::coversArea(const rt::Graphic& g, int frame, const Matrix& m, double clipAlpha, double reach) {
    if (clipAlpha < 1 || m.b != 0 || m.c != 0) return false;
    const rt::GraphicShape& s = g.to ? (moving_ = g.shapeAt(frame)) : g.shape;
    if (s.alpha < 1 || s.rotation != 0) return false;
    if (g.kind == rt::GraphicKind::Rect) {
        if (!g.fill || g.fill->a != 255 || s.radius > 0) return false;
    } else if (g.kind == rt::GraphicKind::Image) {
        const Point p0 = m.apply({s.box.x, s.box.y}), p1 = m.apply({s.box.x + s.box.w, s.box.y + s.box.h});
        const bool reaches = std::min(p0.x, p1.x) <= area_.x - reach && std::min(p0.y, p1.y) <= area_.y - reach &&
                             std::max(p0.x, p1.x) >= area_.x + area_.w + reach &&
                             std::max(p0.y, p1.y) >= area_.y + area_.h + reach;
        if (!reaches) return false;  // no need to read a picture that cannot cover
        const ImageEntry* img = image(framePath(g.image, frame));
        if (!img || !img->opaque) return false;
    } else {
        return false;
    }
    // A pixel inside the shape's edges all round: how edges round is not our concern here.
    const Point p0 = m.apply({s.box.x, s.box.y}), p1 = m.apply({s.box.x + s.box.w, s.box.y + s.box.h});
    return std::min(p0.x, p1.x) <= area_.x - reach && std::min(p0.y, p1.y) <= area_.y - reach &&
           std::max(p0.x, p1.x) >= area_.x + area_.w + reach && std::max(p0.y, p1.y) >= area_.y + area_.h + reach;
}

void StageRenderer::findCover(const rt::Clip& clip, const Matrix& parent, double parentAlpha) {
    const std::optional<rt::Clip::Shown> shown = clip.shownUnder(parent, parentAlpha);
    if (!shown) return;
    const auto& [m, alpha] = *shown;
    if (!touchesArea(clip) &&
        (changedPaths_.empty() || !std::binary_search(changedPaths_.begin(), changedPaths_.end(), &clip)))
        return;
    if (const rt::ClipDef* def = clip.def()) {
        drawing_ = &clip;
        const int frame = clip.currentFrame();
        for (const rt::Graphic& g : def->graphics)
            if (g.showsOn(frame)) {
                if (coversArea(g, frame, m, alpha)) coverIndex_ = paintIndex_;
                ++paintIndex_;
            }
    }
    if (clip.text() && clip.textStyle() && !clip.text()->empty()) ++paintIndex_;
    if (!changedClips_.empty() && std::binary_search(changedClips_.begin(), changedClips_.end(), &clip)) {
        ++changedReached_;
        changedEnd_ = paintIndex_;  // drawing order: the last one reached is drawn last
    }
    for (const auto& child : clip.children()) findCover(*child, m, alpha);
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
        const std::string relative = framePath(g.image, frame);
        const ImageEntry* img = image(relative);
        if (!img && imageWaiting_) {
            drawWaiting(relative, s, m, alpha);
            return;
        }
        if (!img) return;
        copyTexture(img->texture, SDL_Rect{0, 0, img->w, img->h}, img->w, img->h, s.box, m, alphaByte(alpha),
                    img->opaque);
        return;
    }
    if (g.fill && g.kind != rt::GraphicKind::Line) drawLayer(g, s, Layer::Fill, *g.fill, m, alpha);
    if (g.stroke) drawLayer(g, s, Layer::Stroke, *g.stroke, m, alpha);
}

void StageRenderer::tessellateLayer(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, double scale,
                                    Triangles& out) {
    out.clear();
    // A stroke of width 0 is a hairline: one pixel whatever the scale.
    const double strokeWidth = g.strokeWidth > 0 ? g.strokeWidth : 1.0 / scale;
    // Edges are soft over one output pixel, so curves and slants show no steps.
    const double fringe = 1.0 / scale;
    switch (g.kind) {
        case rt::GraphicKind::Rect:
        case rt::GraphicKind::Ellipse:
            if (g.kind == rt::GraphicKind::Rect) {
                const double r = std::min(s.radius, std::min(std::abs(s.box.w), std::abs(s.box.h)) / 2);
                outline_ = roundedRectOutline(s.box, r, r > 0 ? std::max(2, curveSegments(r * scale) / 4) : 0);
            } else {
                const double r = std::max(std::abs(s.box.w), std::abs(s.box.h)) / 2;
                outline_ = ellipseOutline(s.box, curveSegments(r * scale));
            }
            if (layer == Layer::Fill)
                fillSmooth(outline_, true, fringe, out);
            else
                strokeSmooth(outline_, true, strokeWidth, 0, fringe, out);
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

void StageRenderer::drawShapeTriangles(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, rt::Color colour,
                                       const Matrix& m, double alpha) {
    tessellateLayer(g, s, layer, screenScale(m), scratch_);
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

    ShapeKey& key = key_;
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
    auto steps = [](double v) { return std::int64_t(std::llround(v * kScaleSteps)); };

    if (!fillShapes_) {
        // Triangles depend on the scale only (how finely curves are cut, how wide a
        // hairline is); they are placed exactly by the whole transform.
        key.a = steps(screenScale(m));
        key.b = key.c = key.d = 0;
        key.fx = key.fy = 0;
        const ShapeEntry* e = keptShape(g, s, layer);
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
    const std::int64_t qx = std::llround(std::floor(m.tx * kSubPixels + 0.5));
    const std::int64_t qy = std::llround(std::floor(m.ty * kSubPixels + 0.5));
    key.fx = std::int8_t(((qx % kSubPixels) + kSubPixels) % kSubPixels);
    key.fy = std::int8_t(((qy % kSubPixels) + kSubPixels) % kSubPixels);
    const ShapeEntry* e = keptShape(g, s, layer);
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

void StageRenderer::fillEdges(const ShapeEntry& e, int dx, int dy, SDL_Color c) {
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
        if (SDL_Texture* tex = solid(c)) {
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

SDL_Texture* StageRenderer::solid(SDL_Color c) {
    const std::uint32_t rgb = std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    for (auto it = solids_.begin(); it != solids_.end(); ++it)
        if (it->first == rgb) {
            solids_.splice(solids_.begin(), solids_, it);
            return it->second;
        }
    if (solidsFailed_) return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kSolidW, kSolidH);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (!tex || SDL_SetRenderTarget(renderer_, tex) != 0) {
        if (tex) SDL_DestroyTexture(tex);
        solidsFailed_ = true;
        return nullptr;
    }
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    restoreClip();
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (solids_.size() >= kSolidCount) {
        SDL_DestroyTexture(solids_.back().second);
        solids_.pop_back();
    }
    solids_.emplace_front(rgb, tex);
    return tex;
}

const StageRenderer::ShapeEntry* StageRenderer::keptShape(const rt::Graphic& g, const rt::GraphicShape& s,
                                                          Layer layer) {
    auto found = shapes_.find(key_);
    if (found != shapes_.end()) {
        shapeOrder_.splice(shapeOrder_.begin(), shapeOrder_, found->second.order);
        return &found->second;
    }
    ShapeEntry entry;
    if (fillShapes_) {
        if (!coveredPixels(g, s, layer, entry)) return nullptr;
        entry.bytes = (entry.runs.capacity() + entry.edges.capacity()) * sizeof(Run) +
                      entry.edgeLevels.capacity() * sizeof(entry.edgeLevels[0]);
    } else {
        tessellateLayer(g, s, layer, double(key_.a) / kScaleSteps, entry.triangles);
        entry.triangles.points.shrink_to_fit();
        entry.triangles.coverage.shrink_to_fit();
        entry.triangles.indices.shrink_to_fit();
        entry.bytes = entry.triangles.points.capacity() * sizeof(Point) +
                      entry.triangles.coverage.capacity() * sizeof(float) +
                      entry.triangles.indices.capacity() * sizeof(int);
    }
    entry.bytes += sizeof(ShapeEntry) + sizeof(ShapeKey) + key_.points.size() * sizeof(Point);
    // More than may be kept at all: drawn afresh instead.
    if (entry.bytes > shapeLimitBytes_) return nullptr;
    ++shapeRasterizations_;
    evictShapes(entry.bytes);
    auto [it, inserted] = shapes_.emplace(key_, std::move(entry));
    shapeOrder_.push_front(&it->first);
    it->second.order = shapeOrder_.begin();
    shapeBytes_ += it->second.bytes;
    return &it->second;
}

bool StageRenderer::coveredPixels(const rt::Graphic& g, const rt::GraphicShape& s, Layer layer, ShapeEntry& e) {
    if (!targetsWork_) return false;
    const double la = double(key_.a) / kScaleSteps, lb = double(key_.b) / kScaleSteps,
                 lc = double(key_.c) / kScaleSteps, ld = double(key_.d) / kScaleSteps;
    const double fx = double(key_.fx) / kSubPixels, fy = double(key_.fy) / kSubPixels;
    const double scale = std::sqrt(std::abs(la * ld - lb * lc));
    if (scale > 0)
        tessellateLayer(g, s, layer, scale, scratch_);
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
    const int w = int(std::ceil(r)) + 1 - e.x, h = int(std::ceil(b)) + 1 - e.y;
    if (w > kMaxShapeSide || h > kMaxShapeSide || std::int64_t(w) * h > kMaxShapePixels) return false;

    // The share of each pixel the shape covers, worked out here: edges come out soft
    // and the same on every renderer.
    for (Point& p : scratch_.points) p = {p.x - e.x, p.y - e.y};
    rasterizeCoverage(scratch_, w, h, coverage_);
    e.runs.clear();
    // Pixels covered in part, by how much (in kEdgeLevels steps), each level's runs together.
    std::vector<std::vector<Run>> edgeRuns(kEdgeLevels);
    auto level = [](std::uint8_t cover) { return (int(cover) * kEdgeLevels + 127) / 255; };
    size_t open = 0;  // the runs of the row above, which the next row may lengthen
    for (int y = 0; y < h; ++y) {
        rowRuns_.clear();
        const std::uint8_t* row = coverage_.data() + size_t(y) * size_t(w);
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

void StageRenderer::drawText(const rt::Clip& clip, const Matrix& m, double alpha) {
    if (!ttfReady_) return;
    const rt::TextStyle& st = *clip.textStyle();
    const std::string& text = *clip.text();
    // Rendered at the size it shows on screen: the length of the field's vertical unit.
    const double s = std::hypot(m.c, m.d);
    if (!(s > 1e-6) || !(st.size > 0)) return;
    const int px = int(std::clamp(std::lround(st.size * s), 1L, 1000L));
    const double unitsPerPixel = st.size / px;
    const int wrapPx = st.wrap ? std::max(1, int(std::floor(st.width / unitsPerPixel))) : 0;
    const bool bold = st.bold;

    std::string& key = textKey_;
    key.assign(text);
    key += '\x1f';
    key += st.font;
    key += bold ? "/b/" : "/r/";
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%d/%d/%d/%d,%d,%d", px, wrapPx, int(st.align), st.color.r, st.color.g,
                  st.color.b);
    key += numbers;

    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* f = font(st.font, bold, px);
        if (!f) return;
        TTF_SetFontWrappedAlign(f, st.align == rt::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : st.align == rt::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
            f, text.c_str(), SDL_Color{st.color.r, st.color.g, st.color.b, 255}, Uint32(wrapPx));
        if (!surface) {
            logOnce("text:" + text, "text \"" + text + "\" cannot be drawn: " + TTF_GetError());
            return;
        }
        flush();
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
        TextEntry e;
        e.w = surface->w;
        e.h = surface->h;
        SDL_FreeSurface(surface);
        if (!tex) {
            logOnce("text:" + text, "text \"" + text + "\" cannot be drawn: " + SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        e.texture = tex;
        it = texts_.emplace(key, e).first;
    }
    TextEntry& e = it->second;
    e.lastUsed = drawCount_;
    if (e.owner.expired()) {
        e.owner = clip.weak_from_this();
        e.text = text;
    }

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
    copyTexture(e.texture, src, e.w, e.h, box, m, withAlpha({255, 255, 255, st.color.a}, alpha).a);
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
                if (SDL_Texture* stretched = scaledCopy(tex, src, iw, ih)) {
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

SDL_Texture* StageRenderer::scaledCopy(SDL_Texture* tex, const SDL_Rect& src, int w, int h) {
    for (ScaledEntry& e : scaled_)
        if (e.from == tex && e.src.x == src.x && e.src.y == src.y && e.src.w == src.w && e.src.h == src.h && e.w == w &&
            e.h == h) {
            e.lastUsed = drawCount_;
            return e.texture;
        }
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (!targetsWork_ || bytes > kScaledCopyBytes / 2) return nullptr;
    flush();
    SDL_Texture* out = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!out) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, out) != 0) {
        SDL_DestroyTexture(out);
        restoreClip();
        return nullptr;
    }
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 255;
    SDL_GetTextureBlendMode(tex, &blend);
    SDL_GetTextureAlphaMod(tex, &alpha);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(tex, 255);
    const SDL_Rect dst{0, 0, w, h};
    SDL_RenderCopy(renderer_, tex, &src, &dst);
    SDL_SetTextureBlendMode(tex, blend);
    SDL_SetTextureAlphaMod(tex, alpha);
    SDL_SetRenderTarget(renderer_, previous);
    restoreClip();
    size_t kept = bytes;
    for (const ScaledEntry& e : scaled_) kept += size_t(e.w) * size_t(e.h) * 4;
    while (!scaled_.empty() && kept > kScaledCopyBytes) {
        auto oldest = std::min_element(scaled_.begin(), scaled_.end(), [](const ScaledEntry& a, const ScaledEntry& b) {
            return a.lastUsed < b.lastUsed;
        });
        kept -= size_t(oldest->w) * size_t(oldest->h) * 4;
        SDL_DestroyTexture(oldest->texture);
        scaled_.erase(oldest);
    }
    scaled_.push_back(ScaledEntry{tex, src, w, h, out, drawCount_});
    return out;
}

void StageRenderer::dropScaled(SDL_Texture* from) {
    for (auto it = scaled_.begin(); it != scaled_.end();)
        if (!from || it->from == from) {
            SDL_DestroyTexture(it->texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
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

const StageRenderer::ImageEntry* StageRenderer::image(const std::string& relative) {
    auto it = images_.find(relative);
    if (it != images_.end()) {
        ImageEntry& e = it->second;
        imageOrder_.splice(imageOrder_.begin(), imageOrder_, e.order);
        e.lastUsed = drawCount_;
        if (drawing_ && e.owner.expired()) e.owner = drawing_->weak_from_this();
        return &e;
    }
    imageWaiting_ = false;
    if (missingImages_.count(relative)) return nullptr;
    const std::string full = paths_.find(relative);
    if (full.empty() && waiting_ && waiting_(relative)) {
        imageWaiting_ = true;  // not missing: asked for again at the next draw
        return nullptr;
    }
    if (full.empty()) {
        missingImages_.insert(relative);
        logOnce("image:" + relative, "picture " + relative + " is missing from the content folders");
        return nullptr;
    }
    // Read without blocking, and decoded only when its header gives a size the game can hold.
    const FileRead file = readSmallFile(full, kMaxPictureFileBytes);
    std::string refused = file.outcome == FileRead::Outcome::Refused ? file.why
                          : file.outcome == FileRead::Outcome::Missing ? std::string("it is missing")
                                                                       : std::string();
    if (refused.empty()) {
        if (const auto size = pictureSize(file.text, &refused)) refused = pictureTooLarge(*size);
    }
    if (!refused.empty()) {
        missingImages_.insert(relative);
        logOnce("image:" + relative, "picture " + full + " is not shown: " + refused);
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(file.text.data(), int(file.text.size())), 1);
    if (!surface) {
        missingImages_.insert(relative);
        logOnce("image:" + relative, "picture " + full + " cannot be read: " + IMG_GetError());
        return nullptr;
    }
    // Textures may be dropped below: draw what is pending first.
    flush();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    const bool opaque = opaqueSurface(surface);
    SDL_FreeSurface(surface);
    if (!tex) {
        missingImages_.insert(relative);
        logOnce("image:" + relative, "picture " + full + " cannot be shown: " + SDL_GetError());
        return nullptr;
    }
    ++imageLoads_;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    while ((images_.size() >= imageLimit_ || imageBytes_ + bytes > imageBytesLimit_) && !imageOrder_.empty()) {
        auto old = images_.find(imageOrder_.back());
        if (old == images_.end())
            imageOrder_.pop_back();
        else
            dropImage(old);
    }
    imageBytes_ += bytes;
    imageOrder_.push_front(relative);
    ImageEntry& entry = images_[relative];
    entry = ImageEntry{tex, w, h, opaque, imageOrder_.begin(), drawCount_, {}};
    if (drawing_) entry.owner = drawing_->weak_from_this();
    return &entry;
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
    for (auto it = missingImages_.begin(); it != missingImages_.end();)
        it = stem(*it) == stem(relative) ? missingImages_.erase(it) : std::next(it);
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

void StageRenderer::dropImage(std::unordered_map<std::string, ImageEntry>::iterator it) {
    ImageEntry& e = it->second;
    flush();  // nothing pending may still use the texture
    dropScaled(e.texture);
    SDL_DestroyTexture(e.texture);
    imageBytes_ -= size_t(e.w) * size_t(e.h) * 4;
    imageOrder_.erase(e.order);
    images_.erase(it);
}

bool StageRenderer::stillShown(const std::string& relative, const ImageEntry& e) const {
    const auto owner = e.owner.lock();
    if (!owner || !(damage_.drawnArea(*owner).w > 0)) return false;
    const rt::ClipDef* def = owner->def();
    if (!def) return false;
    const int frame = owner->currentFrame();
    for (const rt::Graphic& g : def->graphics)
        if (g.kind == rt::GraphicKind::Image && g.showsOn(frame) && framePath(g.image, frame) == relative) return true;
    return false;
}

TTF_Font* StageRenderer::font(const std::string& role, bool bold, int pixelSize) {
    std::string file;
    if (role == "display")
        file = "fonts/display.ttf";
    else if (role == "body")
        file = bold ? "fonts/body-bold.ttf" : "fonts/body.ttf";
    else {
        logOnce("role:" + role, "no font for the text role \"" + role + "\"; body text is used");
        file = bold ? "fonts/body-bold.ttf" : "fonts/body.ttf";
    }
    // One face a file, set to each size as it is wanted: a face of its own for every
    // size would hold the font's tables and glyph data again each time.
    auto it = fonts_.find(file);
    if (it != fonts_.end()) {
        if (it->second.second != pixelSize) {
            if (TTF_SetFontSize(it->second.first, pixelSize) != 0) {
                logOnce("font-size:" + file + std::to_string(pixelSize),
                        "font " + file + " cannot be set to " + std::to_string(pixelSize) + " px: " + TTF_GetError());
                it->second.second = 0;  // no size known: the next call sets it again
                return nullptr;
            }
            it->second.second = pixelSize;
        }
        return it->second.first;
    }
    if (missingFonts_.count(file)) return nullptr;
    const std::string full = paths_.find(file);
    const std::string notAFile = full.empty() ? std::string() : whyNotAReadableFile(full);
    TTF_Font* f = full.empty() || !notAFile.empty() ? nullptr : TTF_OpenFont(full.c_str(), pixelSize);
    if (!f) {
        missingFonts_.insert(file);
        logOnce("font:" + file, "font " + file +
                                    (full.empty()        ? " is missing from the content folders"
                                     : notAFile.empty() ? std::string(" cannot be read: ") + TTF_GetError()
                                                        : " cannot be read: " + notAFile));
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[file] = {f, pixelSize};
    return f;
}

}  // namespace tob
