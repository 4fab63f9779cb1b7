/*
 * Runs a tree of timeline clips: each clip holds a current frame, child clips, text, listeners and
 * scripts. Going to a frame passes through enterFrame, which first brings the content-defined
 * children in line with the frame and then runs its scripts, which may move the clip again.
 * Changes to the tree, the text or the frame take a number from one shared counter and stamp the
 * clip and its ancestors, so a glance at an ancestor tells whether something below it changed.
 * Parents own children through shared pointers, while the link back to the parent is a raw pointer
 * that has to be cleared on removal.
 */
#include "clip.h"

#include <algorithm>
#include <limits>

#include "damage.h"
#include "library.h"
#include "read_number.h"

namespace rt {

// Blends the start shape towards the end shape by how far the frame lies in the span. With a span
// from 1 to 11, frame 6 gives t = 0.5, so an alpha going from 0 to 1 is 0.5. Without an end shape,
// with a span of one frame, or with a last frame of 1 << 30 or more, the start shape is returned
// as it is.
GraphicShape Graphic::shapeAt(int frame) const {
    if (!to || lastFrame <= firstFrame || lastFrame >= (1 << 30)) return shape;
    const double t = std::clamp(double(frame - firstFrame) / double(lastFrame - firstFrame), 0.0, 1.0);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    GraphicShape s = shape;
    s.box = {mix(shape.box.x, to->box.x), mix(shape.box.y, to->box.y), mix(shape.box.w, to->box.w),
             mix(shape.box.h, to->box.h)};
    // Points without a partner in the end shape keep their starting position.
    for (size_t i = 0; i < s.points.size() && i < to->points.size(); ++i)
        s.points[i] = {mix(shape.points[i].x, to->points[i].x), mix(shape.points[i].y, to->points[i].y)};
    s.radius = mix(shape.radius, to->radius);
    s.alpha = mix(shape.alpha, to->alpha);
    s.rotation = mix(shape.rotation, to->rotation);
    return s;
}

namespace {
std::uint64_t nextSerial = 0;  // clips live on the one runtime thread
// One counter for every clip, so stamps taken from different clips can be compared by age.
std::uint64_t changes = 0;
}  // namespace

std::uint64_t Clip::changeCount() { return changes; }

// Gives the same new stamp to this clip and its ancestors. Siblings and descendants keep theirs.
void Clip::lookChanged() {
    const std::uint64_t stamp = ++changes;
    for (Clip* c = this; c; c = c->parent_) c->lookStamp_ = stamp;
}

// For changes that leave the picture alone, such as listeners or playing and stopping.
void Clip::treeChanged() {
    const std::uint64_t stamp = ++changes;
    for (Clip* c = this; c; c = c->parent_) c->treeStamp_ = stamp;
}

void Clip::childrenChanged() {
    const std::uint64_t stamp = ++changes;
    for (Clip* c = this; c; c = c->parent_) c->lookStamp_ = c->treeStamp_ = stamp;
}

// Only links upwards and stamps. The caller must already have put the clip into the parent's
// children_.
void Clip::attach(Clip* parent) {
    parent_ = parent;
    parent->childrenChanged();
}

// The old parent is remembered before the link is cleared, because the stamping has to climb from
// there. A detachment mark already set is kept, so it tells of the earliest removal since it was
// last zero.
void Clip::detach() {
    Clip* from = parent_;
    parent_ = nullptr;
    if (!detachedSinceLook_) detachedSinceLook_ = ++changes;
    if (from) from->childrenChanged();
}

void Clip::setText(std::optional<std::string> v) {
    // Writing the same text again takes no stamp, so repeated writes do not count as a change.
    if (text_ == v) return;
    text_ = std::move(v);
    lookChanged();
}

void Clip::setTextStyle(std::optional<TextStyle> v) {
    if (textStyle_ == v) return;
    textStyle_ = std::move(v);
    lookChanged();
}

Clip::Clip(std::string n, const ClipDef* def, Library* library)
    : name(std::move(n)), serial_(++nextSerial), def_(def), library_(library) {}

// Children may outlive this clip through shared pointers held elsewhere, so their raw parent link
// is cleared here or it would dangle.
Clip::~Clip() {
    for (auto& c : children_) {
        c->parent_ = nullptr;
        if (!c->detachedSinceLook_) c->detachedSinceLook_ = ++changes;
    }
}

ClipPtr Clip::createEmpty(const std::string& n, Library* library) {
    return std::make_shared<Clip>(n, nullptr, library);
}

ClipPtr Clip::create(const std::string& n, const ClipDef* def, Library* library) {
    auto clip = std::make_shared<Clip>(n, def, library);
    if (def) {
        if (def->textStyle) clip->textStyle_ = def->textStyle;
        if (def->text) clip->text_ = def->text;
        // Set before frame 1 is entered, so a stop script on that frame has the last word.
        // Entering also needs the shared pointer to exist already, as runScripts calls
        // shared_from_this.
        clip->playing_ = def->frames > 1;
    }
    clip->enterFrame(1, true);
    return clip;
}

// Where several children share a name, the first in child order is found.
Clip* Clip::child(const std::string& childName) const {
    for (const auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

ClipPtr Clip::childPtr(const std::string& childName) const {
    for (const auto& c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

// Walks one name per dot: "a.b" is the child b of the child a. A missing step gives nullptr, and
// an empty path looks for a child with an empty name, not for this clip.
Clip* Clip::find(const std::string& dotted) const {
    const Clip* at = this;
    size_t start = 0;
    while (at && start <= dotted.size()) {
        size_t dot = dotted.find('.', start);
        std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        at = at->child(part);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return const_cast<Clip*>(at);
}

void Clip::addChild(ClipPtr c) {
    if (!c) return;
    // A clip has one parent at a time, so it leaves the old one first. Adding it again to the same
    // parent moves it to the end.
    if (c->parent_) c->parent_->removeChild(c.get());
    Clip* added = c.get();
    children_.push_back(std::move(c));
    // -1 marks a child added by code, which syncTimelineChildren never removes. childSpecIndex_
    // must stay the same length and order as children_.
    childSpecIndex_.push_back(-1);
    added->attach(this);
}

void Clip::removeChild(Clip* c) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == c) {
            // Holds the clip alive past the erase, which may drop the last other reference, so
            // that detach can still run on it.
            const ClipPtr keep = children_[i];
            children_.erase(children_.begin() + long(i));
            childSpecIndex_.erase(childSpecIndex_.begin() + long(i));
            keep->detach();
            return;
        }
    }
}

// A clip counts as containing itself.
bool Clip::contains(const Clip* c) const {
    for (; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

// An unnamed root adds nothing, so the result can be given to find on that root.
std::string Clip::path() const {
    if (!parent_) return name;
    std::string up = parent_->path();
    return up.empty() ? name : up + "." + name;
}

std::string Clip::currentLabel() const {
    if (!def_) return {};
    for (const auto& [label, frame] : def_->labels)
        if (frame == currentFrame_) return label;
    return {};
}

// Text that reads as an integer is taken as a frame number even if a label has the same spelling.
// With no definition, a label gives 0, which enterFrame ignores.
int Clip::resolveFrame(const std::string& frameOrLabel) const {
    if (const std::optional<int> n = readInteger(frameOrLabel)) return *n;
    return def_ ? def_->frameOf(frameOrLabel) : 0;
}

void Clip::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    treeChanged();
}

void Clip::gotoAndStop(int frame) {
    // The playing state is set before the frame is entered, so a play or stop in that frame's
    // script wins. It changes even when the frame does not exist or is already showing.
    setPlaying(false);
    enterFrame(frame, true);
}
void Clip::gotoAndPlay(int frame) {
    setPlaying(true);
    enterFrame(frame, true);
}
void Clip::gotoAndStop(const std::string& f) { gotoAndStop(resolveFrame(f)); }
void Clip::gotoAndPlay(const std::string& f) { gotoAndPlay(resolveFrame(f)); }
// A clip with a single frame is not started, it just keeps the state it had.
void Clip::play() { setPlaying(totalFrames() > 1 || playing_); }
void Clip::stop() { setPlaying(false); }

// Replaces an earlier function for the same frame. It does not run at once, even if that frame is
// showing: it waits for the next entry.
void Clip::setFrameScript(int frame, std::function<void()> fn) { codeScripts_[frame] = std::move(fn); }

void Clip::advanceFrame() {
    if (!playing_ || totalFrames() <= 1) return;
    int next = currentFrame_ + 1;
    // Past the last frame the clip loops to the first.
    if (next > totalFrames()) next = 1;
    enterFrame(next, true);
}

void Clip::enterFrame(int frame, bool runScript) {
    if (frame < 1 || frame > totalFrames()) return;  // no such frame: stay
    // entered_ lets the very first entry through even if currentFrame_ already holds that number,
    // so the children and scripts of frame 1 are not skipped.
    if (entered_ && frame == currentFrame_) return;  // already showing: nothing runs again
    entered_ = true;
    if (frame != currentFrame_) lookChanged();
    currentFrame_ = frame;
    // Comes before the scripts, which may look up children that exist only on this frame.
    syncTimelineChildren();
    if (runScript) runScripts(frame);
}

// A child whose span covers both the old and the new frame is left in place with its state: one
// placed on frames 1 to 10 survives a jump from 3 to 7. Leaving the span and coming back creates a
// fresh clip.
void Clip::syncTimelineChildren() {
    if (!def_) return;
    // Remove children whose frame span no longer covers the current frame.
    for (size_t i = children_.size(); i-- > 0;) {
        int placed = childSpecIndex_[i];
        if (placed < 0) continue;
        const ChildSpec& cs = def_->children[size_t(placed)];
        if (currentFrame_ < cs.firstFrame || currentFrame_ > cs.lastFrame) {
            const ClipPtr gone = children_[i];
            children_.erase(children_.begin() + long(i));
            childSpecIndex_.erase(childSpecIndex_.begin() + long(i));
            gone->detach();
        }
    }
    // Create children whose span now covers it, in content order below code-added children.
    for (size_t s = 0; s < def_->children.size(); ++s) {
        const ChildSpec& cs = def_->children[s];
        if (currentFrame_ < cs.firstFrame || currentFrame_ > cs.lastFrame) continue;
        if (std::find(childSpecIndex_.begin(), childSpecIndex_.end(), int(s)) != childSpecIndex_.end()) continue;
        const ClipDef* cdef = nullptr;
        if (!cs.def.empty() && library_) cdef = &library_->get(cs.def);
        ClipPtr c = std::make_shared<Clip>(cs.name, cdef, library_);
        c->x_ = cs.x;
        c->y_ = cs.y;
        c->scaleX_ = cs.scaleX;
        c->scaleY_ = cs.scaleY;
        c->rotation_ = cs.rotation;
        c->alpha_ = cs.alpha;
        c->visible_ = cs.visible;
        // The child's definition supplies style and text first, then the placement overrides them.
        // A styled child left without text gets an empty string, so ownBounds still counts its
        // text box.
        if (cdef && cdef->textStyle) c->textStyle_ = cdef->textStyle;
        if (cdef && cdef->text) c->text_ = cdef->text;
        if (cs.textStyle) c->textStyle_ = cs.textStyle;
        if (cs.text) c->text_ = cs.text;
        if (c->textStyle_ && !c->text_) c->text_ = std::string();
        if (cs.mouseEnabled) c->mouseEnabled = *cs.mouseEnabled;
        if (cs.mouseChildren) c->mouseChildren = *cs.mouseChildren;
        c->playing_ = cdef && cdef->frames > 1 && !cs.stopped.value_or(false);
        // Insert after the last timeline child placed earlier in the content.
        size_t at = 0;
        // With indexes 0, 3, -1 and s = 2, only the first entry qualifies, so the child goes in at
        // position 1, giving 0, 2, 3, -1.
        for (size_t i = 0; i < childSpecIndex_.size(); ++i)
            if (childSpecIndex_[i] >= 0 && childSpecIndex_[i] < int(s)) at = i + 1;
        children_.insert(children_.begin() + long(at), c);
        childSpecIndex_.insert(childSpecIndex_.begin() + long(at), int(s));
        c->attach(this);
        // Done after attaching, so the child's scripts can already reach its parents. Frame 1 is
        // entered even when another start frame follows, so its scripts run first.
        c->enterFrame(1, true);
        if (cs.startFrame && *cs.startFrame != 1) c->enterFrame(*cs.startFrame, true);
    }
}

void Clip::runScripts(int frame) {
    // A script may remove this clip from its parent, and this reference keeps it alive until the
    // scripts are done.
    ClipPtr keep = shared_from_this();
    if (def_) {
        auto it = def_->scripts.find(frame);
        if (it != def_->scripts.end()) {
            for (const ScriptCommand& cmd : it->second) {
                if (currentFrame_ != frame) break;  // a command moved the clip on
                if (cmd.op == "stop")
                    stop();
                else if (cmd.op == "play")
                    play();
                else if (cmd.op == "gotoAndStop")
                    gotoAndStop(cmd.arg);
                else if (cmd.op == "gotoAndPlay")
                    gotoAndPlay(cmd.arg);
                else if (cmd.op == "hide" || cmd.op == "show") {
                    Clip* c = cmd.arg == "." ? this : find(cmd.arg);  // "." is the clip itself
                    if (c) c->setVisible(cmd.op == "show");
                } else if (cmd.op == "call" && library_)
                    library_->runAction(cmd.arg, *this);
            }
        }
    }
    auto cs = codeScripts_.find(frame);
    // The code script runs after the content's commands, and only if they left the clip on this
    // frame.
    if (cs != codeScripts_.end() && currentFrame_ == frame) {
        // Copied because the function may replace its own entry through setFrameScript while it is
        // running.
        auto fn = cs->second;
        fn();
    }
}

void Clip::on(const std::string& type, const std::string& handlerName, Signal<Event>::Handler fn) {
    treeChanged();
    listeners_[type].attach(handlerName, std::move(fn));
}
void Clip::off(const std::string& type, const std::string& handlerName) {
    treeChanged();
    auto it = listeners_.find(type);
    if (it != listeners_.end()) it->second.detach(handlerName);
    // The quiet rule goes with the handler, so a later handler of the same name does not inherit
    // it.
    if (type == ev::EnterFrame) frameQuiet_.erase(handlerName);
}
void Clip::setFrameQuiet(const std::string& handlerName, std::function<bool()> quiet) {
    // A yes or no answer becomes a time: quiet means until infinity, not quiet means minus
    // infinity, so frames are needed now.
    setFrameQuietUntil(handlerName, [quiet = std::move(quiet)] {
        return quiet() ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    });
}
void Clip::setFrameQuietUntil(const std::string& handlerName, std::function<double()> until) {
    // The handler must be attached first, otherwise the rule is dropped.
    if (!hasListener(ev::EnterFrame, handlerName)) return;
    frameQuiet_[handlerName] = std::move(until);
}
// The earliest time at which some frame handler needs to run: rules giving 12.5 and infinity yield
// 12.5. One handler without a rule makes the answer minus infinity, and no handlers at all make it
// infinity.
double Clip::framesQuietUntil() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    auto it = listeners_.find(ev::EnterFrame);
    if (it == listeners_.end() || it->second.empty()) return kNever;
    if (frameQuiet_.empty()) return -kNever;
    double until = kNever;
    for (const std::string& handler : it->second.names()) {
        auto q = frameQuiet_.find(handler);
        if (q == frameQuiet_.end()) return -kNever;
        until = std::min(until, q->second());
    }
    return until;
}
bool Clip::hasListener(const std::string& type, const std::string& handlerName) const {
    auto it = listeners_.find(type);
    return it != listeners_.end() && it->second.has(handlerName);
}
bool Clip::hasListeners(const std::string& type) const {
    auto it = listeners_.find(type);
    return it != listeners_.end() && !it->second.empty();
}
std::vector<std::string> Clip::listenerNames(const std::string& type) const {
    auto it = listeners_.find(type);
    return it == listeners_.end() ? std::vector<std::string>{} : it->second.names();
}
void Clip::dispatchHere(Event& e) {
    auto it = listeners_.find(e.type);
    if (it == listeners_.end()) return;
    e.currentTarget = this;
    // A handler may remove this clip, which must outlive the dispatch of its own listeners.
    ClipPtr keep = shared_from_this();
    it->second.dispatch(e);
}

// The pressed look affects only this matrix. globalMatrix uses localMatrix, so converting points
// is not shifted by a press.
Matrix Clip::drawnMatrix() const {
    const Matrix m = localMatrix();
    if (!pressedLook_) return m;
    // Pushed in: a little smaller about its middle and a little lower, as a key goes down.
    constexpr double kScale = 0.94, kDrop = 3;
    const Rect b = bounds();
    const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    // Read from right to left: the middle moves to the origin, the clip shrinks, then it moves
    // back 3 lower. A point 50 to the right of the middle ends up 47 to the right.
    return m * Matrix::of(cx, cy + kDrop, kScale, kScale, 0) * Matrix::of(-cx, -cy, 1, 1, 0);
}

Matrix Clip::globalMatrix() const {
    Matrix m = localMatrix();
    for (const Clip* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}
Point Clip::globalToLocal(Point p) const { return globalMatrix().inverse().apply(p); }
Point Clip::localToGlobal(Point p) const { return globalMatrix().apply(p); }

Rect Clip::ownBounds() const {
    Rect r;
    // A hit area given by the content replaces graphics and text altogether.
    if (def_ && def_->hitArea) return *def_->hitArea;
    if (def_) {
        for (const Graphic& g : def_->graphics) {
            if (!g.showsOn(currentFrame_)) continue;
            GraphicShape s = g.shapeAt(currentFrame_);
            if (g.kind == GraphicKind::Polygon || g.kind == GraphicKind::Line) {
                if (s.points.empty()) continue;
                r = r.united(boxAround(s.points.data(), s.points.size()));
            } else {
                r = r.united(s.box);
            }
        }
    }
    if (textStyle_ && text_) r = r.united({0, 0, textStyle_->width, textStyle_->height});
    return r;
}

// In this clip's own coordinates, children included. Hidden children are left out, but the clip's
// own visibility is not looked at.
Rect Clip::bounds() const {
    Rect r = ownBounds();
    for (const auto& c : children_) {
        if (!c->visible_) continue;
        Rect cb = c->bounds();
        if (cb.empty()) continue;
        r = r.united(mappedBox(cb, c->localMatrix()));
    }
    return r;
}

// Goes from the target up to the root, or stops after the target when the event does not bubble.
// Without a target the chain is empty and nothing happens.
void dispatchBubbling(Event& e) {
    // The chain is fixed when the dispatch begins; clips removed meanwhile stay alive.
    std::vector<ClipPtr> chain;
    for (Clip* c = e.target.get(); c; c = c->parent()) chain.push_back(c->shared_from_this());
    for (auto& c : chain) {
        c->dispatchHere(e);
        if (!e.bubbles) break;
    }
}

}  // namespace rt
