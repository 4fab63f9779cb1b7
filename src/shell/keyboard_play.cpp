/*
 * Turns each bound key into either a tap on one control or a move of the focus ring. A key is
 * looked up in a table, and its action picks the target by answer position, fixed path, focus or
 * the list of primary buttons. The target then goes through press, which asks the stage whether it
 * can be reached and either taps it or records the reason. Focus is held weakly and checked again
 * on every frame while the ring shows, so a control that goes away or gets covered loses it.
 */
#include "shell/keyboard_play.h"

#include <algorithm>
#include <cmath>

#include "shell/root_screen.h"

namespace tob {

namespace {

enum class Action { Slot, Control, Primary, FocusNext, FocusPrevious };

struct KeyBinding {
    Key key;
    Action action;
    int slot = 0;                // for Action::Slot: 0 to 3
    const char* path = nullptr;  // for Action::Control: from the root
};

// The hint row spells out slot 0 only because the path comes after it in the aggregate.
constexpr KeyBinding kBindings[] = {
    {Key::Slot1, Action::Slot, 0},
    {Key::Slot2, Action::Slot, 1},
    {Key::Slot3, Action::Slot, 2},
    {Key::Slot4, Action::Slot, 3},
    {Key::Hint, Action::Control, 0, "GAME.extra.hint_info"},
    {Key::Enter, Action::Primary},
    {Key::Space, Action::Primary},
    {Key::Tab, Action::FocusNext},
    {Key::ShiftTab, Action::FocusPrevious},
};

// The primary button of each screen and panel, the topmost first: the first one a tap
// could reach now is pressed. A question's default is the answer that changes nothing.
constexpr const char* kPrimaries[] = {
    "soundSettings_mc.done",
    "confirmQuit_mc.noBtn_mc",
    "GAME.info_help.credits_view.close",
    "GAME.tryagain.try_no",
    "GAME.review.later",
    "GAME.info_help.back_help",
    "GAME.tryagainend.try_again",
    "GAME.TUTORIAL.tut5.close_tutorial5",
    "GAME.TUTORIAL.tut3.close_tutorial3",
    "GAME.TUTORIAL.tut2.close_tutorial2",
    "GAME.TUTORIAL.tut1.close_tutorial1",
    "GAME.greatJob.next_photo",
    "PRELOADER.closeAd",
    "Titlescreen.play_btn",
};

// Listing order matters only for ties, since answerSlots sorts by position on the stage.
constexpr const char* kAnswers[] = {"GAME.variante.varianta_gresita1", "GAME.variante.varianta_gresita2",
                                    "GAME.variante.varianta_gresita3", "GAME.variante.varianta_corecta"};

// Rows of the screen are this many stage pixels apart, so that controls drawn a little
// higher or lower in one row still read left to right.
constexpr double kRowPixels = 24;

// Heights are rounded to row numbers instead of compared by distance, which keeps the ordering
// consistent, as the sort requires. Heights 100 and 106 both give row 4 and are then ordered by x,
// while 110 gives row 5.
bool readsBefore(const rt::ClipPtr& a, const rt::ClipPtr& b) {
    const rt::Rect ra = rt::Stage::stageBounds(*a), rb = rt::Stage::stageBounds(*b);
    const double rowA = std::round(ra.y / kRowPixels), rowB = std::round(rb.y / kRowPixels);
    if (rowA != rowB) return rowA < rowB;
    return ra.x < rb.x;
}

// An invisible clip cuts off its whole subtree. A visible clip without a click handler is not
// listed, but its children are still searched.
void collectControls(const rt::ClipPtr& c, std::vector<rt::ClipPtr>& out) {
    if (!c->visible()) return;
    if (c->hasListeners(rt::ev::Click)) out.push_back(c);
    for (const auto& child : c->children()) collectControls(child, out);
}

// The ring is drawn just outside the control, light over dark so it shows on any art.
constexpr double kRingGap = 4, kRingOuter = 5, kRingInner = 2;

}  // namespace

KeyboardPlay::KeyboardPlay(RootScreen& root, rt::Stage& stage, rt::Library& library)
    : root_(root), stage_(stage), library_(library) {}

// The frame handler captures this object, so it has to come off the stage's root before the object
// goes. The stage must therefore outlive it.
KeyboardPlay::~KeyboardPlay() { hideRing(); }

// The part before the first dot names a root object and the rest is searched below it:
// "GAME.tryagain.try_no" looks up GAME, then "tryagain.try_no". Null when either step finds
// nothing.
rt::ClipPtr KeyboardPlay::resolve(const std::string& path) const {
    const size_t dot = path.find('.');
    rt::ClipPtr at = root_.rootObject(path.substr(0, dot));
    if (!at || dot == std::string::npos) return at;
    rt::Clip* c = at->find(path.substr(dot + 1));
    return c ? c->shared_from_this() : nullptr;
}

// Drops the root clip's own name from the front, giving the form that resolve accepts.
std::string KeyboardPlay::pathOf(const rt::Clip& c) const {
    std::string path = c.path();
    const std::string rootPrefix = root_.clip().name + ".";
    if (path.rfind(rootPrefix, 0) == 0) path.erase(0, rootPrefix.size());
    return path;
}

void KeyboardPlay::onKey(KeyEvent& e) {
    const auto* binding =
        std::find_if(std::begin(kBindings), std::end(kBindings), [&](const KeyBinding& b) { return b.key == e.key; });
    // An unbound key returns before anything is cleared, so the result of the last bound key stays
    // readable.
    if (binding == std::end(kBindings)) return;
    e.preventDefault();
    lastReached_.clear();
    lastMiss_.clear();
    switch (binding->action) {
        case Action::Slot: {
            const std::vector<rt::ClipPtr> slots = answerSlots();
            // The list is empty off the game screen and shorter when a path does not resolve, so
            // the index is checked before use.
            if (binding->slot < int(slots.size()))
                press(slots[binding->slot]);
            else
                lastMiss_ = "no answers show";
            break;
        }
        case Action::Control:
            pressPath(binding->path);
            break;
        case Action::Primary: {
            rt::ClipPtr f = focused();
            // Reachability is asked again because the control may have been covered since the
            // ring's last frame; the primary button then takes the key.
            if (f && stage_.whyNotReachable(f.get()).empty()) {
                press(f);
            } else if (rt::ClipPtr p = primary()) {
                press(p);
            } else {
                lastMiss_ = "no primary button shows";
            }
            break;
        }
        case Action::FocusNext:
            moveFocus(1);
            break;
        case Action::FocusPrevious:
            moveFocus(-1);
            break;
    }
}

void KeyboardPlay::pressPath(const std::string& path) {
    rt::ClipPtr c = resolve(path);
    if (!c) {
        lastMiss_ = "no object at " + path;
        return;
    }
    press(c);
}

void KeyboardPlay::press(const rt::ClipPtr& control) {
    if (std::string why = stage_.whyNotReachable(control.get()); !why.empty()) {
        const std::string rootPrefix = root_.clip().name + ".";
        // The reason may name several objects, so every occurrence of the root's name is removed.
        for (size_t at; (at = why.find(rootPrefix)) != std::string::npos;) why.erase(at, rootPrefix.size());
        lastMiss_ = why;
        return;
    }
    // The path is taken before the tap, because the control's handlers may change what is on the
    // stage.
    lastReached_ = pathOf(*control);
    stage_.tap(control);
}

// Reachability is not tested here, so an answer that cannot be tapped keeps its number and the
// others do not shift; press does the refusing.
std::vector<rt::ClipPtr> KeyboardPlay::answerSlots() const {
    std::vector<rt::ClipPtr> slots;
    if (!root_.gameShowing()) return slots;
    for (const char* path : kAnswers)
        if (rt::ClipPtr c = resolve(path)) slots.push_back(c);
    std::stable_sort(slots.begin(), slots.end(), readsBefore);
    return slots;
}

rt::ClipPtr KeyboardPlay::primary() const {
    for (const char* path : kPrimaries) {
        rt::ClipPtr c = resolve(path);
        if (c && stage_.whyNotReachable(c.get()).empty()) return c;
    }
    return nullptr;
}

std::vector<rt::ClipPtr> KeyboardPlay::focusOrder() const {
    std::vector<rt::ClipPtr> all, reachable;
    collectControls(stage_.rootPtr(), all);
    for (auto& c : all)
        if (c != stage_.rootPtr() && stage_.whyNotReachable(c.get()).empty()) reachable.push_back(c);
    std::stable_sort(reachable.begin(), reachable.end(), readsBefore);
    return reachable;
}

void KeyboardPlay::moveFocus(int step) {
    const std::vector<rt::ClipPtr> order = focusOrder();
    if (order.empty()) {
        hideRing();
        lastMiss_ = "nothing to focus";
        return;
    }
    // A lost or unreachable focus is not found in the list, and the move then starts at the first
    // control, or at the last when going backwards. Otherwise it wraps: with 5 controls, stepping
    // back from 0 gives (0 - 1 + 5) % 5 = 4. Adding n keeps the remainder from being negative.
    const auto at = std::find(order.begin(), order.end(), focused());
    const int n = int(order.size());
    int next = 0;
    if (at != order.end())
        next = (int(at - order.begin()) + step + n) % n;
    else if (step < 0)
        next = n - 1;
    focused_ = order[next];
    lastReached_ = pathOf(*order[next]);
    showRing();
}

void KeyboardPlay::showRing() {
    if (!ring_) {
        ring_ = rt::Clip::createEmpty("focusRing", &library_);
        // The ring lies above the controls, so neither it nor its edges may take the pointer.
        ring_->mouseEnabled = false;
        ring_->mouseChildren = false;
        const rt::ClipDef* light = library_.find("FocusRingLight");
        const rt::ClipDef* dark = library_.find("FocusRingDark");
        for (int i = 0; i < 4; ++i) {
            if (light) ring_->addChild(rt::Clip::create("light" + std::to_string(i), light, &library_));
            if (dark) ring_->addChild(rt::Clip::create("dark" + std::to_string(i), dark, &library_));
        }
    }
    // On top of everything the stage shows, views of the platform included.
    if (ring_->parent()) ring_->parent()->removeChild(ring_.get());
    stage_.root().addChild(ring_);
    stage_.root().on(rt::ev::EnterFrame, "focusRing", [this](rt::Event&) { followRing(); });
    // Places the ring at once instead of leaving it unplaced until the next frame.
    followRing();
}

void KeyboardPlay::hideRing() {
    stage_.root().off(rt::ev::EnterFrame, "focusRing");
    if (ring_ && ring_->parent()) ring_->parent()->removeChild(ring_.get());
}

void KeyboardPlay::followRing() {
    rt::ClipPtr f = focused();
    if (!f || !stage_.whyNotReachable(f.get()).empty()) {
        // With the focus cleared, the next Tab starts again from an end of the order.
        focused_.reset();
        hideRing();
        return;
    }
    const rt::Rect b = rt::Stage::stageBounds(*f);
    // Each edge is a 100 x 100 square scaled into a strip.
    auto place = [](rt::Clip* edge, double x, double y, double w, double h) {
        if (!edge) return;
        edge->setX(x);
        edge->setY(y);
        edge->setScaleX(w / 100);
        edge->setScaleY(h / 100);
    };
    auto frame = [&](const std::string& kind, double gap, double thick) {
        // For a control at (100, 50) sized 80 x 40, the light band has l = 91, t = 41, w = 98 and
        // h = 58. The side strips are shortened by both thicknesses, so the corners belong to the
        // top and bottom strips alone.
        const double l = b.x - gap - thick, t = b.y - gap - thick;
        const double w = b.w + 2 * (gap + thick), h = b.h + 2 * (gap + thick);
        place(ring_->child(kind + "0"), l, t, w, thick);
        place(ring_->child(kind + "1"), l, t + h - thick, w, thick);
        place(ring_->child(kind + "2"), l, t + thick, thick, h - 2 * thick);
        place(ring_->child(kind + "3"), l + w - thick, t + thick, thick, h - 2 * thick);
    };
    frame("light", kRingGap, kRingOuter);
    // The dark band begins where the light one ends, 9 pixels out, so kRingInner is the thickness
    // of the outermost band.
    frame("dark", kRingGap + kRingOuter, kRingInner);
}

}  // namespace tob
