#include "frontend/damage_planner.h"

#include <algorithm>
#include <cmath>

#include "frontend/picture_cache.h"

namespace tob {

using rt::Matrix;
using rt::Point;
using rt::Rect;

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

bool DamagePlanner::outputRect(const rt::Rect& d, SDL_Rect& out) const {
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.w) || !std::isfinite(d.h)) return false;
    const double l = std::max(std::floor(d.x) - kDamageMargin, 0.0);
    const double t = std::max(std::floor(d.y) - kDamageMargin, 0.0);
    const double r = std::min(std::ceil(d.x + d.w) + kDamageMargin, double(outW_));
    const double b = std::min(std::ceil(d.y + d.h) + kDamageMargin, double(outH_));
    out = r > l && b > t ? SDL_Rect{int(l), int(t), int(r - l), int(b - t)} : SDL_Rect{0, 0, 0, 0};
    return true;
}

const std::vector<rt::Rect>& DamagePlanner::unhiddenChanges(const rt::Clip& root, const Matrix& toScreen,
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

void DamagePlanner::dirtyRects(const std::vector<rt::Rect>& damage) {
    std::vector<SDL_Rect>& out = rects_;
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

bool DamagePlanner::touches(const rt::Clip& clip, const SDL_Rect& area) const {
    const rt::Rect a = damage_.drawnArea(clip);
    if (!(a.w > 0 && a.h > 0)) return false;
    return a.x - kDamageMargin < area.x + area.w && a.x + a.w + kDamageMargin > area.x &&
           a.y - kDamageMargin < area.y + area.h && a.y + a.h + kDamageMargin > area.y;
}

bool DamagePlanner::coversArea(const rt::Graphic& g, const rt::Clip& clip, int frame, const Matrix& m, double clipAlpha,
                               double reach) {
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
        if (!opaquePicture_(picturePath(g.image, frame), clip)) return false;
    } else {
        return false;
    }
    // A pixel inside the shape's edges all round: how edges round is not our concern here.
    const Point p0 = m.apply({s.box.x, s.box.y}), p1 = m.apply({s.box.x + s.box.w, s.box.y + s.box.h});
    return std::min(p0.x, p1.x) <= area_.x - reach && std::min(p0.y, p1.y) <= area_.y - reach &&
           std::max(p0.x, p1.x) >= area_.x + area_.w + reach && std::max(p0.y, p1.y) >= area_.y + area_.h + reach;
}

void DamagePlanner::findCover(const rt::Clip& clip, const Matrix& parent, double parentAlpha) {
    const std::optional<rt::Clip::Shown> shown = clip.shownUnder(parent, parentAlpha);
    if (!shown) return;
    const auto& [m, alpha] = *shown;
    if (!touches(clip, area_) &&
        (changedPaths_.empty() || !std::binary_search(changedPaths_.begin(), changedPaths_.end(), &clip)))
        return;
    if (const rt::ClipDef* def = clip.def()) {
        const int frame = clip.currentFrame();
        for (const rt::Graphic& g : def->graphics)
            if (g.showsOn(frame)) {
                if (coversArea(g, clip, frame, m, alpha)) coverIndex_ = paintIndex_;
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

void DamagePlanner::planEverything(int outW, int outH) {
    outW_ = outW;
    outH_ = outH;
    rects_.push_back(SDL_Rect{0, 0, outW, outH});
}

void DamagePlanner::plan(const rt::Clip& root, const Matrix& toScreen, int outW, int outH, bool everything) {
    outW_ = outW;
    outH_ = outH;
    // Under a clip that hides all of the output (a full-screen ad) nothing is looked at.
    area_ = SDL_Rect{0, 0, outW, outH};
    damage_.setCoverTest(rt::Rect{0, 0, double(outW), double(outH)},
                         [this](const rt::Clip& clip, const Matrix& m, double alpha) {
                             const rt::ClipDef* def = clip.def();
                             if (!def) return false;
                             const int frame = clip.currentFrame();
                             for (const rt::Graphic& g : def->graphics)
                                 // Nothing is drawn past the output's sides: a graphic
                                 // that reaches them (to a millionth of a pixel)
                                 // covers the pixels along them whole.
                                 if (g.showsOn(frame) && coversArea(g, clip, frame, m, alpha, -1e-6)) return true;
                             return false;
                         });
    const std::vector<rt::Rect>& changed = damage_.collect(root, toScreen);
    if (everything)
        rects_.push_back(SDL_Rect{0, 0, outW, outH});
    else
        dirtyRects(unhiddenChanges(root, toScreen, changed));
}

std::uint64_t DamagePlanner::coverIn(const rt::Clip& root, const Matrix& toScreen, const SDL_Rect& area) {
    area_ = area;
    paintIndex_ = 0;
    coverIndex_ = 0;
    findCover(root, toScreen, 1.0);
    const std::uint64_t cover = coverIndex_;
    coverIndex_ = 0;
    return cover;
}

}  // namespace tob
