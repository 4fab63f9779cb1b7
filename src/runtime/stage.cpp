#include "stage.h"

#include <algorithm>
#include <limits>

namespace rt {

Stage::Stage(EventLoop& loop, double w, double h)
    : loop_(loop), width_(w), height_(h), root_(Clip::createEmpty("")), tweens_(loop) {}

namespace {
void collect(const ClipPtr& c, std::vector<ClipPtr>& out) {
    out.push_back(c);
    for (const auto& ch : c->children()) collect(ch, out);
}

// A hit on a clip that takes no pointer input falls to its container, and so does
// every hit inside a container that passes no input to its children.
struct Hit {
    bool hit = false;
    ClipPtr target;
};

Hit pickAt(const ClipPtr& c, Point p, const Matrix& parentToStage) {
    const std::optional<Matrix> placed = c->placedUnder(parentToStage);
    if (!placed) return {};
    const Matrix& m = *placed;
    const auto& kids = c->children();
    for (size_t i = kids.size(); i-- > 0;) {
        Hit h = pickAt(kids[i], p, m);
        if (!h.hit) continue;
        if (!c->mouseChildren || !h.target) return {true, c->mouseEnabled ? c : nullptr};
        return h;
    }
    const Rect own = c->ownBounds();
    if (!own.empty() && own.contains(m.inverse().apply(p))) return {true, c->mouseEnabled ? c : nullptr};
    return {};
}
}  // namespace

ClipPtr Stage::hitTest(Point p) const {
    const auto& kids = root_->children();
    for (size_t i = kids.size(); i-- > 0;) {
        Hit h = pickAt(kids[i], p, root_->localMatrix());
        if (h.hit) return h.target;
    }
    return nullptr;
}

void Stage::refreshFrameWork() {
    if (frameWork_.generation == root_->treeStamp()) return;
    frameWork_.all.clear();
    frameWork_.playing.clear();
    frameWork_.listening.clear();
    std::vector<ClipPtr> all;
    collect(root_, all);
    for (size_t i = 0; i < all.size(); ++i) {
        const ClipPtr& c = all[i];
        frameWork_.all.push_back(c);
        if (c->isPlaying() && c->totalFrames() > 1) frameWork_.playing.push_back(i);
        if (c->hasListeners(ev::EnterFrame)) frameWork_.listening.push_back(c.get());
    }
    frameWork_.generation = root_->treeStamp();
}

// Every playing timeline moves on, in tree order, then every every-frame handler runs, in
// tree order as it stands after the timelines moved. What is known of the tree is kept
// while nothing in it changes, so a frame costs only its timelines and handlers; when a
// timeline's script changes the tree, the rest of the frame's clips are taken as the
// frame found them, exactly as a walk over the whole tree would.
void Stage::frame() {
    refreshFrameWork();
    const std::uint64_t found = frameWork_.generation;
    const std::vector<size_t>& playing = frameWork_.playing;  // only refreshFrameWork changes it
    for (size_t k = 0; k < playing.size(); ++k) {
        if (root_->treeStamp() != found) {
            // The last timeline's script changed the tree: every clip after it may now play.
            for (size_t i = playing[k - 1] + 1; i < frameWork_.all.size(); ++i) {
                ClipPtr c = frameWork_.all[i].lock();
                if (c && c->isPlaying() && root_->contains(c.get())) c->advanceFrame();
            }
            break;
        }
        ClipPtr c = frameWork_.all[playing[k]].lock();
        if (c->isPlaying() && root_->contains(c.get())) c->advanceFrame();
    }
    refreshFrameWork();
    std::vector<ClipPtr> listening;
    listening.reserve(frameWork_.listening.size());
    for (Clip* c : frameWork_.listening) listening.push_back(c->shared_from_this());
    for (auto& c : listening) {
        Event e{ev::EnterFrame, c, nullptr, pointer_, false};
        c->dispatchHere(e);
    }
    tweens_.update();
}

namespace {
// Until when nothing below c (c too) changes at a frame: minus infinity while a timeline
// plays or an every-frame handler without a check listens.
double quietBelow(const Clip& c) {
    if (c.isPlaying() && c.totalFrames() > 1) return -std::numeric_limits<double>::infinity();
    double until = c.framesQuietUntil();
    for (const auto& ch : c.children()) {
        if (until == -std::numeric_limits<double>::infinity()) break;
        until = std::min(until, quietBelow(*ch));
    }
    return until;
}
}  // namespace

bool Stage::framesChangeNothing() const { return tweens_.active() == 0 && quietBelow(*root_) > loop_.now(); }

double Stage::framesQuietUntil(double pixel) const {
    const double now = loop_.now();
    const double tree = quietBelow(*root_);
    if (tree <= now) return now;
    return std::min(tree, tweens_.quietUntil(pixel));
}

void Stage::send(const char* type, const ClipPtr& target, Point p) {
    Event e{type, target ? target : root_, nullptr, p, true};
    dispatchBubbling(e);
}

namespace {
// The control around a clip under the finger: the nearest clip, from the clip up, that
// is in button mode or takes taps itself (an answer inside its button-mode block, a
// button that only listens for taps).
ClipPtr controlAround(const ClipPtr& hit) {
    for (Clip* c = hit.get(); c; c = c->parent())
        if (c->buttonMode || c->hasListeners(ev::Click)) return c->shared_from_this();
    return nullptr;
}
}  // namespace

void Stage::updatePressedLook() {
    ClipPtr control = pressedControl_.lock();
    ClipPtr shown = pressedLook_.lock();
    ClipPtr now;
    if (control && pointerOnStage_ && root_->contains(control.get())) {
        ClipPtr under = hitTest(pointer_);
        if (under && control->contains(under.get())) now = control;
    }
    if (now == shown) return;
    if (shown) shown->setPressedLook(false);
    if (now) now->setPressedLook(true);
    pressedLook_ = now;
}

void Stage::pointerMove(Point p) {
    pointer_ = p;
    pointerOnStage_ = true;
    updateDrag();
    ClipPtr now = hitTest(p);
    updatePressedLook();
    ClipPtr before = hovered_.lock();
    if (now == before) return;
    hovered_ = now;
    if (before && root_->contains(before.get())) send(ev::MouseOut, before, p);
    if (now) send(ev::MouseOver, now, p);
}

void Stage::pointerDown(Point p) {
    pointerMove(p);
    ClipPtr t = hitTest(p);
    pressed_ = t;
    pressedControl_ = controlAround(t);
    updatePressedLook();
    send(ev::MouseDown, t, p);
}

void Stage::pointerUp(Point p) {
    pointerMove(p);
    ClipPtr t = hitTest(p);
    send(ev::MouseUp, t, p);
    ClipPtr down = pressed_.lock();
    pressed_.reset();
    pressedControl_.reset();
    updatePressedLook();
    if (!t || t != down) return;
    if (onTapped) onTapped(controlAround(t));
    send(ev::Click, t, p);
}

void Stage::pointerLeave() {
    pointerOnStage_ = false;
    updatePressedLook();
    ClipPtr before = hovered_.lock();
    hovered_.reset();
    if (before && root_->contains(before.get())) send(ev::MouseOut, before, pointer_);
    Event e{ev::MouseLeave, root_, nullptr, pointer_, false};
    root_->dispatchHere(e);
}

void Stage::tap(const ClipPtr& target) {
    Point center = target->localToGlobal(
        {target->ownBounds().x + target->ownBounds().w / 2, target->ownBounds().y + target->ownBounds().h / 2});
    send(ev::Click, target, center);
}
void Stage::over(const ClipPtr& target) { send(ev::MouseOver, target, pointer_); }
void Stage::out(const ClipPtr& target) { send(ev::MouseOut, target, pointer_); }

void Stage::startDrag(const ClipPtr& clip, Rect bounds) {
    if (!clip) return;
    Point inParent = clip->parent() ? clip->parent()->globalToLocal(pointer_) : pointer_;
    drag_ = Drag{clip, bounds, {clip->x() - inParent.x, clip->y() - inParent.y}};
}

void Stage::stopDrag() { drag_.reset(); }

void Stage::updateDrag() {
    if (!drag_) return;
    ClipPtr c = drag_->clip.lock();
    if (!c) {
        drag_.reset();
        return;
    }
    Point inParent = c->parent() ? c->parent()->globalToLocal(pointer_) : pointer_;
    const Rect& b = drag_->bounds;
    c->setX(std::clamp(inParent.x + drag_->offset.x, b.x, b.x + b.w));
    c->setY(std::clamp(inParent.y + drag_->offset.y, b.y, b.y + b.h));
}

bool Stage::handCursor() const {
    for (ClipPtr c = hovered_.lock(); c; c = c->parent() ? c->parent()->shared_from_this() : nullptr)
        if (c->buttonMode && c->useHandCursor) return true;
    return false;
}

std::string Stage::whyNotTappable(const Clip* c) {
    if (!c) return "no such object";
    if (!c->visible()) return c->path() + " is invisible";
    if (!c->mouseEnabled) return c->path() + " takes no pointer input";
    for (const Clip* p = c->parent(); p; p = p->parent()) {
        if (!p->visible()) return p->path() + " is invisible";
        if (!p->mouseChildren) return p->path() + " passes no pointer input to its children";
    }
    return {};
}

Rect Stage::stageBounds(const Clip& c) { return mappedBox(c.bounds(), c.globalMatrix()); }

std::optional<Point> Stage::reachablePoint(const Clip* c) const {
    if (!c || !root_->contains(c) || !whyNotTappable(c).empty()) return std::nullopt;
    const Rect b = stageBounds(*c);
    // The centre first, then a grid over the clip: a panel may cover only part of it.
    constexpr int kSteps = 6;
    std::vector<Point> probes{{b.x + b.w / 2, b.y + b.h / 2}};
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j)
            probes.push_back({b.x + b.w * (0.5 + i) / (kSteps + 1), b.y + b.h * (0.5 + j) / (kSteps + 1)});
    for (const Point& p : probes) {
        ClipPtr hit = hitTest(p);
        if (hit && c->contains(hit.get())) return p;
    }
    return std::nullopt;
}

std::string Stage::whyNotReachable(const Clip* c) const {
    if (std::string why = whyNotTappable(c); !why.empty()) return why;
    if (!root_->contains(c)) return c->path() + " is not on the stage";
    if (reachablePoint(c)) return {};
    const Rect b = stageBounds(*c);
    ClipPtr over = hitTest({b.x + b.w / 2, b.y + b.h / 2});
    return c->path() + " is covered" + (over ? " by " + over->path() : std::string());
}

}  // namespace rt
