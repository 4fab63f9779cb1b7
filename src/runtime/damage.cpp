#include "damage.h"

#include <algorithm>
#include <memory>
#include <string>

namespace rt {

namespace {

std::uint64_t nextTrackerId = 0;

bool sameStyle(const std::optional<TextStyle>& a, const std::optional<TextStyle>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->font == b->font && a->size == b->size && a->color.r == b->color.r && a->color.g == b->color.g &&
           a->color.b == b->color.b && a->color.a == b->color.a && a->align == b->align && a->wrap == b->wrap &&
           a->width == b->width && a->height == b->height && a->bold == b->bold && a->vcenter == b->vcenter;
}

bool sameMatrix(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// The last seen state of one clip, for one tracker.
struct Seen {
    std::uint64_t tracker = 0;
    std::uint64_t generation = 0;  // the collect() that last saw it shown
    Matrix m;
    double alpha = 1;
    int frame = 1;
    const ClipDef* def = nullptr;
    std::optional<std::string> text;
    std::optional<TextStyle> style;
    std::vector<std::uint64_t> children;  // serials, in drawing order
    Rect own;                             // its own graphics and text
    Rect area;                            // with everything below it
};

Seen& seenOf(const Clip& clip) {
    auto& slot = clip.seenByDamage;
    if (!slot) slot = std::make_shared<Seen>();
    return *static_cast<Seen*>(slot.get());
}

}  // namespace

Rect drawnBoundsOf(const Clip& clip, const Matrix& m) {
    Rect r;
    const int frame = clip.currentFrame();
    if (const ClipDef* def = clip.def()) {
        for (const Graphic& g : def->graphics) {
            if (!g.showsOn(frame)) continue;
            const GraphicShape s = g.shapeAt(frame);
            Rect box = s.box;
            if (g.kind == GraphicKind::Polygon || g.kind == GraphicKind::Line) {
                if (s.points.empty()) continue;
                box = boxAround(s.points.data(), s.points.size());
            }
            // Strokes reach past the outline, their mitres further.
            const double grow = g.stroke ? 4 * std::max(g.strokeWidth, 1.0) : 0;
            box = {box.x - grow, box.y - grow, box.w + 2 * grow, box.h + 2 * grow};
            Matrix gm = m;
            if (s.rotation != 0) {
                const Rect c = g.kind == GraphicKind::Polygon || g.kind == GraphicKind::Line
                                   ? Rect{box.x + grow, box.y + grow, box.w - 2 * grow, box.h - 2 * grow}
                                   : s.box;
                const double cx = c.x + c.w / 2, cy = c.y + c.h / 2;
                gm = m * Matrix::of(cx, cy, 1, 1, s.rotation) * Matrix::of(-cx, -cy, 1, 1, 0);
            }
            r = r.united(mappedBox(box, gm));
        }
    }
    if (clip.text && clip.textStyle && !clip.text->empty())
        r = r.united(mappedBox({0, 0, clip.textStyle->width, clip.textStyle->height}, m));
    return r;
}

struct DamageTracker::Walk {
    std::uint64_t tracker, generation;
};

DamageTracker::DamageTracker() : id_(++nextTrackerId), generation_(1) {}

void DamageTracker::forget() {
    // Records of another tracker count as never seen: a new identity forgets them all.
    id_ = ++nextTrackerId;
}

void DamageTracker::damage(const Rect& r, const Clip* by) {
    if (!(r.w > 0 && r.h > 0)) return;
    damage_.push_back(r);
    sources_.push_back(by);
}

const std::vector<Rect>& DamageTracker::collect(const Clip& root, const Matrix& toOutput) {
    damage_.clear();
    sources_.clear();
    ++generation_;
    Walk walk{id_, generation_};
    bool hidesAll = false;
    visit(root, toOutput, 1.0, walk, hidesAll);
    return damage_;
}

void DamageTracker::setCoverTest(Rect output, CoverTest test) {
    output_ = output;
    coverTest_ = std::move(test);
}

Rect DamageTracker::drawnArea(const Clip& clip) const {
    const auto* seen = static_cast<const Seen*>(clip.seenByDamage.get());
    if (!seen || seen->tracker != id_ || seen->generation != generation_) return {};
    return seen->area;
}

Rect DamageTracker::visit(const Clip& clip, const Matrix& parent, double parentAlpha, Walk& walk, bool& hidesAll) {
    hidesAll = false;
    Seen& seen = seenOf(clip);
    const bool wasShown = seen.tracker == walk.tracker && seen.generation + 1 == walk.generation;
    const std::optional<Clip::Shown> shown = clip.shownUnder(parent, parentAlpha);
    if (!shown) {
        // Gone from the picture, with everything below it; shown again later, all of it
        // counts as new.
        if (wasShown) damage(seen.area);
        seen.tracker = 0;
        return {};
    }
    const auto& [m, alpha] = *shown;
    const bool changed = !wasShown || !sameMatrix(m, seen.m) || alpha != seen.alpha ||
                         clip.currentFrame() != seen.frame || clip.def() != seen.def || clip.text != seen.text ||
                         !sameStyle(clip.textStyle, seen.style);
    if (changed) {
        const Rect own = drawnBoundsOf(clip, m);
        if (wasShown) damage(seen.own, &clip);
        damage(own, &clip);
        seen.own = own;
        seen.m = m;
        seen.alpha = alpha;
        seen.frame = clip.currentFrame();
        seen.def = clip.def();
        seen.text = clip.text;
        seen.style = clip.textStyle;
    }
    const auto& kids = clip.children();
    bool sameChildren = seen.children.size() == kids.size();
    for (size_t i = 0; sameChildren && i < kids.size(); ++i) sameChildren = seen.children[i] == kids[i]->serial();
    if (!sameChildren) {
        // A child gone or moved in the drawing order: where they all were is redrawn.
        if (wasShown) damage(seen.area);
        seen.children.resize(kids.size());
        for (size_t i = 0; i < kids.size(); ++i) seen.children[i] = kids[i]->serial();
    }
    Rect area = seen.own;
    // From the top of the drawing order down: below a child that hides all of the
    // output nothing can show, and nothing there is looked at.
    for (size_t i = kids.size(); i-- > 0 && !hidesAll;) area = area.united(visit(*kids[i], m, alpha, walk, hidesAll));
    const Rect& own = seen.own;
    if (!hidesAll && coverTest_ && own.x <= output_.x && own.y <= output_.y && own.x + own.w >= output_.x + output_.w &&
        own.y + own.h >= output_.y + output_.h)
        hidesAll = coverTest_(clip, m, alpha);
    seen.area = area;
    seen.tracker = walk.tracker;
    seen.generation = walk.generation;
    return area;
}

}  // namespace rt
