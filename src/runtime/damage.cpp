#include "damage.h"

#include <algorithm>
#include <memory>
#include <string>

namespace rt {

namespace {

std::uint64_t nextTrackerId = 0;

bool sameMatrix(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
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
    if (clip.text() && clip.textStyle() && !clip.text()->empty())
        r = r.united(mappedBox({0, 0, clip.textStyle()->width, clip.textStyle()->height}, m));
    return r;
}

DamageTracker::DamageTracker() : id_(++nextTrackerId), generation_(1) {}

void DamageTracker::forget() {
    // Records of another tracker count as never seen: a new identity forgets them all.
    id_ = ++nextTrackerId;
    lookAll_ = true;
}

void DamageTracker::damage(const Rect& r, const Clip* by) {
    if (!(r.w > 0 && r.h > 0)) return;
    damage_.push_back(r);
    sources_.push_back(by);
}

DamageRecord& DamageTracker::recordOf(const Clip& clip) const {
    if (!clip.damageRecord_) clip.damageRecord_ = std::make_unique<DamageRecord>();
    return *clip.damageRecord_;
}

const std::vector<Rect>& DamageTracker::collect(const Clip& root, const Matrix& toOutput) {
    damage_.clear();
    sources_.clear();
    ++generation_;
    const bool sameRoot = lastRoot_ == &root && !lookAll_;
    bool hidesAll = false;
    visit(root, toOutput, 1.0, !sameRoot, false, hidesAll);
    lastLook_ = Clip::changeCount();
    lastRoot_ = &root;
    lookAll_ = false;
    return damage_;
}

void DamageTracker::setCoverTest(Rect output, CoverTest test) {
    // Which clips may hide everything depends on the output: another one, and every
    // clip is looked at again.
    if (output.x != output_.x || output.y != output_.y || output.w != output_.w || output.h != output_.h ||
        !coverTest_ != !test)
        lookAll_ = true;
    output_ = output;
    coverTest_ = std::move(test);
}

const DamageRecord* DamageTracker::shownRecord(const Clip& clip) const {
    // A clip passed over with its container was shown as it was: its record holds. The
    // way up to one looked at by the last collect() tells.
    const DamageRecord* own = clip.damageRecord_.get();
    for (const Clip* c = &clip; c; c = c->parent()) {
        DamageRecord* r = c->damageRecord_.get();
        if (!r || r->tracker != id_ || !r->shown) return nullptr;
        if (r->generation == generation_) {
            // Known now for the way down too, for the next question.
            for (const Clip* d = &clip; d != c; d = d->parent()) d->damageRecord_->generation = generation_;
            return own;
        }
        if (!c->parent() && c != lastRoot_) return nullptr;
    }
    return nullptr;
}

Rect DamageTracker::drawnArea(const Clip& clip) const {
    const DamageRecord* seen = shownRecord(clip);
    return seen ? seen->area : Rect{};
}

Rect DamageTracker::visit(const Clip& clip, const Matrix& parent, double parentAlpha, bool freshBelow,
                          bool placedAsBefore, bool& hidesAll) {
    hidesAll = false;
    DamageRecord& seen = recordOf(clip);
    // Taken out of a container before the last look and put in again since: it was in no
    // tree then. (Taken out and put back since the last look, it was there.)
    const bool wasOut = clip.detachedSinceLook_ != 0 && clip.detachedSinceLook_ <= lastLook_;
    const bool wasShown = !freshBelow && seen.tracker == id_ && seen.shown && !wasOut;
    clip.detachedSinceLook_ = 0;
    // Nothing of it or below it changed, its container is placed as it was, and nothing
    // in it can hide everything (whether a cover hides all is asked again at each look):
    // it shows exactly as at the last look.
    if (wasShown && placedAsBefore && clip.lookStamp() <= lastLook_ && !seen.coverAbove) {
        seen.generation = generation_;
        return seen.area;
    }
    seen.tracker = id_;
    seen.generation = generation_;
    const std::optional<Clip::Shown> shown = clip.shownUnder(parent, parentAlpha);
    if (!shown) {
        // Gone from the picture, with everything below it; shown again later, all of it
        // counts as new.
        if (wasShown) damage(seen.area);
        seen.shown = false;
        seen.coverAbove = false;
        return {};
    }
    const auto& [m, alpha] = *shown;
    const bool placedSame = wasShown && sameMatrix(m, seen.m) && alpha == seen.alpha;
    const bool changed = !placedSame || clip.currentFrame() != seen.frame || clip.def() != seen.def ||
                         clip.text() != seen.text || clip.textStyle() != seen.style;
    if (changed) {
        const Rect own = drawnBoundsOf(clip, m);
        if (wasShown) damage(seen.own, &clip);
        damage(own, &clip);
        seen.own = own;
        seen.m = m;
        seen.alpha = alpha;
        seen.frame = clip.currentFrame();
        seen.def = clip.def();
        seen.text = clip.text();
        seen.style = clip.textStyle();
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
    bool coverAbove = false;
    // From the top of the drawing order down: below a child that hides all of the
    // output nothing can show, and nothing there is looked at (it counts as not shown).
    for (size_t i = kids.size(); i-- > 0;) {
        const Clip& kid = *kids[i];
        if (hidesAll) {
            if (kid.damageRecord_ && kid.damageRecord_->tracker == id_) kid.damageRecord_->shown = false;
            continue;
        }
        area = area.united(visit(kid, m, alpha, !wasShown, placedSame, hidesAll));
        coverAbove = coverAbove || kid.damageRecord_->coverAbove;
    }
    const Rect& own = seen.own;
    if (coverTest_ && own.x <= output_.x && own.y <= output_.y && own.x + own.w >= output_.x + output_.w &&
        own.y + own.h >= output_.y + output_.h) {
        coverAbove = true;
        if (!hidesAll) hidesAll = coverTest_(clip, m, alpha);
    }
    seen.coverAbove = coverAbove;
    seen.area = area;
    seen.shown = true;
    return area;
}

}  // namespace rt
