#pragma once
// The stage: the top of the display tree, where pointer input arrives, hover is
// tracked, drags move clips, and every display frame moves timelines, runs the
// every-frame handlers and the tweens.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clip.h"
#include "event_loop.h"
#include "tween.h"

namespace rt {

class Stage {
public:
    Stage(EventLoop& loop, double width, double height);
    Clip& root() { return *root_; }
    const Clip& root() const { return *root_; }
    ClipPtr rootPtr() { return root_; }
    double width() const { return width_; }
    double height() const { return height_; }
    Tweens& tweens() { return tweens_; }
    EventLoop& loop() { return loop_; }

    std::string scaleMode = "noScale";

    // One display frame.
    void frame();
    // Whether a display frame now would change nothing: no timeline plays, no
    // every-frame handler listens (or every one that does is quiet now), no tween runs.
    bool framesChangeNothing() const;
    // Until when (the loop's time) display frames would change nothing that shows, for a
    // window whose pixels are `pixel` stage units wide: infinity while all is still, the
    // loop's time now while something moves by the next frame, and between the two the
    // time a slow tween (one that moves a clip by less than a pixel a frame) reaches its
    // next pixel, or an every-frame handler has its next change (a meter's next bar).
    double framesQuietUntil(double pixel) const;

    // Pointer input in stage coordinates.
    void pointerMove(Point p);
    void pointerDown(Point p);
    void pointerUp(Point p);
    void pointerLeave();
    // Told of each tap a finger or the mouse makes, as it reaches its control (the
    // nearest clip up from the one under the finger that takes taps; nullptr for none),
    // before the control's handlers run.
    std::function<void(const ClipPtr& control)> onTapped;
    // The topmost pointer-enabled clip under p, or nullptr (the stage itself).
    ClipPtr hitTest(Point p) const;

    // Event paths that go straight to an object, as the scripted driver does.
    void tap(const ClipPtr& target);
    void over(const ClipPtr& target);
    void out(const ClipPtr& target);

    // Dragging: the clip follows the pointer within bounds (in its parent's
    // coordinates), keeping the offset it had at the start.
    void startDrag(const ClipPtr& clip, Rect bounds);
    void stopDrag();
    bool dragging() const { return drag_.has_value(); }

    // The press going on ends without a tap when the finger lifts (a hold that did
    // something else).
    void cancelTap() { pressed_.reset(); }

    // The control drawn pressed: the one a finger went down on, while the finger stays on it.
    ClipPtr pressedControl() const { return pressedLook_.lock(); }

    bool handCursor() const;  // whether the pointer is over a button with the hand cursor
    Point pointer() const { return pointer_; }
    // Why a clip cannot take a tap now, or empty when it can.
    static std::string whyNotTappable(const Clip* c);
    // As whyNotTappable, and also when something above covers the whole clip, so that a
    // finger on it would land on that instead (a panel over the answers): what a key
    // standing in for a tap checks.
    std::string whyNotReachable(const Clip* c) const;
    // A point on the stage where a finger reaches the clip, when there is one.
    std::optional<Point> reachablePoint(const Clip* c) const;
    // The clip's bounds (children included) on the stage, as an upright box.
    static Rect stageBounds(const Clip& c);

private:
    void send(const char* type, const ClipPtr& target, Point p);
    void updateDrag();
    void updatePressedLook();
    void refreshFrameWork();

    EventLoop& loop_;
    double width_, height_;
    ClipPtr root_;
    Tweens tweens_;
    std::weak_ptr<Clip> hovered_;
    std::weak_ptr<Clip> pressed_;
    std::weak_ptr<Clip> pressedLook_;     // the control with the pressed look, while it has it
    std::weak_ptr<Clip> pressedControl_;  // the control the finger went down on
    bool pointerOnStage_ = false;
    Point pointer_;
    struct Drag {
        std::weak_ptr<Clip> clip;
        Rect bounds;
        Point offset;  // clip position minus pointer, in the parent's coordinates
    };
    std::optional<Drag> drag_;
    // What a display frame walks, kept while the tree stays as it was (the top's tree stamp).
    struct FrameWork {
        std::uint64_t generation = ~std::uint64_t(0);  // the tree stamp it was made at
        std::vector<std::weak_ptr<Clip>> all;          // the whole tree, in tree order
        std::vector<size_t> playing;                   // indexes into all of the timelines that play
        std::vector<Clip*> listening;                  // clips with every-frame handlers, in tree order
    };
    FrameWork frameWork_;
};

}  // namespace rt
